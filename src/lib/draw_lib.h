#pragma once
// Script functions of the primitives and the shared render state.
#include "script/lua_api.h"

namespace zub::script_fn {

int clear(lua_State* L);
int rect(lua_State* L);
int fillrect(lua_State* L);
int circle(lua_State* L);
int fillcircle(lua_State* L);
int line(lua_State* L);
int point(lua_State* L);
int poly(lua_State* L);
int fillpoly(lua_State* L);
int blending(lua_State* L);
int clipping(lua_State* L);
int getcolor(lua_State* L);

}  // namespace zub::script_fn
