/*
 * Counts stop signals in lock-free state that the handler writes and the program polls, and
 * restores the default action when a second signal follows quickly.
 */
#include "platform/stop_signals.h"

#include <signal.h>

#include <atomic>

#include "platform/clock.h"

namespace zub {
namespace {

std::atomic<uint32_t> gCount{0};
std::atomic<int64_t> gLastMs{0};

void OnStopSignal(int signal) {
  const int64_t now = static_cast<int64_t>(MonotonicMs());
  const int64_t last = gLastMs.exchange(now);
  // The old count keeps a first signal from ending the program; after one at 10000 ms, another at
  // 11500 ms does.
  if (gCount.fetch_add(1) > 0 && now - last < 2000) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

uint32_t StopSignalCount() { return gCount.load(); }

}  // namespace zub
