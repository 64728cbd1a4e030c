#pragma once
// The one script context of a game: the interpreter state with the script
// functions registered into it, the main script and the callbacks, and what
// scripts read of the frame (the input state, the focus, the frame count).
// The tables of objects that scripts make belong to the bindings (lib/),
// which the host makes through its inputs and releases before it closes the
// interpreter.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "input/input_state.h"
#include "input/key_assignment.h"
#include "input/shell_event.h"
#include "platform/clock.h"
#include "script/lua_api.h"
#include "script/memory_budget.h"
#include "script/outside_world.h"
#include "script/protected_call.h"
#include "script/script_api.h"
#include "script/script_function.h"
#include "script/watchdog.h"
#include "storage/game_context.h"

namespace zub {

class ScriptHost;

// The functions scripts may call, registered in this order, and the state
// they keep for one host (lib/'s ScriptTables): each function's upvalue. The
// host makes the state before it registers the functions, releases it (every
// object scripts made, in the order they depend on each other) before it
// closes the interpreter, and frees it after, so that a finaliser the
// interpreter runs on closing still finds it. The state's type is lib's own:
// the host holds it as an owning pointer that knows how to free it.
using BindingState = std::unique_ptr<void, void (*)(void*)>;
struct ScriptBindings {
  std::span<const ScriptFunction> functions;
  BindingState (*makeState)(ScriptHost& host) = nullptr;
  void (*releaseState)(void* state) = nullptr;
  // Functions of the math library the bindings give in place of its own
  // (math.random and math.randomseed, on the game's own generator).
  std::span<const ScriptFunction> math = {};
};

struct HostInputs {
  Color565 transparentColor = 0;
  Display* display = nullptr;
  SoundSystem* sound = nullptr;
  const KeyAssignment* keys = nullptr;
  const std::string* ignoredIncludes = nullptr;
  Clock* clock = nullptr;
  // The frame governor's rate meter (getfps).
  std::function<uint16_t()> measuredRate;
  // Records or replays what the system functions read; null for neither.
  OutsideWorld* outside = nullptr;
  // The game being played: its files, its archive, its random numbers.
  GameContext* game = nullptr;
  // Off unless a limit is given.
  WatchdogOptions watchdog;
  ScriptBindings bindings;
  // The interpreter's memory budget in bytes; less where the process's own
  // limits leave less (three quarters of what they leave).
  size_t memoryLimit = MemoryBudget::kDefaultLimit;
};

class ScriptHost {
 public:
  explicit ScriptHost(const HostInputs& inputs);
  ~ScriptHost();  // the bindings' state released, then the interpreter closed
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // False when the interpreter state could not be made (or its libraries
  // did not fit the memory budget).
  bool Ready() const { return L_ != nullptr; }
  const HostInputs& Inputs() const { return inputs_; }
  lua_State* Lua() const { return L_; }
  const MemoryBudget& Memory() const { return memory_; }
  MemoryBudget& Memory() { return memory_; }  // for putting a saved heap back
  Watchdog* GetWatchdog() const { return watchdog_.get(); }
  int RegisteredCount() const { return registeredCount_; }
  // What Inputs().bindings.makeState made.
  void* BoundState() const { return bindingState_.get(); }

  // The main script: extracted and compiled, then run by the first Step,
  // which also looks the callbacks up; each Step then calls onmainloop.
  void LoadMainScript();
  void Step(Display& display);
  // A stylus, key or focus event: the input state changes and the script's
  // callback for it runs; other events change nothing.
  void Deliver(const ShellEvent& event);
  void CallOnQuit();

  bool MainLoaded() const { return mainLoaded_; }
  // The main script could not be extracted, compiled or run.
  bool MainScriptFailed() const { return mainFailed_; }
  bool HasCallback(callback::Id id) const { return hasCallback_[id]; }
  bool WatchdogStopped() const { return watchdog_ && watchdog_->Stopped(); }
  // The Lua stack of the error being reported: the traceback of the failed
  // call just made, else where the running script is now (a script
  // function reporting a fault), else nothing.
  std::vector<std::string> TakeTraceback();
  // Where the traceback of a failed protected call goes.
  ErrorTrace& Trace() { return trace_; }

  // What a save state keeps of the host besides its interpreter: how far the
  // main script got, which callbacks it has, what scripts read.
  struct Progress {
    bool mainLoaded = false;
    bool mainRan = false;
    bool mainFailed = false;
    std::array<bool, callback::kCount> hasCallback{};
    bool memoryError = false;
    bool collectAfterStep = false;
    int32_t penX = -1;
    int32_t penY = -1;
    uint32_t penFrames = 0;
    std::array<uint16_t, InputState::kKeyCount> keyFrames{};
    bool focused = true;
    bool quitRequested = false;
    uint32_t iterations = 0;
  };
  Progress SavedProgress() const;
  void PutBackProgress(const Progress& progress);

  // What scripts read.
  InputState& Input() { return input_; }
  bool Focused() const { return focused_; }
  uint32_t Iterations() const { return iterations_; }
  // The drawing size, taken once from the back buffer.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // The display of the running frame for a drawing function; outside a frame
  // step there is none, and "<FUNCTION>: SCREEN IS NOT SET!" is reported.
  Display* FrameDisplay(const char* function);
  // The display of the running frame, or null outside one (no message).
  Display* CurrentDisplay() const { return currentDisplay_; }
  // Where the render state lives: the frame's display, between frames too
  // the shell's.
  Display* StateDisplay() const { return currentDisplay_ ? currentDisplay_ : inputs_.display; }

  // Makes `display` the running frame's display while it lives, as Step does.
  class FrameScope {
   public:
    FrameScope(ScriptHost& host, Display* display) : host_(host) { host_.currentDisplay_ = display; }
    ~FrameScope() { host_.currentDisplay_ = nullptr; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

   private:
    ScriptHost& host_;
  };

 private:
  struct EventRoute;
  static const EventRoute kEventRoutes[];

  // The state's libraries and functions, set up inside a protected call.
  static int SetUpState(lua_State* L);
  void FindCallbacks();
  void RunFrame(Display& frameDisplay);
  void CallEvent(callback::Id id, int argc, const int32_t* args);
  void ReportCallbackError(callback::Id id);
  void NoteScriptError(const std::string& error);
  void CollectAfterMemoryError();

  const HostInputs inputs_;

  // The interpreter; every block it allocates counts against `memory_`.
  MemoryBudget memory_;
  lua_State* L_ = nullptr;
  std::unique_ptr<Watchdog> watchdog_;
  ErrorTrace trace_;  // of the latest failed protected call
  int registeredCount_ = 0;
  // Made before the functions are registered; released, and after the
  // interpreter is closed freed, by the destructor.
  BindingState bindingState_{nullptr, nullptr};

  // The main script and the callbacks.
  bool mainLoaded_ = false;
  bool mainRan_ = false;
  bool mainFailed_ = false;
  // Which callbacks were functions right after the main script's first run.
  std::array<bool, callback::kCount> hasCallback_{};
  bool memoryError_ = false;
  bool collectAfterStep_ = false;

  // What scripts read.
  int32_t width_ = 0;
  int32_t height_ = 0;
  Display* currentDisplay_ = nullptr;  // present only while a frame runs
  InputState input_;
  bool focused_ = true;
  bool quitRequested_ = false;
  uint32_t iterations_ = 0;
};

// Opens the libraries every game's state has and registers `functions`, each
// a closure over `upvalue`: for the game's state, and for a scratch state
// that shows which native functions a state can hold.
void SetUpLibraries(lua_State* L, const ScriptBindings& bindings, void* upvalue);

}  // namespace zub
