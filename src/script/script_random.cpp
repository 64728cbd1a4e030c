/*
 * Two C closures replace random and randomseed in the math table, each carrying the generator's
 * address as its one upvalue. Both reach it through Generator, so a seed set by one decides what
 * the other draws next, and Lua states given different generators do not disturb each other.
 */
#include "script/script_random.h"

#include <cmath>

namespace zub {
namespace {

// glibc's RAND_MAX, whose numbers GlibcRandom gives.
constexpr lua_Number kRandMax = 2147483647.0;

GlibcRandom& Generator(lua_State* L) { return *static_cast<GlibcRandom*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The interpreter's math.random, word for word but for the generator.
int Random(lua_State* L) {
  // The % avoids r == 1.
  const lua_Number r = static_cast<lua_Number>(Generator(L).Next() % 2147483647) / kRandMax;
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      const int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      // With r in [0, 1), floor(r * u) runs from 0 to u - 1, hence the + 1: u = 6 and r = 0.5 give
      // 4.
      lua_pushnumber(L, std::floor(r * u) + 1);
      break;
    }
    case 2: {
      const int l = luaL_checkint(L, 1);
      const int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      lua_pushnumber(L, std::floor(r * (u - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int RandomSeed(lua_State* L) {
  Generator(L).Seed(static_cast<uint32_t>(luaL_checkint(L, 1)));
  return 0;
}

}  // namespace

void DrawFromGenerator(lua_State* L, GlibcRandom& random) {
  lua_getglobal(L, LUA_MATHLIBNAME);
  lua_pushlightuserdata(L, &random);
  lua_pushcclosure(L, Random, 1);
  lua_setfield(L, -2, "random");
  lua_pushlightuserdata(L, &random);
  lua_pushcclosure(L, RandomSeed, 1);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
}

}  // namespace zub
