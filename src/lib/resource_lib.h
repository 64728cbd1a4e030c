#pragma once
// Script functions of the resource text.
#include "script/lua_api.h"

namespace zub::script_fn {

int openres(lua_State* L);
int getres(lua_State* L);
int getresline(lua_State* L);
int closeres(lua_State* L);
int openresext(lua_State* L);

}  // namespace zub::script_fn
