#include "script/script_host.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/game_layout.h"
#include "base/log.h"
#include "platform/system_info.h"
#include "script/lua_args.h"

namespace zub {
namespace {

// Library openers run as functions with their name, as the interpreter's own
// luaL_openlibs does.
void OpenLibrary(lua_State* L, lua_CFunction opener, const char* name) {
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

// The LuaSocket cores return their table and set no global.
void OpenAsGlobal(lua_State* L, lua_CFunction opener, const char* global) {
  lua_pushcfunction(L, opener);
  lua_call(L, 0, 1);
  lua_setglobal(L, global);
}

// An error outside any protected call: the interpreter ends the process
// after this returns, as with the standard state.
int Panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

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

ScriptHost::ScriptHost(const HostInputs& inputs) : inputs_(inputs) {
  input_.keys = inputs_.keys;
  if (inputs_.display) {
    width_ = inputs_.display->BackBuffer().Width();
    height_ = inputs_.display->BackBuffer().Height();
  }

  // Within what the process may still allocate, with a quarter of it kept
  // for everything else: a runaway script meets its budget, not the
  // system's limit, so the player itself can go on (and log).
  const std::optional<size_t> allocatable = AllocatableUnderLimits();
  memory_.SetLimit(allocatable ? std::min(inputs_.memoryLimit, *allocatable / 4 * 3) : inputs_.memoryLimit);
  memory_.PlaceHeap();
  L_ = lua_newstate(&MemoryBudget::Allocate, &memory_);
  if (!L_) return;
  memory_.Serve(L_);
  lua_atpanic(L_, &Panic);
  if (inputs_.bindings.makeState) bindingState_ = inputs_.bindings.makeState(*this);
  // Protected: with a small budget even the libraries may not fit.
  if (lua_cpcall(L_, &ScriptHost::SetUpState, this) != 0) {
    Emit(MessageKind::kReported, "SCRIPT STATE NOT CREATED: %s", ErrorText(L_).c_str());
    lua_close(L_);
    L_ = nullptr;
    return;
  }
  watchdog_ = std::make_unique<Watchdog>(L_, inputs_.watchdog);
}

ScriptHost::~ScriptHost() {
  // The objects scripts made go first (settings, files, fonts, grids, images,
  // plug-ins, audio, the resource text), then the interpreter. The emptied
  // state stays until the interpreter is closed, for a finaliser that calls
  // a function.
  if (bindingState_) inputs_.bindings.releaseState(bindingState_.get());
  watchdog_.reset();  // its monitor may touch the interpreter until then
  if (L_) lua_close(L_);
  L_ = nullptr;
}

// Each function is a closure over the bindings' state of this host, so that
// hosts side by side never reach each other's tables.
int ScriptHost::SetUpState(lua_State* L) {
  auto* host = static_cast<ScriptHost*>(lua_touserdata(L, 1));
  const std::span<const ScriptFunction> functions = host->inputs_.bindings.functions;
  SetUpLibraries(L, host->inputs_.bindings, host->bindingState_.get());
  host->registeredCount_ = static_cast<int>(functions.size());
  Emit(MessageKind::kLogged, "* REGISTERED %d FUNCTIONS", host->registeredCount_);
  Emit(MessageKind::kLogged, "* GAMEGRID FUNCTIONS ENABLED");
  Emit(MessageKind::kLogged, "* AUDIO FUNCTIONS ENABLED");
  Emit(MessageKind::kLogged, "* TTF FONTS FUNCTIONS DISABLED");
  return 0;
}

void SetUpLibraries(lua_State* L, const ScriptBindings& bindings, void* upvalue) {
  OpenLibrary(L, luaopen_base, "");
  OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
  OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
  OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
  OpenAsGlobal(L, luaopen_socket_core, "socket");
  OpenAsGlobal(L, luaopen_mime_core, "mime");
  OpenLibrary(L, luaopen_package, LUA_LOADLIBNAME);
  for (const ScriptFunction& entry : bindings.functions) {
    lua_pushlightuserdata(L, upvalue);
    lua_pushcclosure(L, entry.function, 1);
    lua_setglobal(L, entry.name);
  }
  lua_getglobal(L, LUA_MATHLIBNAME);
  for (const ScriptFunction& entry : bindings.math) {
    lua_pushlightuserdata(L, upvalue);
    lua_pushcclosure(L, entry.function, 1);
    lua_setfield(L, -2, entry.name);
  }
  lua_pop(L, 1);
}

ScriptHost::Progress ScriptHost::SavedProgress() const {
  return {mainLoaded_, mainRan_,         mainFailed_,     hasCallback_,   memoryError_,   collectAfterStep_, input_.penX,
          input_.penY, input_.penFrames, input_.keyFrames, focused_,      quitRequested_, iterations_};
}

void ScriptHost::PutBackProgress(const Progress& progress) {
  mainLoaded_ = progress.mainLoaded;
  mainRan_ = progress.mainRan;
  mainFailed_ = progress.mainFailed;
  hasCallback_ = progress.hasCallback;
  memoryError_ = progress.memoryError;
  collectAfterStep_ = progress.collectAfterStep;
  input_.penX = progress.penX;
  input_.penY = progress.penY;
  input_.penFrames = progress.penFrames;
  input_.keyFrames = progress.keyFrames;
  focused_ = progress.focused;
  quitRequested_ = progress.quitRequested;
  iterations_ = progress.iterations;
}

std::vector<std::string> ScriptHost::TakeTraceback() {
  if (trace_.fresh) return trace_.Take();
  if (!L_) return {};
  return StackTraceback(L_, 0, trace_.entry);
}

Display* ScriptHost::FrameDisplay(const char* function) {
  if (!currentDisplay_) Emit(MessageKind::kReported, "%s: SCREEN IS NOT SET!", function);
  return currentDisplay_;
}

void ScriptHost::LoadMainScript() {
  // A member that is found but does not unpack counts as not extracted.
  const MemberBytes script = inputs_.game ? inputs_.game->Archive().Extract(std::string(layout::kMainScript)) : MemberBytes{};
  if (!script) {
    Emit(MessageKind::kLogged, "CANNOT EXTRACT MAIN SCRIPT!");
    mainFailed_ = true;
    return;
  }
  Emit(MessageKind::kLogged, "MAIN SCRIPT EXTRACTED!");
  if (luaL_loadbuffer(L_, reinterpret_cast<const char*>(script->data()), script->size(),
                      layout::ChunkName(layout::kMainScript).c_str()) != 0) {
    const std::string error = ErrorText(L_);
    NoteScriptError(error);
    mainFailed_ = true;
    Emit(MessageKind::kReported, {"MAIN SCRIPT NOT LOADED! %s", "MAIN SCRIPT NOT LOADED: %s"}, error.c_str());
    return;
  }
  Emit(MessageKind::kProgress, "MAIN SCRIPT LOADED!");
  mainLoaded_ = true;
}

void ScriptHost::FindCallbacks() {
  if (GlobalIsFunction(L_, "onmainloop")) {
    Emit(MessageKind::kLogged, "onmainloop function found!");
    hasCallback_[callback::onmainloop] = true;
  } else {
    Emit(MessageKind::kReported, "FATAL: onmainloop function not found!");
  }
  for (int i = callback::onmainloop + 1; i < callback::kCount; ++i)
    hasCallback_[i] = GlobalIsFunction(L_, kScriptCallbacks[i].name.data());
}

// The main script's first run (and the callbacks' lookup after it), then
// onmainloop, with the frame's display current.
void ScriptHost::RunFrame(Display& frameDisplay) {
  FrameScope frame(*this, &frameDisplay);
  if (mainLoaded_) {
    mainLoaded_ = false;
    mainRan_ = false;
    StepScope step(watchdog_.get());
    if (TracedPcall(L_, 0, 0, trace_) != 0) {
      const std::string error = ErrorText(L_);
      NoteScriptError(error);
      mainFailed_ = !WatchdogStopped();  // a stopped script has its own status
      Emit(MessageKind::kReported, {"MAIN SCRIPT NOT EXECUTED! %s", "MAIN SCRIPT NOT EXECUTED: %s"}, error.c_str());
    } else {
      Emit(MessageKind::kProgress, "MAIN SCRIPT EXECUTED!");
      mainRan_ = true;
    }
    if (mainRan_) FindCallbacks();
  }
  if (hasCallback_[callback::onmainloop] && !WatchdogStopped()) {
    StepScope step(watchdog_.get());
    if (CallGlobalProtected(L_, trace_, "onmainloop") != 0) ReportCallbackError(callback::onmainloop);
  }
}

void ScriptHost::Step(Display& frameDisplay) {
  RunFrame(frameDisplay);
  CollectAfterMemoryError();
  input_.Advance();
  ++iterations_;
}

// The interpreter's own memory error, or a script function's (which the
// guard gives the calling line: "MAIN.ZUB:3: not enough memory").
void ScriptHost::NoteScriptError(const std::string& error) {
  if (error.ends_with("not enough memory")) memoryError_ = true;
}

// The interpreter collects garbage only as it allocates, and not at all when
// an allocation fails: after a memory error what the scripts dropped could
// stay and fail every frame that follows. So the host collects in full after
// a step with a memory error, and after the next one (which may have dropped
// what held the memory).
void ScriptHost::CollectAfterMemoryError() {
  if (!memoryError_ && !collectAfterStep_) return;
  lua_gc(L_, LUA_GCCOLLECT, 0);
  collectAfterStep_ = memoryError_;
  memoryError_ = false;
}

void ScriptHost::ReportCallbackError(callback::Id id) {
  const std::string error = ErrorText(L_);
  NoteScriptError(error);
  Emit(MessageKind::kReported, {kScriptCallbacks[id].error.data(), "%s"}, error.c_str());
}

// How each event reaches the script: what it changes in the input state
// before the callback runs, what after it (the stylus's release point stays
// readable inside onstylusup), and what the callback is given.
struct ScriptHost::EventRoute {
  ShellEvent::Kind kind;
  callback::Id callback;
  void (*before)(ScriptHost&, const ShellEvent&);
  void (*after)(ScriptHost&, const ShellEvent&);
  enum Arguments { kNone, kCode, kPoint } arguments;  // as many as the callback gets
};

const ScriptHost::EventRoute ScriptHost::kEventRoutes[] = {
    {ShellEvent::kPenDown, callback::onstylusdown,
     [](ScriptHost& h, const ShellEvent& e) { h.input_.PenDown(e.x, e.y); }, nullptr, EventRoute::kPoint},
    {ShellEvent::kPenMove, callback::onstylusmove,
     [](ScriptHost& h, const ShellEvent& e) { h.input_.PenMove(e.x, e.y); }, nullptr, EventRoute::kPoint},
    {ShellEvent::kPenUp, callback::onstylusup, nullptr, [](ScriptHost& h, const ShellEvent&) { h.input_.PenUp(); },
     EventRoute::kPoint},
    {ShellEvent::kKeyDown, callback::onbuttondown,
     [](ScriptHost& h, const ShellEvent& e) { h.input_.KeyDown(e.code); }, nullptr, EventRoute::kCode},
    {ShellEvent::kKeyUp, callback::onbuttonup, [](ScriptHost& h, const ShellEvent& e) { h.input_.KeyUp(e.code); },
     nullptr, EventRoute::kCode},
    {ShellEvent::kDeactivate, callback::onlostfocus, [](ScriptHost& h, const ShellEvent&) { h.focused_ = false; },
     nullptr, EventRoute::kNone},
    {ShellEvent::kActivate, callback::ongotfocus, [](ScriptHost& h, const ShellEvent&) { h.focused_ = true; },
     nullptr, EventRoute::kNone},
};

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
  if (!mainRan_ || !hasCallback_[id] || WatchdogStopped()) return;
  StepScope step(watchdog_.get());
  if (CallGlobalProtected(L_, trace_, kScriptCallbacks[id].name.data(), argc, args) != 0) ReportCallbackError(id);
}

void ScriptHost::CallOnQuit() {
  // A game the watchdog stopped runs none of its code again.
  if (!hasCallback_[callback::onquit] || WatchdogStopped()) return;
  StepScope step(watchdog_.get());
  if (CallGlobalProtected(L_, trace_, "onquit") != 0) {
    lua_pop(L_, 1);  // errors of onquit are ignored
    trace_.Take();
  }
}

}  // namespace zub
