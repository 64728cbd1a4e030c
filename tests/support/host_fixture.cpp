/*
 * Builds a ScriptHost around the fixture's own display, sound, keys and virtual clock, and runs
 * Lua text in it. Run, RunOutsideFrame, Eval and Number all go through Execute; the last two fetch
 * their value through a global, since Execute discards a chunk's results.
 */
#include "support/host_fixture.h"

#include "base/log.h"
#include "lib/registry.h"
#include "script/lua_args.h"

namespace zub::testing {

void HostFixture::SetUp() {
  SetLogSink({[this](const std::string& text) { log.push_back("SYS " + EscapeLogText(text)); },
              [this](int level, const std::string& text) {
                log.push_back("HOST " + std::to_string(level) + " " + EscapeLogText(text));
              }});
  game = std::make_unique<GameContext>(gameDirectory.empty() ? dir.Path() : gameDirectory);
  display = Display::Create(240, 320, 0);
  // The host is given pointers to fixture members, so these have to stay in place until TearDown
  // destroys it.
  HostInputs inputs;
  inputs.transparentColor = transparentColor;
  inputs.display = display.get();
  inputs.sound = &sound;
  inputs.keys = &keys;
  inputs.ignoredIncludes = &ignoredIncludes;
  inputs.bindings = Bindings();
  inputs.clock = &clock;
  inputs.measuredRate = [] { return uint16_t{0}; };
  inputs.memoryLimit = memoryLimit;
  inputs.game = game.get();
  host = std::make_unique<ScriptHost>(inputs);
  ASSERT_TRUE(host->Ready());
}

void HostFixture::TearDown() {
  // The host goes first, while the log sink and the objects it points to still exist.
  host.reset();
  SetLogSink({});
}

void HostFixture::Execute(const std::string& lua, bool inFrame) {
  lua_State* L = host->Lua();
  ASSERT_EQ(luaL_loadbuffer(L, lua.data(), lua.size(), "=test"), 0) << ErrorText(L);
  // A null display stands for running outside a frame. The scope ends with this function, on
  // failure too.
  ScriptHost::FrameScope frame(*host, inFrame ? display.get() : nullptr);
  const int status = lua_pcall(L, 0, 0, 0);
  ASSERT_EQ(status, 0) << ErrorText(L);
}

void HostFixture::Run(const std::string& lua) { Execute(lua, true); }
void HostFixture::RunOutsideFrame(const std::string& lua) { Execute(lua, false); }

std::string HostFixture::Eval(const std::string& expression) {
  Run("__result = tostring(" + expression + ")");
  lua_getglobal(host->Lua(), "__result");
  // The text is copied before the pop, after which Lua may free it.
  std::string value = lua_tostring(host->Lua(), -1) ? lua_tostring(host->Lua(), -1) : "";
  lua_pop(host->Lua(), 1);
  return value;
}

double HostFixture::Number(const std::string& expression) {
  Run("__number = " + expression);
  lua_getglobal(host->Lua(), "__number");
  // lua_tonumber gives 0 for nil or other values that are not numeric, and converts a string such
  // as "12".
  const double value = lua_tonumber(host->Lua(), -1);
  lua_pop(host->Lua(), 1);
  return value;
}

bool HostFixture::Logged(const std::string& line) const {
  for (const std::string& l : log)
    if (l == line) return true;
  return false;
}

}  // namespace zub::testing
