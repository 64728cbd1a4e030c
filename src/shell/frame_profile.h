#pragma once
// Where each frame's time goes: the script, its drawing, the presentation,
// the Lua memory, the drawing calls and pixels, and the mixer's load; kept
// for the last seconds (the F3 overlay) or for the whole run
// (zub-headless --profile). The frame loop adds a sample after each frame
// it shows; another thread may read the recent ones.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zub {

struct FrameSample {
  uint32_t frame = 0;      // the shown frame's number, as --dump-frames numbers it
  double periodMs = 0;     // the frame period the game runs at
  double scriptMs = 0;     // the script's step, less its drawing
  double drawMs = 0;       // the drawing calls
  double presentMs = 0;    // handing the frame to the shell
  uint64_t luaBytes = 0, luaBudget = 0;
  uint64_t drawCalls = 0, pixels = 0;
  double mixerLoad = 0;    // the mixing's time over the sound's, since the frame before

  double WorkMs() const { return scriptMs + drawMs + presentMs; }
};

class FrameProfile {
 public:
  // With `keepAll` every sample is kept, else the last `kRecent`.
  static constexpr size_t kRecent = 4 * 60;
  explicit FrameProfile(bool keepAll = false) : keepAll_(keepAll), enabled_(keepAll) {}

  // Whether the frame loop records: off until the overlay shows the figures.
  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  void SetEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }

  void Add(const FrameSample& sample);
  // The last `count` samples, oldest first.
  std::vector<FrameSample> Recent(size_t count = kRecent) const;
  // Every sample kept.
  std::vector<FrameSample> All() const { return Recent(SIZE_MAX); }
  // Changes with every sample.
  uint64_t Version() const;

 private:
  const bool keepAll_;
  std::atomic<bool> enabled_;
  mutable std::mutex mutex_;
  std::deque<FrameSample> samples_;
  uint64_t version_ = 0;
};

// zub-headless --profile's report: a row per second of game time (the
// frames' periods added up) with the mean figures of its frames, then the
// `slowest` frames that took the longest.
std::string ProfileReport(const std::vector<FrameSample>& samples, size_t slowest);

}  // namespace zub
