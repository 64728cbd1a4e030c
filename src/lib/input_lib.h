#pragma once
// Script functions that poll the keys and the stylus.
#include "script/lua_api.h"

namespace zub::script_fn {

int keyleft(lua_State* L);
int keyright(lua_State* L);
int keydown(lua_State* L);
int keyup(lua_State* L);
int keyfire1(lua_State* L);
int keyfire2(lua_State* L);
int keyfire3(lua_State* L);
int numkeypress(lua_State* L);
int mousedown(lua_State* L);
int mousex(lua_State* L);
int mousey(lua_State* L);
int mousein(lua_State* L);

}  // namespace zub::script_fn
