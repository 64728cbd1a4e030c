#include "app/frame_governor.h"

namespace zub {

void FrameGovernor::Setup(int16_t rate) {
  sampleRequested_ = false;
  const uint16_t frames = static_cast<uint16_t>(rate);
  period_ = frames == 0 ? 0 : static_cast<uint16_t>(1000 / frames);
  lastTime_ = clock_.NowMs();
  measuredRate_ = 0;
  sampleCount_ = 0;
  lastAsked_ = lastTime_;
  owed_ = period_;
}

bool FrameGovernor::FrameDue() {
  paced_ = true;
  const uint32_t now = clock_.NowMs();
  owed_ += now - lastAsked_;
  lastAsked_ = now;
  if (owed_ < period_) return false;
  owed_ -= period_;
  if (owed_ > period_) owed_ = period_;
  return true;
}

void FrameGovernor::Wait() {
  if (!paced_) {
    // One sleep to the deadline; the loop only guards against an early end.
    const uint32_t deadline = lastTime_ + period_;
    while (clock_.NowMs() - lastTime_ < period_) clock_.SleepUntilMs(deadline);
  }
  lastTime_ = clock_.NowMs();
  if (!sampleRequested_) return;
  const uint32_t reading = clock_.NowMs();
  samples_[sampleCount_ % 16] = reading;
  if (sampleCount_ > 15) {
    uint32_t span = reading - samples_[(sampleCount_ + 1) % 16];
    if (span == 0) span = 1;
    measuredRate_ = static_cast<uint16_t>(16000u / span);
  }
  // Past 2^31 samples the count moves back to an equivalent value above 15.
  sampleCount_ = sampleCount_ == INT32_MAX ? 32 : sampleCount_ + 1;
  sampleRequested_ = false;
}

uint16_t FrameGovernor::MeasuredRate() {
  sampleRequested_ = true;
  return measuredRate_;
}

}  // namespace zub
