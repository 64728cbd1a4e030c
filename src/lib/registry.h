#pragma once
// The script functions in registration order and the state they keep, as
// the app hands them to the script host.
#include <span>

#include "script/script_host.h"

namespace zub {

std::span<const ScriptFunction> Registry();
ScriptBindings Bindings();

}  // namespace zub
