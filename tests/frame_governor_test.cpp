#include "app/frame_governor.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

// Counts sleeps and lets the test add time spent elsewhere; a sleep to a
// deadline may be made to end `early` ms before it, as an interrupted one
// does.
class TestClock : public Clock {
 public:
  uint32_t NowMs() override { return now; }
  void SleepMs(uint32_t ms) override {
    now += ms;
    ++sleeps;
  }
  void SleepUntilMs(uint32_t deadline) override {
    ++sleeps;
    const uint32_t wake = deadline - early;
    early = 0;
    if (static_cast<int32_t>(wake - now) > 0) now = wake;
  }
  uint32_t now = 0;
  int sleeps = 0;
  uint32_t early = 0;
};

TEST(FrameGovernor, PeriodFromTheRate) {
  struct Case {
    int16_t rate;
    uint16_t period;
  } cases[] = {{60, 16}, {30, 33}, {1000, 1}, {1001, 0}, {-1, 0}, {0, 0}, {1, 1000}};
  for (const Case& c : cases) {
    TestClock clock;
    FrameGovernor governor(clock);
    governor.Setup(c.rate);
    EXPECT_EQ(governor.Period(), c.period) << c.rate;
  }
}

// A wait ends at the first reading at or after the last frame's time plus
// the period, in one sleep: frame k starts at max(start of k-1 + period,
// start of k-1 + the time frame k-1 took), also across the clock's wrap.
TEST(FrameGovernor, WaitEndsAtTheLastFramePlusThePeriodInOneSleep) {
  const uint32_t work[] = {0, 10, 15, 16, 17, 40, 3, 1, 16};
  for (uint32_t start : {0u, 0xFFFFFFF0u}) {
    TestClock clock;
    clock.now = start;
    FrameGovernor governor(clock);
    governor.Setup(60);
    uint32_t last = start;
    for (uint32_t w : work) {
      clock.now += w;
      clock.sleeps = 0;
      governor.Wait();
      const uint32_t want = last + (w < 16 ? 16 : w);
      EXPECT_EQ(clock.now, want) << "start " << start << " work " << w;
      EXPECT_EQ(clock.sleeps, w < 16 ? 1 : 0) << "work " << w;
      last = clock.now;
    }
  }
  // A sleep that ends early is followed by another to the same deadline.
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(30);
  clock.early = 5;
  governor.Wait();
  EXPECT_EQ(clock.now, 33u);
  EXPECT_EQ(clock.sleeps, 2);
}

// The virtual clock's readings stay those of stepping a millisecond at a time.
TEST(FrameGovernor, VirtualClockSleepsToTheDeadline) {
  VirtualClock clock;
  clock.SleepMs(7);
  clock.SleepUntilMs(20);
  EXPECT_EQ(clock.NowMs(), 20u);
  clock.SleepUntilMs(20);  // not ahead
  clock.SleepUntilMs(3);   // behind
  EXPECT_EQ(clock.NowMs(), 20u);
}

TEST(FrameGovernor, RealClockSleepsUntilTheDeadline) {
  RealClock clock;
  const uint32_t deadline = clock.NowMs() + 20;
  clock.SleepUntilMs(deadline);
  EXPECT_GE(static_cast<int32_t>(clock.NowMs() - deadline), 0);
  const uint32_t before = clock.NowMs();
  clock.SleepUntilMs(before - 1000);  // a past deadline does not sleep for ~49 days
  EXPECT_LT(clock.NowMs() - before, 1000u);
}

TEST(FrameGovernor, MeasuresOnlyAfterSeventeenRequests) {
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(60);
  std::vector<uint16_t> answers;
  for (int frame = 0; frame < 20; ++frame) {
    answers.push_back(governor.MeasuredRate());
    governor.Wait();
  }
  for (int i = 0; i < 17; ++i) EXPECT_EQ(answers[i], 0) << i;
  EXPECT_EQ(answers[17], 66);  // 16000 / (15 intervals of 16 ms)
  EXPECT_EQ(answers[19], 66);
}

TEST(FrameGovernor, SamplesOnlyInFramesThatFollowARequest) {
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(60);
  for (int i = 0; i < 17; ++i) {
    governor.MeasuredRate();
    governor.Wait();
    governor.Wait();  // an unsampled frame: the span doubles
  }
  EXPECT_EQ(governor.MeasuredRate(), 33);
}

TEST(FrameGovernor, ZeroSpanCountsAsOneMillisecond) {
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(2000);  // period 0, and the clock never moves
  for (int i = 0; i < 17; ++i) {
    governor.MeasuredRate();
    governor.Wait();
  }
  EXPECT_EQ(governor.MeasuredRate(), 16000);
}

// Refreshes of 16.67 ms on a millisecond clock: 17, 17, 16, ...
uint32_t RefreshStep(int refresh) { return refresh % 3 == 2 ? 16 : 17; }

TEST(FrameGovernor, FramesDueAtRefreshesKeepTheAverageRate) {
  struct Case {
    int16_t rate;
    int refreshes;
    int frames;
  } cases[] = {
      // 10 s of refreshes. 16 ms against 16.67 ms: a frame at every one.
      {60, 600, 600},
      // Otherwise one frame per period, the first at once: 1 + 10000 / period.
      {30, 600, 304},  // 33 ms
      {20, 600, 201},  // 50 ms
      {25, 600, 251},  // 40 ms, 2.4 refreshes a frame
      {0, 600, 600},   // no limit: one frame per refresh
  };
  for (const Case& c : cases) {
    TestClock clock;
    FrameGovernor governor(clock);
    governor.Setup(c.rate);
    int frames = 0;
    for (int refresh = 0; refresh < c.refreshes; ++refresh) {
      clock.now += RefreshStep(refresh);
      if (governor.FrameDue()) {
        ++frames;
        governor.Wait();
      }
    }
    EXPECT_EQ(frames, c.frames) << c.rate;
    EXPECT_EQ(clock.sleeps, 0) << c.rate;  // a paced governor never sleeps
  }
}

TEST(FrameGovernor, FirstFrameIsDueAtOnceAndAStallRunsOneFrame) {
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(60);
  EXPECT_TRUE(governor.FrameDue());
  EXPECT_FALSE(governor.FrameDue());  // no time has passed
  clock.now += 500;                   // the page was busy for half a second
  int frames = 0;
  for (int refresh = 0; refresh < 10; ++refresh) {
    if (governor.FrameDue()) ++frames;
  }
  EXPECT_EQ(frames, 2);  // one now and the one period kept in hand, no burst of 31
}

TEST(FrameGovernor, PacedFramesAreMeasured) {
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(30);
  uint16_t rate = 0;
  for (int refresh = 0; refresh < 120; ++refresh) {
    clock.now += RefreshStep(refresh);
    if (!governor.FrameDue()) continue;
    rate = governor.MeasuredRate();
    governor.Wait();
  }
  // 33 ms periods at refreshes of 16.67 ms: 15 intervals of 33 or 34 ms, and
  // now and then one refresh, by which the average rate stays 30.3 frames/s.
  EXPECT_GE(rate, 30);
  EXPECT_LE(rate, 33);
}

}  // namespace
}  // namespace zub
