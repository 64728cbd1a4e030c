#pragma once
// A function that scripts call by a global name. The host registers each as
// a C closure whose one upvalue is the state its bindings keep for that host
// (see ScriptBindings), so hosts side by side never reach each other's.
#include "script/lua_api.h"

namespace zub {

struct ScriptFunction {
  const char* name;
  lua_CFunction function;
};

}  // namespace zub
