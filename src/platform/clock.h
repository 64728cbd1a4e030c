#pragma once
#include <cstdint>

namespace zub {

// The monotonic wall clock in milliseconds (async-signal-safe).
uint64_t MonotonicMs();
// The time of day, in milliseconds since 1970 (UTC).
int64_t WallClockMs();

// The shell's millisecond clock. The desktop shell reads the monotonic clock;
// the headless runner's clock moves only when the program sleeps.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Sleeps in one go until NowMs() reads `deadline` or later; a deadline
  // that is not ahead (by less than 2^31 ms) returns at once.
  virtual void SleepUntilMs(uint32_t deadline) = 0;
};

// The real clock, shared by the desktop shell and the runner's --real-time.
class RealClock : public Clock {
 public:
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  // To the absolute monotonic time of the deadline's millisecond, the first
  // instant at which NowMs() reads it.
  void SleepUntilMs(uint32_t deadline) override;
};

// Starts at 0; each sleep moves it by the time slept.
class VirtualClock : public Clock {
 public:
  uint32_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void SleepUntilMs(uint32_t deadline) override {
    if (static_cast<int32_t>(deadline - now_) > 0) now_ = deadline;
  }

 private:
  uint32_t now_ = 0;
};

}  // namespace zub
