#include "script/script_host.h"

#include "base/log.h"
#include "graphics/image_table.h"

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
  if (display) {
    width = display->BackBuffer().Width();
    height = display->BackBuffer().Height();
    display->SetBlending(graphics.blending);
  }

  L = luaL_newstate();
  if (!L) return;
  OpenLibraries();
  RegisterFunctions(inputs.functions);
  watchdog = std::make_unique<Watchdog>(L, inputs.watchdog);
}

std::vector<std::string> ScriptHost::TakeTraceback() {
  if (trace.fresh) return trace.Take();
  if (!L) return {};
  return StackTraceback(L, 0, trace.entry);
}

void ScriptHost::OpenLibraries() {
  OpenLibrary(L, luaopen_base, "");
  OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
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
