#pragma once
// Script functions of the system queries: time, frame rate and count, date,
// memory, focus, the drawing size, and the end of the game.
#include "script/lua_api.h"

namespace zub::script_fn {

int getnumiterations(lua_State* L);
int quit(lua_State* L);
int debug(lua_State* L);
int clock(lua_State* L);
int windowfocused(lua_State* L);
int getfps(lua_State* L);
int getdate(lua_State* L);
int getmemorystatus(lua_State* L);
int screenwidth(lua_State* L);
int screenheight(lua_State* L);

}  // namespace zub::script_fn
