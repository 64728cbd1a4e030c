#pragma once
// The interpreter and the openers of the LuaSocket cores, with C linkage.
// (The LuaSocket headers pull in private headers the package does not ship,
// so the two openers are declared here.)
#include <lua.hpp>

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}
