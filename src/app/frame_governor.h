#pragma once
// Frame-rate limiter and rate meter. Wait sleeps in 1 ms steps until the
// period has passed; the meter samples the clock only in frames that follow a
// request, so a script asking every frame sees 0 for its first 17 calls.
#include <array>
#include <cstdint>

#include "platform/clock.h"

namespace zub {

class FrameGovernor {
 public:
  explicit FrameGovernor(Clock& clock) : clock_(clock) {}

  // A rate of 0 is taken as "no limit" (period 0) instead of dividing by 0.
  void Setup(int16_t rate);
  void Wait();
  uint16_t MeasuredRate();
  uint16_t Period() const { return period_; }

 private:
  Clock& clock_;
  uint16_t period_ = 0;
  uint32_t lastTime_ = 0;
  uint16_t measuredRate_ = 0;
  int32_t sampleCount_ = 0;
  std::array<uint32_t, 16> samples_{};
  bool sampleRequested_ = false;
};

}  // namespace zub
