#pragma once
// Script functions of the system queries.
#include "script/lua_api.h"

namespace zub::script_fn {

int quit(lua_State* L);

}  // namespace zub::script_fn
