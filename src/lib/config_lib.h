#pragma once
// Script functions of the script settings files.
#include <optional>
#include <string>

#include "script/lua_api.h"

namespace zub {

// The name of a script settings file among the game's files: `zub.ini` (any
// letter case) is the player's own file; other names get ".zubff" unless
// `exactName`. Nothing for a name that leaves the game directory or whose
// path is too long.
std::optional<std::string> ConfigPath(const std::string& name, bool exactName, bool* startupFile);

}  // namespace zub

namespace zub::script_fn {

int openconfig(lua_State* L);
int closeconfig(lua_State* L);
int writeconfignumber(lua_State* L);
int writeconfigstring(lua_State* L);
int readconfigstring(lua_State* L);
int readconfignumber(lua_State* L);
int openconfigext(lua_State* L);

}  // namespace zub::script_fn
