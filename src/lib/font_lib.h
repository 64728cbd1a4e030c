#pragma once
// Script functions of the bitmap fonts.
#include "script/lua_api.h"

namespace zub::script_fn {

int loadgfxfont(lua_State* L);
int drawgfxtext(lua_State* L);
int destroygfxfont(lua_State* L);
int gfxtextwidth(lua_State* L);

}  // namespace zub::script_fn
