#pragma once
// The script functions of the list in script/script_api.inc, one binding
// each; lib/*_lib.cpp define them by group.
#include "script/lua_api.h"

namespace zub::script_fn {

#define ZUB_FUNCTION(name, ...) int name(lua_State* L);
#define ZUB_CALLBACK(...)
#include "script/script_api.inc"
#undef ZUB_CALLBACK
#undef ZUB_FUNCTION

}  // namespace zub::script_fn
