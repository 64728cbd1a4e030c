#pragma once
// The luacheck standard of a zub game: the globals its scripts find (the Lua
// 5.1 library as the player opens it, LuaSocket's socket and mime, the
// player's functions) and the callbacks they may define, all but the Lua
// library's names made from the one list of script functions and callbacks.
#include <span>
#include <string>
#include <string_view>

namespace zub {

// A global of the Lua library the player opens: a function or value, or a
// table with the fields it holds (a table whose fields are not listed takes
// any field).
struct LuaLibraryGlobal {
  std::string_view name;
  std::span<const std::string_view> fields = {};
  bool table = false;
  bool writable = false;  // a script may set its fields (_G)
};

// The base library (with coroutine), package, math, string and table of
// Lua 5.1, as luaL_openlibs would open them less io, os and debug; and
// socket and mime, whose fields are LuaSocket's.
std::span<const LuaLibraryGlobal> LuaLibraryGlobals();

// The text of a .luacheckrc that checks a game's scripts with this standard
// (`std = "zub"`), globals defined in one script known in the others. With
// `folder`, `luacheck .` checks every .zub file of the folder; without, only
// the files it is given count, whatever their names.
std::string LuacheckConfig(bool folder);

}  // namespace zub
