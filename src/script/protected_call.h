#pragma once
// Protected calls that keep the Lua stack of an error: each is given a
// message handler that records a traceback, built with lua_getstack and
// lua_getinfo, where the error was raised (the debug library is never
// opened). The error value itself passes through unchanged, so logged texts
// stay as the interpreter made them.
#include <string>
#include <vector>

#include "script/lua_api.h"

namespace zub {

// Where the handler leaves the traceback of the latest failed call.
struct ErrorTrace {
  std::vector<std::string> lines;
  bool fresh = false;  // set by the handler, cleared by Take
  // The global the player called, which names the outermost function
  // (Lua cannot name a function called from C).
  const char* entry = nullptr;
  std::vector<std::string> Take() {
    fresh = false;
    return std::move(lines);
  }
};

// The stack from `level` on, outermost last, one line a frame, as
// "[string "MAIN.ZUB"]:4: in function 'name'". The player's own C frames
// below the script's are left out; `entry` names the outermost function.
std::vector<std::string> StackTraceback(lua_State* L, int level, const char* entry = nullptr);

// lua_pcall with the traceback handler, for a function and its `nargs`
// arguments on the stack; on failure the error value is left on top.
int TracedPcall(lua_State* L, int nargs, int nresults, ErrorTrace& trace);

// lua_cpcall with the traceback handler: runs `body` with `ud` as its one
// light userdata argument; on failure the error value is left on top.
int TracedCpcall(lua_State* L, lua_CFunction body, void* ud, ErrorTrace& trace);

}  // namespace zub
