#pragma once
// The last frames of a game, for rewinding: the game's state after every
// frame, kept as the difference from the frame after it (the bytes of each
// section XORed with the next frame's, packed with LZO1X), so that most of
// a frame's state costs next to nothing. Taking the state stays on the
// game's thread; working out and packing the difference is done on a thread
// of the ring's own, where there are threads. The oldest frames go when the
// ring holds more frames or bytes than it may.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "states/state_file.h"

namespace zub {

class RewindRing {
 public:
  RewindRing(size_t maxFrames, size_t maxBytes);
  ~RewindRing();
  RewindRing(const RewindRing&) = delete;
  RewindRing& operator=(const RewindRing&) = delete;

  // The state after frame `frame`, the frame just shown.
  void Push(uint32_t frame, std::vector<StateSection> sections);
  // One frame back: the state of the frame before the newest one kept,
  // which becomes the newest; nothing when no older frame is kept.
  std::optional<std::vector<StateSection>> StepBack();
  void Clear();
  // The newest state kept and its frame; nothing when the ring is empty.
  std::optional<std::vector<StateSection>> Newest();
  std::optional<uint32_t> NewestFrame();
  // The frame of the oldest state kept.
  std::optional<uint32_t> OldestFrame();

  // The frames one can step back, and the bytes they take, once the ring's
  // thread has taken in what was pushed; and as it has so far, at once.
  size_t Frames();
  size_t Bytes();
  struct Usage {
    size_t frames = 0, bytes = 0;
  };
  Usage SoFar();

 private:
  struct Delta {
    uint32_t tag;
    size_t size;                  // of the older frame's section
    std::vector<uint8_t> packed;  // its bytes XOR the newer frame's, packed
  };
  struct Frame {
    uint32_t number = 0;
    std::vector<Delta> deltas;
  };
  struct Pushed {
    uint32_t frame;
    std::vector<StateSection> sections;
  };
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  void Work();
  void Take(Pushed pushed);  // under no lock: the worker's own
  void Trim();

  const size_t maxFrames_, maxBytes_;
  std::mutex mutex_;
  static constexpr size_t kMostPending = 8;
  std::condition_variable wake_, idle_, taken_;
  std::deque<Pushed> pending_;
  bool busy_ = false;
  bool ending_ = false;
  // The newest state, whole, and the differences back from it, oldest first.
  std::vector<StateSection> newest_;
  uint32_t newestFrame_ = 0;
  bool haveNewest_ = false;
  std::deque<Frame> frames_;
  size_t bytes_ = 0;
  std::thread worker_;
};

}  // namespace zub
