// The script host on its own: libraries, registry, callbacks and teardown.
#include <gtest/gtest.h>

#include "lib/registry.h"
#include "platform/files.h"
#include "script/lua_args.h"
#include "support/host_fixture.h"

namespace zub {
namespace {

using testing::HostFixture;
using testing::Member;

// Scripts reach the host here as a main.zub packed into an archive, and their results are read
// back as globals. LoadMain runs only the script's top level; its callbacks wait for Step and the
// events a test sends.
class ScriptHostTest : public HostFixture {
 protected:
  void LoadMain(const std::string& script) {
    dir.WriteArchive({Member("main.zub", script)});
    host->LoadMainScript();
  }
  // Strings and numbers come back as text, so frames = 2 reads "2"; an unset name gives "nil", and
  // so does a value of another type.
  std::string Global(const char* name) {
    lua_getglobal(host->Lua(), name);
    const char* text = lua_tostring(host->Lua(), -1);
    // Copied before the pop, because Lua may collect the string once it is off the stack.
    std::string value = text ? text : "nil";
    lua_pop(host->Lua(), 1);
    return value;
  }
};

TEST_F(ScriptHostTest, OpensTheLibrariesScriptsMayUse) {
  for (const char* present : {"coroutine", "math", "string", "table", "package", "require", "socket", "mime"})
    EXPECT_EQ(Eval(std::string("type(") + present + ") ~= 'nil'"), "true") << present;
  for (const char* absent : {"io", "os"}) EXPECT_EQ(Eval(std::string("type(") + absent + ")"), "nil") << absent;
  EXPECT_EQ(Eval("socket._VERSION"), "LuaSocket 3.0.0");
  EXPECT_EQ(Eval("type(debug)"), "function") << "debug is the system's function, not the library";
  EXPECT_EQ(Eval("debug(1, 2)"), "true");
}

TEST_F(ScriptHostTest, RegistersEveryFunctionOfTheRegistry) {
  EXPECT_EQ(host->RegisteredCount(), static_cast<int>(Registry().size()));
  EXPECT_TRUE(Logged("SYS * REGISTERED " + std::to_string(Registry().size()) + " FUNCTIONS"));
  for (const ScriptFunction& f : Registry()) EXPECT_EQ(Eval(std::string("type(") + f.name + ")"), "function") << f.name;
}

TEST_F(ScriptHostTest, CallbacksAreFoundOnceAfterTheFirstRun) {
  // The expected "mMd34q" traces the rule. The first step adds m and puts a new function in
  // onmainloop; the second adds M, so the function is fetched by name at each call. Which
  // callbacks exist is settled earlier: the onbuttondown defined during the first step stays
  // unknown, and no "late" appears.
  LoadMain(R"(
    calls = ''
    function onmainloop()
      calls = calls .. 'm'
      onmainloop = function() calls = calls .. 'M' end
      function onbuttondown() calls = calls .. 'late' end
    end
    function onstylusdown(x, y) calls = calls .. 'd' .. x .. y end
    function onquit() calls = calls .. 'q' end
  )");
  ASSERT_TRUE(host->MainLoaded());
  // The missing "d12" in the final string shows that this event never reached onstylusdown,
  // although its position was stored.
  Pen(ShellEvent::kPenDown, 1, 2);  // before the first run: state only
  EXPECT_EQ(host->Input().penX, 1);
  host->Step(*display);
  host->Step(*display);
  Key(ShellEvent::kKeyDown, 5);  // defined after the first run: never called
  Pen(ShellEvent::kPenDown, 3, 4);
  host->CallOnQuit();
  EXPECT_EQ(Global("calls"), "mMd34q");
  EXPECT_EQ(host->Iterations(), 2u);
}

TEST_F(ScriptHostTest, PenUpCallsTheScriptBeforeClearingThePoint) {
  LoadMain("function onmainloop() end function onstylusup(x, y) seen = x .. ',' .. y end");
  host->Step(*display);
  Pen(ShellEvent::kPenDown, 7, 8);
  host->Step(*display);
  // The press starts the count at 1 and the step that follows adds 1, giving 2.
  EXPECT_EQ(host->Input().penFrames, 2u);
  Pen(ShellEvent::kPenUp, 9, 10);
  // The script gets the point of the release, 9 and 10, not the point of the press. The host may
  // reset its own copy to -1 only after that call.
  EXPECT_EQ(Global("seen"), "9,10");
  EXPECT_EQ(host->Input().penX, -1);
  EXPECT_EQ(host->Input().penY, -1);
  EXPECT_EQ(host->Input().penFrames, 0u);
}

TEST_F(ScriptHostTest, CountersAdvanceAtTheEndOfEachStepAndWrap) {
  LoadMain("function onmainloop() end");
  Key(ShellEvent::kKeyDown, 40);
  Key(ShellEvent::kKeyDown, 255);  // no counter for codes of 255 and above
  host->Step(*display);
  EXPECT_EQ(host->Input().keyFrames[40], 2);
  // Set by hand to the largest 16-bit value, so that one step is enough to reach the wrap.
  host->Input().keyFrames[40] = 65535;
  host->Step(*display);
  EXPECT_EQ(host->Input().keyFrames[40], 0) << "the 16-bit counter wraps to 0 and stays there";
  // A step leaves a counter of 0 alone, which is why the wrapped key does not start counting again
  // at 1.
  host->Step(*display);
  EXPECT_EQ(host->Input().keyFrames[40], 0);
}

TEST_F(ScriptHostTest, RemovedCallbackIsReportedAtEachEvent) {
  LoadMain("function onmainloop() end function onbuttonup() onbuttonup = nil end");
  host->Step(*display);
  Key(ShellEvent::kKeyUp, 1);
  // The first release runs the function, which removes itself without an error. The second finds
  // nothing under the name, but the host still counts the callback as present, so it tries the
  // call and logs the failure.
  EXPECT_FALSE(Logged("SYS BUTTONUP ERROR attempt to call a nil value"));
  Key(ShellEvent::kKeyUp, 1);
  EXPECT_TRUE(Logged("SYS BUTTONUP ERROR attempt to call a nil value"));
}

TEST_F(ScriptHostTest, OnquitErrorsAreIgnored) {
  LoadMain("function onmainloop() end function onquit() error('late') end");
  host->Step(*display);
  // Loading and stepping may have logged lines of their own; with the log emptied first, any line
  // left afterwards comes from onquit.
  ClearLog();
  host->CallOnQuit();
  EXPECT_TRUE(log.empty());
}

TEST_F(ScriptHostTest, FocusFollowsEventsEvenBeforeTheFirstRun) {
  LoadMain("function onmainloop() end function onlostfocus() lost = true end");
  // No Step comes before these events, so the focus flag has to follow the event itself.
  Focus(ShellEvent::kDeactivate);
  EXPECT_FALSE(host->Focused());
  EXPECT_EQ(Global("lost"), "nil");
  Focus(ShellEvent::kActivate);
  EXPECT_TRUE(host->Focused());
}

// A globals table whose __index raises (a "declared globals only" guard)
// must not end the process when a callback is looked up.
TEST_F(ScriptHostTest, CallbackLookupsThatRaiseAreScriptErrors) {
  // Level 0 keeps Lua from putting a script position before the message, so the log can be matched
  // as "undeclared onstylusdown". The guard fires only for names that are absent from _G; the
  // callbacks defined below are found without it.
  LoadMain(R"(
    setmetatable(_G, {__index = function(_, name) error("undeclared " .. name, 0) end})
    frames = 0
    function onmainloop() frames = frames + 1 end
    function onstylusdown() onstylusdown = nil end
    function onquit() quitted = "yes" end
  )");
  host->Step(*display);
  host->Step(*display);
  // Global looks names up outside a protected call, where the guard's error would have nothing to
  // catch it. In this test it may be used only for names the script has already set.
  EXPECT_EQ(Global("frames"), "2");
  EXPECT_FALSE(host->HasCallback(callback::onbuttondown)) << "a lookup that raises finds no function";
  Key(ShellEvent::kKeyDown, 5);
  Pen(ShellEvent::kPenDown, 1, 2);  // removes itself
  // The name is now absent, so the lookup itself raises, and the log carries the guard's text
  // instead of "attempt to call a nil value".
  Pen(ShellEvent::kPenDown, 1, 2);
  EXPECT_TRUE(Logged("SYS STYLUSDOWN ERROR undeclared onstylusdown"));
  // The metatable has no __newindex, so this assignment removes the global without raising; only
  // the next read of it does.
  lua_pushnil(host->Lua());
  lua_setglobal(host->Lua(), "onmainloop");
  host->Step(*display);
  EXPECT_TRUE(Logged("SYS ONGAMELOOP ERROR undeclared onmainloop"));
  // Two good steps and the failed one: a step whose callback raises still counts as an iteration.
  EXPECT_EQ(host->Iterations(), 3u);
  host->CallOnQuit();
  EXPECT_EQ(Global("quitted"), "yes");
}

// Each host's functions act on the host that registered them, whichever was
// made last, and go on working after the other host is gone.
TEST_F(ScriptHostTest, TwoHostsSideBySideEachKeepTheirOwnState) {
  // The two hosts differ in every value compared below: 120 pixels of screen width against 240,
  // and slot 5 holding an image 7 wide against one 4 wide. State shared between them would show as
  // the wrong number.
  std::unique_ptr<Display> otherDisplay = Display::Create(120, 160, 0);
  HostInputs inputs;
  inputs.display = otherDisplay.get();
  inputs.transparentColor = transparentColor;
  inputs.bindings = Bindings();
  auto other = std::make_unique<ScriptHost>(inputs);
  ASSERT_TRUE(other->Ready());

  // Runs a chunk on the given host with a frame open on that host's display. An empty result means
  // success; otherwise it is the error text, so a failing ASSERT_EQ prints the reason.
  auto run = [](ScriptHost& h, Display& d, const std::string& lua) {
    ScriptHost::FrameScope frame(h, &d);
    const bool ok = luaL_dostring(h.Lua(), lua.c_str()) == 0;
    return ok ? std::string() : ErrorText(h.Lua());
  };
  ASSERT_EQ(run(*host, *display, "slot = createimage(5, 4, 3); blending(100); quit()"), "");
  ASSERT_EQ(run(*other, *otherDisplay, "slot = createimage(5, 7, 2)"), "");
  EXPECT_TRUE(host->QuitRequested());
  EXPECT_FALSE(other->QuitRequested());
  EXPECT_EQ(Tables().render.blending, 100);
  // Only the first host called blending(100); the second still has the 255 it began with.
  EXPECT_EQ(TablesOf(*other).render.blending, 255);
  ASSERT_NE(Tables().images.Get(5), nullptr);
  ASSERT_NE(TablesOf(*other).images.Get(5), nullptr);
  EXPECT_EQ(Tables().images.Get(5)->Width(), 4);
  EXPECT_EQ(TablesOf(*other).images.Get(5)->Width(), 7);
  EXPECT_EQ(Eval("screenwidth() .. ' ' .. imagewidth(5)"), "240 4");
  ASSERT_EQ(run(*other, *otherDisplay, "width = screenwidth() .. ' ' .. imagewidth(5)"), "");
  lua_getglobal(other->Lua(), "width");
  EXPECT_STREQ(lua_tostring(other->Lua(), -1), "120 7");
  lua_pop(other->Lua(), 1);

  other.reset();
  EXPECT_EQ(Eval("imagewidth(5) .. ' ' .. blending()"), "4 100");
}

// Fractions are cut toward zero and values outside the range stop at its nearest end, since a
// plain C++ cast of such a double is undefined. 2147483648.5 shows the two readers apart: the
// signed one stops at INT32_MAX, the unsigned one still has room and gives 2147483648. Negative
// numbers read as 0 when unsigned, and NaN reads as 0 in both.
TEST(ArgumentReader, DefinedResultsForEveryNumber) {
  struct Case {
    double value;
    int32_t asInt;
    uint32_t asUnsigned;
  } cases[] = {
      {0.0, 0, 0},
      {2.9, 2, 2},
      {-2.9, -2, 0},
      {2147483647.0, INT32_MAX, 2147483647u},
      {2147483648.5, INT32_MAX, 2147483648u},
      {-2147483649.0, INT32_MIN, 0},
      {4294967296.0, INT32_MAX, UINT32_MAX},
      {1e300, INT32_MAX, UINT32_MAX},
      {-1e300, INT32_MIN, 0},
      {std::numeric_limits<double>::infinity(), INT32_MAX, UINT32_MAX},
      {-std::numeric_limits<double>::infinity(), INT32_MIN, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TruncateToInt32(c.value), c.asInt) << c.value;
    EXPECT_EQ(TruncateToUint32(c.value), c.asUnsigned) << c.value;
  }
}

TEST(ArgumentReader, ReadsLuaValues) {
  // The pushes below fill stack positions 1 to 5 in order, so position 9 stands for an argument
  // the caller left out.
  lua_State* L = luaL_newstate();
  lua_pushstring(L, "12.7");
  lua_pushstring(L, "abc");
  lua_pushboolean(L, 1);
  lua_newtable(L);
  lua_pushnumber(L, 3.5);
  EXPECT_EQ(ArgInt(L, 1), 12) << "numeric text reads as its number";
  EXPECT_EQ(ArgInt(L, 2), 0);
  EXPECT_EQ(ArgInt(L, 3), 0);
  EXPECT_EQ(ArgInt(L, 9), 0) << "missing";
  EXPECT_EQ(ArgText(L, 2), "abc");
  EXPECT_EQ(ArgText(L, 5), "3.5") << "numbers read as their text";
  // A boolean, a table and a missing argument give no text at all, which a caller can tell from an
  // empty string.
  EXPECT_EQ(ArgText(L, 3), std::nullopt);
  EXPECT_EQ(ArgText(L, 4), std::nullopt);
  EXPECT_EQ(ArgText(L, 9), std::nullopt);
  lua_close(L);
}

}  // namespace
}  // namespace zub
