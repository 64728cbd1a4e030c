#include "script/script_host.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "graphics/image_table.h"
#include "platform/system_info.h"

#include "script/lua_args.h"
#include "script/script_random.h"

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

}  // namespace

ScriptHost::ScriptHost(const HostInputs& inputs) {
  focused = true;
  transparentColor = inputs.transparentColor;
  display = inputs.display;
  sound = inputs.sound;
  input.keys = inputs.keys;
  ignoredIncludes = inputs.ignoredIncludes;
  clock = inputs.clock;
  measuredRate = inputs.measuredRate;
  outside = inputs.outside;
  game = inputs.game;
  if (display) {
    width = display->BackBuffer().Width();
    height = display->BackBuffer().Height();
    display->SetBlending(graphics.blending);
  }

  // Within what the process may still allocate, with a quarter of it kept
  // for everything else: a runaway script meets its budget, not the
  // system's limit, so the player itself can go on (and log).
  const std::optional<size_t> allocatable = AllocatableUnderLimits();
  memory.SetLimit(allocatable ? std::min(inputs.memoryLimit, *allocatable / 4 * 3) : inputs.memoryLimit);
  L = lua_newstate(&MemoryBudget::Allocate, &memory);
  if (!L) return;
  lua_atpanic(L, &Panic);
  // Protected: with a small budget even the libraries may not fit.
  SetUp setUp{this, inputs.functions};
  if (lua_cpcall(L, &ScriptHost::SetUpState, &setUp) != 0) {
    Reported("SCRIPT STATE NOT CREATED: %s", ErrorText(L).c_str());
    lua_close(L);
    L = nullptr;
    return;
  }
  watchdog = std::make_unique<Watchdog>(L, inputs.watchdog);
}

int ScriptHost::SetUpState(lua_State* L) {
  const auto* setUp = static_cast<const SetUp*>(lua_touserdata(L, 1));
  setUp->host->OpenLibraries();
  setUp->host->RegisterFunctions(setUp->functions);
  return 0;
}

std::vector<std::string> ScriptHost::TakeTraceback() {
  if (trace.fresh) return trace.Take();
  if (!L) return {};
  return StackTraceback(L, 0, trace.entry);
}

void ScriptHost::OpenLibraries() {
  OpenLibrary(L, luaopen_base, "");
  OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
  if (game) DrawFromGenerator(L, game->Random());
  OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
  OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
  OpenAsGlobal(L, luaopen_socket_core, "socket");
  OpenAsGlobal(L, luaopen_mime_core, "mime");
  OpenLibrary(L, luaopen_package, LUA_LOADLIBNAME);
}

void ScriptHost::RegisterFunctions(std::span<const ScriptFunction> functions) {
  registeredCount = 0;
  for (const ScriptFunction& entry : functions) {
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, entry.function, 1);
    lua_setglobal(L, entry.name);
    ++registeredCount;
  }
  SystemLog("* REGISTERED %d FUNCTIONS", registeredCount);
  SystemLog("* GAMEGRID FUNCTIONS ENABLED");
  SystemLog("* AUDIO FUNCTIONS ENABLED");
  SystemLog("* TTF FONTS FUNCTIONS DISABLED");
}

Display* ScriptHost::FrameDisplay(const char* function) {
  if (!currentDisplay) Reported("%s: SCREEN IS NOT SET!", function);
  return currentDisplay;
}

ScriptHost::~ScriptHost() {
  // Teardown order: settings document, files, built-in font, grids, bitmap
  // fonts, images, plug-in libraries, audio (every channel stopped first),
  // resource text, and the interpreter last.
  config.Close();
  files.CloseAll();
  graphics.font.Clear();  // the built-in font's glyphs
  tiles.grids.Clear();
  tiles.fonts.Clear();
  ReleaseAllImages(graphics, currentDisplay);
  libraries.Clear();
  audio.Clear(sound);  // every channel stopped before any sound or music is deleted
  resourceText.Drop();
  watchdog.reset();  // its monitor may touch the interpreter until then
  if (L) lua_close(L);
  L = nullptr;
}

}  // namespace zub
