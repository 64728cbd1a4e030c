#pragma once
// The script functions, listed once in registration order; the app hands
// them to the script host.
#include <span>

#include "script/script_function.h"

namespace zub {

std::span<const ScriptFunction> Registry();

}  // namespace zub
