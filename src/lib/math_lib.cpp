/*
 * Gives scripts random numbers drawn from the game's generator and a way to seed it, as a table of
 * two functions for the bindings.
 */
#include "lib/math_lib.h"

#include <cmath>

#include "lib/script_tables.h"

namespace zub {
namespace {

// glibc's RAND_MAX, whose numbers GlibcRandom gives.
constexpr int32_t kRandMax = 2147483647;

int Random(lua_State* L) {
  // The % avoids r == 1.
  const lua_Number r = static_cast<lua_Number>(GameOf(L).Random().Next() % kRandMax) / kRandMax;
  // The number is already drawn here, so a call that then fails still advances the generator.
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      const int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * u) + 1);
      break;
    }
    case 2: {
      const int l = luaL_checkint(L, 1);
      const int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      // With l = 10 and u = 20, r = 0.5 gives floor(5.5) + 10 = 15.
      lua_pushnumber(L, std::floor(r * (u - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int RandomSeed(lua_State* L) {
  // A negative seed wraps: -1 becomes 4294967295.
  GameOf(L).Random().Seed(static_cast<uint32_t>(luaL_checkint(L, 1)));
  return 0;
}

constexpr ScriptFunction kMath[] = {{"random", Random}, {"randomseed", RandomSeed}};

}  // namespace

std::span<const ScriptFunction> MathFunctions() { return kMath; }

}  // namespace zub
