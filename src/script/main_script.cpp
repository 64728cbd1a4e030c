// The main script, the per-frame step and the event callbacks.
#include <algorithm>
#include <iterator>

#include "base/game_layout.h"
#include "base/log.h"
#include "script/lua_args.h"
#include "script/script_api.h"
#include "script/script_host.h"
#include "storage/resource_pack.h"

namespace zub {
namespace {

// Global lookups and calls run entirely inside protected calls (lua_cpcall):
// a script may give the globals table an __index that raises, and outside a
// protected call that would end the process.
struct GlobalCall {
  const char* name;
  int argc = 0;
  const int32_t* args = nullptr;
  bool isFunction = false;  // the result of a lookup
};

int LookUpGlobal(lua_State* L) {
  auto* call = static_cast<GlobalCall*>(lua_touserdata(L, 1));
  lua_getglobal(L, call->name);
  call->isFunction = lua_isfunction(L, -1);
  return 0;
}

int CallGlobal(lua_State* L) {
  const auto* call = static_cast<const GlobalCall*>(lua_touserdata(L, 1));
  lua_getglobal(L, call->name);
  for (int i = 0; i < call->argc; ++i) lua_pushnumber(L, call->args[i]);
  lua_call(L, call->argc, 0);
  return 0;
}

// A lookup that raises counts as no function.
bool GlobalIsFunction(lua_State* L, const char* name) {
  GlobalCall call{name};
  if (lua_cpcall(L, LookUpGlobal, &call) != 0) lua_pop(L, 1);
  return call.isFunction;
}

// Calls the global by name; on failure the error is left on the stack and
// its traceback in `trace`.
int CallGlobalProtected(lua_State* L, ErrorTrace& trace, const char* name, int argc = 0,
                        const int32_t* args = nullptr) {
  GlobalCall call{name, argc, args};
  trace.entry = name;
  const int status = TracedCpcall(L, CallGlobal, &call, trace);
  trace.entry = nullptr;
  return status;
}

// One script step under the watchdog.
class StepScope {
 public:
  explicit StepScope(Watchdog* watchdog) : watchdog_(watchdog) {
    if (watchdog_) watchdog_->BeginStep();
  }
  ~StepScope() {
    if (watchdog_) watchdog_->EndStep();
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  Watchdog* watchdog_;
};

}  // namespace

void ScriptHost::LoadMainScript() {
  // A member that is found but does not unpack counts as not extracted.
  std::optional<std::vector<uint8_t>> script = ExtractMember(std::string(layout::kMainScript));
  if (!script) {
    SystemLog("CANNOT EXTRACT MAIN SCRIPT!");
    mainFailed = true;
    return;
  }
  SystemLog("MAIN SCRIPT EXTRACTED!");
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(script->data()), script->size(), layout::ChunkName(layout::kMainScript).c_str()) != 0) {
    const std::string error = ErrorText(L);
    NoteScriptError(error);
    SystemLog("MAIN SCRIPT NOT LOADED! %s", error.c_str());
    mainFailed = true;
    HostLog(0, "ERR||MAIN SCRIPT NOT LOADED: %s", error.c_str());
    return;
  }
  SystemLog("MAIN SCRIPT LOADED!");
  HostLog(2, "INF||MAIN SCRIPT LOADED!");
  mainLoaded = true;
}

void ScriptHost::FindCallbacks() {
  if (GlobalIsFunction(L, "onmainloop")) {
    SystemLog("onmainloop function found!");
    hasCallback[callback::onmainloop] = true;
  } else {
    SystemLog("FATAL: onmainloop function not found!");
    HostLog(0, "ERR||FATAL: onmainloop function not found!");
  }
  for (int i = callback::onmainloop + 1; i < callback::kCount; ++i)
    hasCallback[i] = GlobalIsFunction(L, kScriptCallbacks[i].name.data());
}

void ScriptHost::Step(Display& frameDisplay) {
  currentDisplay = &frameDisplay;
  if (mainLoaded) {
    mainLoaded = false;
    mainRan = false;
    StepScope step(watchdog.get());
    if (TracedPcall(L, 0, 0, trace) != 0) {
      const std::string error = ErrorText(L);
      NoteScriptError(error);
      mainFailed = !WatchdogStopped();  // a stopped script has its own status
      SystemLog("MAIN SCRIPT NOT EXECUTED! %s", error.c_str());
      HostLog(0, "ERR||MAIN SCRIPT NOT EXECUTED: %s", error.c_str());
    } else {
      SystemLog("MAIN SCRIPT EXECUTED!");
      HostLog(2, "INF||MAIN SCRIPT EXECUTED!");
      mainRan = true;
    }
    if (mainRan) FindCallbacks();
  }
  if (hasCallback[callback::onmainloop] && !WatchdogStopped()) {
    StepScope step(watchdog.get());
    if (CallGlobalProtected(L, trace, "onmainloop") != 0) ReportCallbackError(callback::onmainloop);
  }
  currentDisplay = nullptr;
  CollectAfterMemoryError();
  input.Advance();
  ++iterations;
}

