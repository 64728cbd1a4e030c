#pragma once
// Script functions of the built-in font and the console.
#include "script/lua_api.h"

namespace zub::script_fn {

int print(lua_State* L);
int addconsole(lua_State* L);

}  // namespace zub::script_fn
