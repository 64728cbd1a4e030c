/*
 * Reads the system clocks in milliseconds and sleeps against the monotonic one, resuming when a
 * signal interrupts.
 */
#include "platform/clock.h"

#include <errno.h>
#include <time.h>

namespace zub {

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t WallClockMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t RealClock::NowMs() { return static_cast<uint32_t>(MonotonicMs()); }

void RealClock::SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep leaves the remaining time in ts, so a retry sleeps only that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void RealClock::SleepUntilMs(uint32_t deadline) {
  const uint64_t now = MonotonicMs();
  // The signed difference survives the 32-bit wrap: with now at 4294967290 and a deadline of 5 it
  // is 11, and 11 is then added to the 64-bit time.
  const int32_t ahead = static_cast<int32_t>(deadline - static_cast<uint32_t>(now));
  if (ahead <= 0) return;
  const uint64_t at = now + static_cast<uint64_t>(ahead);
  const timespec ts{static_cast<time_t>(at / 1000u), static_cast<long>(at % 1000u) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace zub
