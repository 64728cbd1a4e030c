#pragma once
// math.random and math.randomseed on a generator of the game's own, in
// place of the C library's process-wide rand() and srand(): two games in one
// process draw apart, and every build draws glibc's numbers.
#include "base/glibc_random.h"
#include "script/lua_api.h"

namespace zub {

// Replaces the two functions of the math table (opened already) with the
// interpreter's own, drawing from `random`, which must outlive the state.
void DrawFromGenerator(lua_State* L, GlibcRandom& random);

}  // namespace zub
