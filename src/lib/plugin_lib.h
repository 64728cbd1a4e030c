#pragma once
// Script functions of the plug-in libraries.
#include "script/lua_api.h"

namespace zub::script_fn {

int loadlibrary(lua_State* L);
int freelibrary(lua_State* L);
int execlibrary(lua_State* L);

}  // namespace zub::script_fn
