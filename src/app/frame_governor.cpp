/*
 * Paces frames in one of two ways and estimates the rate they reach. After Setup, Wait sleeps out
 * the rest of the period since the last frame, until a first FrameDue call sets paced_; from then
 * on Wait only stamps the frame's time. MeasuredRate asks for a clock sample, and the next Wait
 * puts it into a ring of 16 and updates the rate.
 */
#include "app/frame_governor.h"

namespace zub {

void FrameGovernor::Setup(int16_t rate) {
  sampleRequested_ = false;
  const uint16_t frames = static_cast<uint16_t>(rate);
  // Integer division drops the remainder: 60 gives 16 ms. A rate above 1000, or a negative one
  // read as unsigned, gives 0, which is no limit.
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
  // With a period of 33 and calls 16 ms apart after Setup, owed_ reaches 49 (due, 16 left), 32
  // (not due), then 48 (due, 15 left).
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

void FrameGovernor::Write(ByteWriter& out) const {
  out.U16(period_);
  out.U32(lastTime_);
  out.U16(measuredRate_);
  out.I32(sampleCount_);
  for (uint32_t sample : samples_) out.U32(sample);
  out.Bool(sampleRequested_);
  out.Bool(paced_);
  out.U32(lastAsked_);
  out.U64(owed_);
}

bool FrameGovernor::Read(ByteReader& in) {
  const uint16_t period = in.U16();
  const uint32_t lastTime = in.U32();
  const uint16_t measuredRate = in.U16();
  const int32_t sampleCount = in.I32();
  std::array<uint32_t, 16> samples{};
  for (uint32_t& sample : samples) sample = in.U32();
  const bool sampleRequested = in.Bool();
  const bool paced = in.Bool();
  const uint32_t lastAsked = in.U32();
  const uint64_t owed = in.U64();
  // The members are assigned only after this check, so a refused record changes nothing; a
  // negative count would index before the start of samples_.
  if (!in.Done() || sampleCount < 0) return false;
  period_ = period;
  lastTime_ = lastTime;
  measuredRate_ = measuredRate;
  sampleCount_ = sampleCount;
  samples_ = samples;
  sampleRequested_ = sampleRequested;
  paced_ = paced;
  lastAsked_ = lastAsked;
  owed_ = owed;
  return true;
}

}  // namespace zub
