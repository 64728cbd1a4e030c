#include "script/watchdog.h"

#include <algorithm>
#include <chrono>

#include "base/game_layout.h"
#include "base/threads.h"
#include "script/memory_budget.h"
#include "platform/clock.h"

namespace zub {
namespace {

// Where the program has no threads (the web build), the hook is armed from
// the start of every step and checks the step's age itself: the cost of a
// hook call every kCheckEvery instructions instead of a monitor thread.
constexpr bool kMonitorThread = kThreadsAvailable;

// The watchdog of the step that runs now. Steps run on one thread and never
// nest, and a hook has no place of its own to find its watchdog.
Watchdog* gActive = nullptr;

// Raises the stop error with the position of the running function, as an
// error raised by that function's own code would read.
void RaiseStop(lua_State* L, const char* message) {
  luaL_where(L, 0);
  lua_pushstring(L, message);
  lua_concat(L, 2);
  lua_error(L);
}

}  // namespace

std::string ScriptPosition(lua_Debug& ar) {
  std::string position = MembersForChunkNames(ar.short_src);
  if (ar.currentline > 0) position += ":" + std::to_string(ar.currentline);
  return position;
}

Watchdog::Watchdog(lua_State* L, WatchdogOptions options) : L_(L), options_(std::move(options)) {
  if (options_.limitMs > 0 && kMonitorThread) monitor_ = std::thread(&Watchdog::Monitor, this);
}

Watchdog::~Watchdog() {
  if (monitor_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    monitor_.join();
  }
  if (gActive == this) gActive = nullptr;
}

// Wakes a few times a limit (at most every 100 ms) and arms the hook when the
// step that runs has passed the limit.
void Watchdog::Monitor() {
  const uint64_t slice = std::max<uint64_t>(1, std::min<uint64_t>(100, options_.limitMs / 4));
  uint64_t armedFor = 0;
  std::unique_lock lock(mutex_);
  while (!ending_) {
    wake_.wait_for(lock, std::chrono::milliseconds(slice));
    if (ending_ || !inStep_.load()) continue;
    const uint64_t step = stepNumber_.load();
    if (step == armedFor || MonotonicMs() - stepStart_.load() < options_.limitMs) continue;
    armedFor = step;
    lua_sethook(L_, &Watchdog::Hook, LUA_MASKCOUNT, kCheckEvery);
  }
}

void Watchdog::BeginStep() {
  if (options_.limitMs == 0) return;
  stopping_ = false;
  lastOverdueCall_ = 0;
  gActive = this;
  stepStart_.store(MonotonicMs());
  stepNumber_.fetch_add(1);
  inStep_.store(true);
  if (!kMonitorThread) lua_sethook(L_, &Watchdog::Hook, LUA_MASKCOUNT, kCheckEvery);
}

void Watchdog::EndStep() {
  if (options_.limitMs == 0) return;
  inStep_.store(false);
  lua_sethook(L_, nullptr, 0, 0);
  stopping_ = false;
  if (gActive == this) gActive = nullptr;
}

void Watchdog::Hook(lua_State* L, lua_Debug* ar) {
  CollectAfterRefusal(L);  // a safe point, as every hook is
  if (gActive && gActive->L_ == L)
    gActive->Check(L, ar);
  else
    lua_sethook(L, nullptr, 0, 0);  // armed late, for a step that has ended
}

void Watchdog::Check(lua_State* L, lua_Debug* ar) {
  if (!inStep_.load()) return;
  // lua_error does not unwind C++ frames: no object with a destructor may
  // be alive here when it is called.
  if (stopping_ || Overdue(L, ar)) RaiseStop(L, options_.stopMessage.c_str());
}

bool Watchdog::Overdue(lua_State* L, lua_Debug* ar) {
  const uint64_t now = MonotonicMs();
  const uint64_t elapsed = now - stepStart_.load();
  if (elapsed < options_.limitMs) {
    if (kMonitorThread) lua_sethook(L, nullptr, 0, 0);  // armed for an earlier step
    return false;
  }
  if (now - lastOverdueCall_ < kOverdueEveryMs) return false;
  lastOverdueCall_ = now;
  lua_getinfo(L, "Sl", ar);
  const std::string position = ScriptPosition(*ar);
  if (options_.overdue && !options_.overdue(position, elapsed)) return false;
  stopping_ = true;
  stopped_ = true;
  stoppedAt_ = position;
  // From now on every instruction raises, so no loop outlives the stop.
  lua_sethook(L, &Watchdog::Hook, LUA_MASKCOUNT, 1);
  return true;
}

}  // namespace zub
