#pragma once
// Script functions of the tile grids.
#include "script/lua_api.h"

namespace zub::script_fn {

int creategrid(lua_State* L);
int gridcell(lua_State* L);
int drawgrid(lua_State* L);
int gridworldx(lua_State* L);
int gridworldy(lua_State* L);
int destroygrid(lua_State* L);
int fillgrid(lua_State* L);

}  // namespace zub::script_fn
