#pragma once
// math.random and math.randomseed on the game's own generator, in place of
// the interpreter's, which draw from the C library's process-wide rand():
// two games in one process draw apart, and every build draws glibc's
// numbers. Word for word the interpreter's functions otherwise.
#include <span>

#include "script/script_function.h"

namespace zub {

// The math table's functions the bindings give (ScriptBindings::math).
std::span<const ScriptFunction> MathFunctions();

}  // namespace zub
