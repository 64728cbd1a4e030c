#pragma once
// Shown frames as files: DIR/frame-00001.png for the first frame shown, and
// so on, as the --dump-frames of zub and zub-headless write them.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "graphics/surface.h"

namespace zub {

std::string FrameFileName(uint32_t number);
// The numbers of the frame files a directory holds (none when it cannot be read).
std::set<uint32_t> FrameNumbersIn(const std::string& directory);

// Writes frames on threads of its own (where there are threads), so that
// writing (about a millisecond a frame) does not slow the game down: two
// where the processor has cores to spare, so the run keeps up with a busy
// game's larger frames. The frames are copied; no more than a few seconds
// of them wait at a time.
class FrameDumper {
 public:
  explicit FrameDumper(std::string directory);
  ~FrameDumper();
  FrameDumper(const FrameDumper&) = delete;
  FrameDumper& operator=(const FrameDumper&) = delete;

  void Add(uint32_t number, const Surface& frame);
  // Waits until every frame is written; false when one could not be.
  bool Finish();

 private:
  void Run();

  std::string directory_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<uint32_t, std::unique_ptr<Surface>>> waiting_;
  bool done_ = false;
  bool failed_ = false;
  std::vector<std::thread> writers_;
};

}  // namespace zub
