// The socket core in the browser, where a page has no sockets: a table like
// LuaSocket's (the same names and constants) whose every function returns
// nil and "no network in the browser", as a failed network call does.
#include <luasocket_version.h>

#include <initializer_list>

#include <lua.hpp>

namespace {

int NoNetwork(lua_State* L) {
  lua_pushnil(L);
  lua_pushliteral(L, "no network in the browser");
  return 2;
}

void SetFunctions(lua_State* L, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    lua_pushcfunction(L, NoNetwork);
    lua_setfield(L, -2, name);
  }
}

}  // namespace

extern "C" int luaopen_socket_core(lua_State* L) {
  lua_newtable(L);
  lua_pushliteral(L, LUASOCKET_VERSION);
  lua_setfield(L, -2, "_VERSION");
  // The values of the desktop build (Linux): datagram buffer, select's set
  // size, the invalid descriptor.
  lua_pushnumber(L, 8192);
  lua_setfield(L, -2, "_DATAGRAMSIZE");
  lua_pushnumber(L, 1024);
  lua_setfield(L, -2, "_SETSIZE");
  lua_pushnumber(L, -1);
  lua_setfield(L, -2, "_SOCKETINVALID");
  SetFunctions(L, {"__unload", "connect", "gettime", "newtry", "protect", "select", "skip", "sleep", "tcp",
                   "tcp4", "tcp6", "udp", "udp4", "udp6"});
  lua_newtable(L);
  SetFunctions(L, {"getaddrinfo", "gethostname", "getnameinfo", "tohostname", "toip"});
  lua_setfield(L, -2, "dns");
  return 1;
}
