#pragma once
// The script functions, listed once in registration order.
#include <span>

#include "script/lua_api.h"

namespace zub {

struct ScriptFunction {
  const char* name;
  lua_CFunction function;
};

std::span<const ScriptFunction> Registry();

}  // namespace zub
