#pragma once
// The one script context: the interpreter state and every table of objects
// that scripts create and address by number, with the input and timing state
// that scripts read. Registered functions reach it through HostOf().
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_state.h"
#include "audio/sound_system.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/graphics_state.h"
#include "input/input_state.h"
#include "input/key_assignment.h"
#include "input/shell_event.h"
#include "platform/clock.h"
#include "plugins/library_table.h"
#include "script/lua_api.h"
#include "script/memory_budget.h"
#include "script/outside_world.h"
#include "script/protected_call.h"
#include "script/script_api.h"
#include "script/script_function.h"
#include "script/watchdog.h"
#include "storage/config_state.h"
#include "storage/file_table.h"
#include "storage/game_context.h"
#include "storage/resource_text.h"
#include "tiles/tiles_state.h"

namespace zub {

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
  // The functions scripts may call, registered in this order.
  std::span<const ScriptFunction> functions;
  // The interpreter's memory budget in bytes; less where the process's own
  // limits leave less (three quarters of what they leave).
  size_t memoryLimit = MemoryBudget::kDefaultLimit;
};

class ScriptHost {
 public:
  explicit ScriptHost(const HostInputs& inputs);
  ~ScriptHost();  // the teardown, in the order the tables depend on each other
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // False when the interpreter state could not be made (or its libraries
  // did not fit the memory budget).
  bool Ready() const { return L != nullptr; }

  // Main script and callbacks.
  void LoadMainScript();
  void Step(Display& display);
  void CallOnQuit();
  // A stylus, key or focus event: the input state changes and the script's
  // callback for it runs; other events change nothing.
  void Deliver(const ShellEvent& event);
  bool QuitRequested() const { return quitRequested; }
  // The main script could not be extracted, compiled or run.
  bool MainScriptFailed() const { return mainFailed; }
  bool WatchdogStopped() const { return watchdog && watchdog->Stopped(); }
  // The Lua stack of the error being reported: the traceback of the failed
  // call just made, else where the running script is now (a script
  // function reporting a fault), else nothing.
  std::vector<std::string> TakeTraceback();

  // The display of the running frame for a drawing function; outside a frame
  // step there is none, and "<FUNCTION>: SCREEN IS NOT SET!" is reported.
  Display* FrameDisplay(const char* function);

  // Interpreter; every block it allocates counts against `memory`.
  MemoryBudget memory;
  lua_State* L = nullptr;
  int registeredCount = 0;

  // Drawing size, taken once from the back buffer.
  int32_t width = 0;
  int32_t height = 0;
  Display* display = nullptr;         // the shell's display
  Display* currentDisplay = nullptr;  // present only while Step runs
  Color565 transparentColor = 0;
  SoundSystem* sound = nullptr;
  Clock* clock = nullptr;
  std::function<uint16_t()> measuredRate;
  OutsideWorld* outside = nullptr;
  GameContext* game = nullptr;
  const std::string* ignoredIncludes = nullptr;

  // Callback state.
  bool mainLoaded = false;
  bool mainRan = false;
  bool mainFailed = false;
  ErrorTrace trace;  // of the latest failed protected call
  std::unique_ptr<Watchdog> watchdog;
  // Which callbacks were functions right after the main script's first run.
  std::array<bool, callback::kCount> hasCallback{};

  // Subsystem states, in the order the teardown releases them (the
  // resource text goes just before the interpreter).
  ConfigState config;  // the script settings file
  FileTable files;
  GraphicsState graphics;  // images and the built-in font
  TilesState tiles;        // bitmap fonts and tile grids
  LibraryTable libraries;  // plug-ins
  AudioState audio;        // sounds and musics
  ResourceText resourceText;

  // Input and system state.
  InputState input;
  bool focused = true;
  bool quitRequested = false;
  uint32_t iterations = 0;

 private:
  // The state's libraries and functions, set up inside a protected call.
  struct SetUp {
    ScriptHost* host;
    std::span<const ScriptFunction> functions;
  };
  static int SetUpState(lua_State* L);
  void OpenLibraries();
  void RegisterFunctions(std::span<const ScriptFunction> functions);
  void FindCallbacks();
  void CallEvent(callback::Id id, int argc, const int32_t* args);
  void ReportCallbackError(callback::Id id);
  void NoteScriptError(const std::string& error);
  void CollectAfterMemoryError();

  bool memoryError_ = false;
  bool collectAfterStep_ = false;
};

// The host of a registered function, from the function's upvalue: each host
// registers its functions as closures over itself, so hosts side by side
// never reach each other's tables.
inline ScriptHost& HostOf(lua_State* L) {
  return *static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The game of a registered function's host.
inline GameContext& GameOf(lua_State* L) { return *HostOf(L).game; }

}  // namespace zub
