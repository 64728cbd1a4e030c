#include "app/frame_governor.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

// Counts sleeps and lets the test add time spent elsewhere.
class TestClock : public Clock {
 public:
  uint32_t NowMs() override { return now; }
  void SleepMs(uint32_t ms) override {
    now += ms;
    ++sleeps;
  }
  uint32_t now = 0;
  int sleeps = 0;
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

TEST(FrameGovernor, TimeSpentInTheFrameCountsTowardsThePeriod) {
  TestClock clock;
  FrameGovernor governor(clock);
  governor.Setup(60);
  clock.now += 10;  // the script took 10 ms
  governor.Wait();
  EXPECT_EQ(clock.now, 16u);
  EXPECT_EQ(clock.sleeps, 6);
  clock.now += 40;  // a slow frame: no wait at all
  clock.sleeps = 0;
  governor.Wait();
  EXPECT_EQ(clock.sleeps, 0);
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

}  // namespace
}  // namespace zub
