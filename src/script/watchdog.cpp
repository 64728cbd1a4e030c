#include "script/watchdog.h"

#include <time.h>

#include "shell/overlay.h"

namespace zub {
namespace {

// The watchdog of the step that runs now. Steps run on one thread and never
// nest, and a hook has no place of its own to find its watchdog.
Watchdog* gActive = nullptr;

// Raises the stop error with the position of the running function, as an
// error raised by that function's own code would read.
void RaiseStop(lua_State* L, const std::string& message) {
  luaL_where(L, 0);
  lua_pushstring(L, message.c_str());
  lua_concat(L, 2);
  lua_error(L);
}

}  // namespace

uint64_t Watchdog::NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

std::string ScriptPosition(lua_Debug& ar) {
  std::string position = ScreenText(ar.short_src);
  if (ar.currentline > 0) position += ":" + std::to_string(ar.currentline);
  return position;
}

Watchdog::Watchdog(lua_State* L, WatchdogOptions options) : L_(L), options_(std::move(options)) {
  if (options_.limitMs > 0) lua_sethook(L_, &Watchdog::Hook, LUA_MASKCOUNT, kCheckEvery);
}

Watchdog::~Watchdog() {
  if (gActive == this) gActive = nullptr;
}

void Watchdog::BeginStep() {
  if (options_.limitMs == 0) return;
  inStep_ = true;
  stopping_ = false;
  stepStart_ = NowMs();
  lastOverdueCall_ = 0;
  gActive = this;
}

void Watchdog::EndStep() {
  if (options_.limitMs == 0) return;
  inStep_ = false;
  if (stopping_) lua_sethook(L_, &Watchdog::Hook, LUA_MASKCOUNT, kCheckEvery);
  stopping_ = false;
  if (gActive == this) gActive = nullptr;
}

void Watchdog::Hook(lua_State* L, lua_Debug* ar) {
  if (gActive && gActive->L_ == L) gActive->Check(L, ar);
}

void Watchdog::Check(lua_State* L, lua_Debug* ar) {
  if (!inStep_) return;
  if (stopping_) RaiseStop(L, options_.stopMessage);
  const uint64_t now = NowMs();
  const uint64_t elapsed = now - stepStart_;
  if (elapsed < options_.limitMs || now - lastOverdueCall_ < kOverdueEveryMs) return;
  lastOverdueCall_ = now;
  lua_getinfo(L, "Sl", ar);
  const std::string position = ScriptPosition(*ar);
  if (options_.overdue && !options_.overdue(position, elapsed)) return;
  stopping_ = true;
  stopped_ = true;
  stoppedAt_ = position;
  // From now on every instruction raises, so no loop outlives the stop.
  lua_sethook(L, &Watchdog::Hook, LUA_MASKCOUNT, 1);
  RaiseStop(L, options_.stopMessage);
}

}  // namespace zub