// The interpreter's own memory error, or a script function's (which the
// guard gives the calling line: "MAIN.ZUB:3: not enough memory").
void ScriptHost::NoteScriptError(const std::string& error) {
  constexpr std::string_view kMemoryError = "not enough memory";
  if (error.size() >= kMemoryError.size() && error.compare(error.size() - kMemoryError.size(), kMemoryError.size(), kMemoryError) == 0)
    memoryError_ = true;
}

// The interpreter collects garbage only as it allocates, and not at all when
// an allocation fails: after a memory error what the scripts dropped could
// stay and fail every frame that follows. So the host collects in full after
// a step with a memory error, and after the next one (which may have dropped
// what held the memory).
void ScriptHost::CollectAfterMemoryError() {
  if (!memoryError_ && !collectAfterStep_) return;
  lua_gc(L, LUA_GCCOLLECT, 0);
  collectAfterStep_ = memoryError_;
  memoryError_ = false;
}

void ScriptHost::ReportCallbackError(callback::Id id) {
  const std::string error = ErrorText(L);
  NoteScriptError(error);
  SystemLog(kScriptCallbacks[id].error.data(), error.c_str());
  HostLog(0, "ERR||%s", error.c_str());
}

namespace {

// How each event reaches the script: what it changes in the input state
// before the callback runs, what after it (the stylus's release point stays
// readable inside onstylusup), and what the callback is given.
struct EventRoute {
  ShellEvent::Kind kind;
  callback::Id callback;
  void (*before)(ScriptHost&, const ShellEvent&);
  void (*after)(ScriptHost&, const ShellEvent&);
  enum Arguments { kNone, kCode, kPoint } arguments;  // as many as the callback gets
};

constexpr EventRoute kEventRoutes[] = {
    {ShellEvent::kPenDown, callback::onstylusdown, [](ScriptHost& h, const ShellEvent& e) { h.input.PenDown(e.x, e.y); },
     nullptr, EventRoute::kPoint},
    {ShellEvent::kPenMove, callback::onstylusmove, [](ScriptHost& h, const ShellEvent& e) { h.input.PenMove(e.x, e.y); },
     nullptr, EventRoute::kPoint},
    {ShellEvent::kPenUp, callback::onstylusup, nullptr, [](ScriptHost& h, const ShellEvent&) { h.input.PenUp(); },
     EventRoute::kPoint},
    {ShellEvent::kKeyDown, callback::onbuttondown, [](ScriptHost& h, const ShellEvent& e) { h.input.KeyDown(e.code); },
     nullptr, EventRoute::kCode},
    {ShellEvent::kKeyUp, callback::onbuttonup, [](ScriptHost& h, const ShellEvent& e) { h.input.KeyUp(e.code); },
     nullptr, EventRoute::kCode},
    {ShellEvent::kDeactivate, callback::onlostfocus, [](ScriptHost& h, const ShellEvent&) { h.focused = false; },
     nullptr, EventRoute::kNone},
    {ShellEvent::kActivate, callback::ongotfocus, [](ScriptHost& h, const ShellEvent&) { h.focused = true; },
     nullptr, EventRoute::kNone},
};

}  // namespace

void ScriptHost::Deliver(const ShellEvent& event) {
  const auto* route = std::find_if(std::begin(kEventRoutes), std::end(kEventRoutes),
                                   [&](const EventRoute& r) { return r.kind == event.kind; });
  if (route == std::end(kEventRoutes)) return;
  if (route->before) route->before(*this, event);
  const int32_t args[] = {route->arguments == EventRoute::kPoint ? event.x : event.code, event.y};
  CallEvent(route->callback, route->arguments, args);
  if (route->after) route->after(*this, event);
}

void ScriptHost::CallEvent(callback::Id id, int argc, const int32_t* args) {
  if (!mainRan || !hasCallback[id] || WatchdogStopped()) return;
  StepScope step(watchdog.get());
  if (CallGlobalProtected(L, trace, kScriptCallbacks[id].name.data(), argc, args) != 0) ReportCallbackError(id);
}

void ScriptHost::CallOnQuit() {
  // A game the watchdog stopped runs none of its code again.
  if (!hasCallback[callback::onquit] || WatchdogStopped()) return;
  StepScope step(watchdog.get());
  if (CallGlobalProtected(L, trace, "onquit") != 0) {
    lua_pop(L, 1);  // errors of onquit are ignored
    trace.Take();
  }
}

}  // namespace zub
