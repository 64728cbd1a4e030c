#pragma once
// Frame-rate limiter and rate meter. Wait sleeps until the first clock
// reading at or after the last frame's time plus the period (or, where the
// display's refresh paces the loop, FrameDue says when a frame runs); the
// meter samples the clock only in frames that follow a request, so a script
// asking every frame sees 0 for its first 17 calls.
#include <array>
#include <cstdint>

#include "base/byte_stream.h"
#include "platform/clock.h"

namespace zub {

class FrameGovernor {
 public:
  explicit FrameGovernor(Clock& clock) : clock_(clock) {}

  // A rate of 0 is taken as "no limit" (period 0) instead of dividing by 0.
  void Setup(int16_t rate);
  void Wait();
  // For a loop driven by the display's refresh rather than by Wait's
  // sleeping: true when a frame is due. The time between questions is added
  // up, so a period that is not a multiple of the refresh interval keeps its
  // average rate (16 ms against 16.7 ms refreshes gives a frame at each);
  // since one refresh runs at most one frame, at most one period is kept in
  // hand. The first frame after Setup is due at once. A governor that has
  // been asked this no longer sleeps in Wait.
  bool FrameDue();
  uint16_t MeasuredRate();
  uint16_t Period() const { return period_; }
  // When the next frame is due: the last frame's time plus the period.
  uint32_t NextFrameTime() const { return lastTime_ + period_; }

  // In a save state: the pacing and the meter as they are, and back (false,
  // unchanged, for a damaged record).
  void Write(ByteWriter& out) const;
  bool Read(ByteReader& in);

 private:
  Clock& clock_;
  uint16_t period_ = 0;
  uint32_t lastTime_ = 0;
  uint16_t measuredRate_ = 0;
  int32_t sampleCount_ = 0;
  std::array<uint32_t, 16> samples_{};
  bool sampleRequested_ = false;
  bool paced_ = false;  // FrameDue decides when frames run
  uint32_t lastAsked_ = 0;
  uint64_t owed_ = 0;  // ms of frame time accumulated, less the frames run
};

}  // namespace zub
