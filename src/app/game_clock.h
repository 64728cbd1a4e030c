#pragma once
// The game's clock: the shell's, moved by an offset. While the player's time
// controls run the game fast, slowly, frame by frame or backwards, it is held
// apart from the shell's and moves only when the game waits on it (the frame
// governor's wait moves it to the next frame's time at once), so that each
// frame takes exactly one frame period of the game's time; let go, it goes on
// from there with the shell's, without a jump. A loaded state sets it to the
// state's time.
#include <cstdint>

#include "platform/clock.h"

namespace zub {

class GameClock : public Clock {
 public:
  explicit GameClock(Clock& shell) : shell_(shell) {}

  uint32_t NowMs() override { return held_ ? heldAt_ : static_cast<uint32_t>(shell_.NowMs() + offset_); }
  void SleepMs(uint32_t ms) override {
    if (held_)
      heldAt_ += ms;
    else
      shell_.SleepMs(ms);
  }
  void SleepUntilMs(uint32_t deadline) override {
    if (!held_) {
      shell_.SleepUntilMs(static_cast<uint32_t>(deadline - offset_));
    } else if (static_cast<int32_t>(deadline - heldAt_) > 0) {
      heldAt_ = deadline;
    }
  }
  // From now on NowMs reads `ms`, and goes on from there.
  void Set(uint32_t ms) {
    if (held_)
      heldAt_ = ms;
    else
      offset_ = ms - shell_.NowMs();
  }
  // Holds the clock where it reads now, or lets it go on from where it is.
  void Hold(bool held) {
    if (held == held_) return;
    const uint32_t now = NowMs();
    held_ = held;
    Set(now);
  }
  bool Held() const { return held_; }
  Clock& Shell() { return shell_; }

 private:
  Clock& shell_;
  uint32_t offset_ = 0;  // modulo 2^32, as the clock's readings wrap
  bool held_ = false;
  uint32_t heldAt_ = 0;
};

}  // namespace zub
