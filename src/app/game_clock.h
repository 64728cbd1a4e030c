#pragma once
// The game's clock: the shell's, moved by an offset that the player's time
// controls set. While the game runs fast, slowly or frame by frame each frame
// moves it by exactly one frame period; afterwards it goes on from there with
// the shell's, without a jump. A loaded state sets it to the state's time.
#include <cstdint>

#include "platform/clock.h"

namespace zub {

class GameClock : public Clock {
 public:
  explicit GameClock(Clock& shell) : shell_(shell) {}

  uint32_t NowMs() override { return static_cast<uint32_t>(static_cast<int64_t>(shell_.NowMs()) + offset_); }
  void SleepMs(uint32_t ms) override { shell_.SleepMs(ms); }
  void SleepUntilMs(uint32_t deadline) override {
    shell_.SleepUntilMs(static_cast<uint32_t>(static_cast<int64_t>(deadline) - offset_));
  }
  // From now on NowMs reads `ms`, and goes on from there.
  void Set(uint32_t ms) { offset_ = static_cast<int64_t>(ms) - static_cast<int64_t>(shell_.NowMs()); }
  Clock& Shell() { return shell_; }

 private:
  Clock& shell_;
  int64_t offset_ = 0;
};

}  // namespace zub
