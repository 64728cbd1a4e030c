#pragma once
// A function that scripts call by a global name. The host registers each as
// a C closure whose one upvalue is the host itself (see HostOf).
#include "script/lua_api.h"

namespace zub {

struct ScriptFunction {
  const char* name;
  lua_CFunction function;
};

}  // namespace zub
