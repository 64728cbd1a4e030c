// math.random and math.randomseed draw from the game's own generator, and
// give what the interpreter's own functions give on glibc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/host_fixture.h"

namespace zub::testing {
namespace {

class ScriptRandom : public HostFixture {};

// What math.random(l, u) gave on glibc's rand().
double FromRand(int low, int high) {
  const double r = static_cast<double>(std::rand() % RAND_MAX) / RAND_MAX;
  return std::floor(r * (high - low + 1)) + low;
}

TEST_F(ScriptRandom, TheNumbersAreGlibcsWithAndWithoutASeed) {
  std::srand(1);  // as a process starts
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Number("math.random(-5, 1000)"), FromRand(-5, 1000)) << i;
  Run("math.randomseed(2024)");
  std::srand(2024);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Number("math.random(7)"), FromRand(1, 7)) << i;
  Run("math.randomseed(0)");
  std::srand(0);
  const double r = static_cast<double>(std::rand() % RAND_MAX) / RAND_MAX;
  EXPECT_EQ(Number("math.random()"), r);
}

// The interpreter's own math library in a bare state: what a call raises.
std::string OwnError(const std::string& call) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const std::string chunk = "return select(2, pcall(function() return " + call + " end))";
  std::string error = "(no error)";
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") == 0 && lua_pcall(L, 0, 1, 0) == 0 &&
      lua_isstring(L, -1))
    error = lua_tostring(L, -1);
  lua_close(L);
  return error;
}

TEST_F(ScriptRandom, BadArgumentsSayWhatTheInterpretersFunctionsSay) {
  for (const char* call : {"math.random(0)", "math.random(5, 4)", "math.random(1, 2, 3)", "math.random('x')",
                           "math.randomseed()", "math.randomseed('y')"}) {
    const std::string error = OwnError(call);
    EXPECT_NE(error, "(no error)") << call;
    EXPECT_EQ(Eval(std::string("select(2, pcall(function() return ") + call + " end))"), error) << call;
  }
}

}  // namespace
}  // namespace zub::testing
