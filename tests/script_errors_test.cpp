// Script errors as the player reports them: tracebacks from the message
// handler of every protected call, and the watchdog that stops a stuck step.
#include <gtest/gtest.h>

#include <chrono>

#include "app/exit_status.h"
#include "base/log.h"
#include "script/protected_call.h"
#include "shell/overlay.h"
#include "support/game_runner.h"
#include "support/host_fixture.h"

namespace zub {
namespace {

using testing::GameRun;
using testing::Member;
using testing::TempDir;

class TracebackTest : public testing::HostFixture {
 protected:
  // Plays `main` beside a util.zub whose broken() raises by indexing a nil local, and returns the
  // stack recorded by the second step. The script has to include util.zub itself before it can
  // call broken().
  std::vector<std::string> StepAndTrace(const std::string& main) {
    dir.WriteArchive({Member("main.zub", main), Member("util.zub", "function broken() local t = nil return t.x end")});
    host->LoadMainScript();
    host->Step(*display);  // the main chunk
    // Whatever the main chunk left is thrown away here, so that the lines returned below come from
    // onmainloop.
    host->TakeTraceback();
    host->Step(*display);  // onmainloop
    return host->TakeTraceback();
  }
};

TEST_F(TracebackTest, TheHandlerRecordsWhereTheErrorWasRaised) {
  const auto lines = StepAndTrace(
      "include('util')\n"
      "function inner() broken() end\n"
      "function onmainloop()\n"
      "  inner()\n"
      "end\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"[string \"UTIL.ZUB\"]:1: in function 'broken'",
                                             "[string \"MAIN.ZUB\"]:2: in function 'inner'",
                                             "[string \"MAIN.ZUB\"]:4: in function 'onmainloop'"}));
  EXPECT_TRUE(Logged("HOST 0 ERR||[string \"UTIL.ZUB\"]:1: attempt to index local 't' (a nil value)"))
      << "the logged text is the interpreter's";
  EXPECT_TRUE(host->TakeTraceback().empty()) << "taken once; outside a script there is no stack";
}

TEST_F(TracebackTest, AFaultReportedByAScriptFunctionGetsTheScriptsStack) {
  dir.WriteArchive({Member("main.zub", "function onmainloop() end\nfunction onbuttondown()\n  clear()\nend")});
  host->LoadMainScript();
  host->Step(*display);
  std::vector<std::string> seen;
  // The traceback is taken inside the sink because the script is still running when the fault is
  // logged; once the key event has returned there is no script stack to read. The check for an
  // empty `seen` keeps the first stack if more errors are logged.
  SetLogSink({{}, [&](int level, const std::string&) {
                if (level == 0 && seen.empty()) seen = host->TakeTraceback();
              }});
  Key(ShellEvent::kKeyDown, 32);  // outside a frame: "CLEAR: SCREEN IS NOT SET!"
  EXPECT_EQ(seen, (std::vector<std::string>{"[C]: in function 'clear'",
                                            "[string \"MAIN.ZUB\"]:3: in function 'onbuttondown'"}));
}

TEST(TracedPcall, TheErrorValuePassesThroughUnchanged) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  ErrorTrace trace;
  ASSERT_EQ(luaL_loadstring(L, "error({code = 7})"), 0);
  // The handler has to record the stack without turning the error value into text, since a script
  // may raise a table and read its fields after catching it.
  ASSERT_NE(TracedPcall(L, 0, 0, trace), 0);
  ASSERT_TRUE(lua_istable(L, -1)) << "an error object that is no text stays what it was";
  lua_getfield(L, -1, "code");
  EXPECT_EQ(lua_tointeger(L, -1), 7);
  EXPECT_TRUE(trace.fresh);
  // luaL_loadstring uses the source text itself as the chunk's name, which is why the whole
  // statement stands in the second line.
  EXPECT_EQ(trace.Take(), (std::vector<std::string>{"[C]: in function 'error'", "[string \"error({code = 7})\"]:1: in main chunk"}));
  // The error table and the field read from it are dropped, so that the stack height checked below
  // counts the second call alone.
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadstring(L, "return 1 + 1"), 0);
  EXPECT_EQ(TracedPcall(L, 0, 1, trace), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 2);
  EXPECT_EQ(lua_gettop(L), 1) << "the handler leaves nothing behind";
  EXPECT_FALSE(trace.fresh);
  lua_close(L);
}

AppOptions Watched(uint32_t limitMs) {
  AppOptions options;
  options.stepLimitMs = limitMs;
  return options;
}

GameRun RunWatched(const TempDir& dir, const std::string& main, uint32_t frames, uint32_t limitMs,
                   const std::vector<PackMember>& extra = {}) {
  std::vector<PackMember> members{Member("main.zub", main)};
  members.insert(members.end(), extra.begin(), extra.end());
  dir.WriteArchive(members);
  HeadlessShell::Options options;
  options.frames = frames;
  return testing::RunGame(dir.Path(), std::move(options), Watched(limitMs));
}

TEST(Watchdog, StopsEveryKindOfStuckStep) {
  struct Case {
    const char* what;
    std::string main;
    // Empty for the pcall case: the loop's own pcall catches the error, so the test expects no
    // particular log line.
    std::string logged;
    std::string at;
  } cases[] = {
      {"onmainloop", "function onmainloop()\n  local i = 0\n  while true do i = i + 1 end\nend",
       "SYS ONGAMELOOP ERROR [string \"MAIN.ZUB\"]:3: stopped: the script ran longer than 200 ms", "main.zub:3"},
      {"the main chunk", "function onmainloop() end\nwhile true do end",
       "SYS MAIN SCRIPT NOT EXECUTED! [string \"MAIN.ZUB\"]:2: stopped: the script ran longer than 200 ms", "main.zub:2"},
      {"an included chunk", "include('stuck')\nfunction onmainloop() end",
       "SYS SCRIPT stuck.zub NOT LOADED! [string \"STUCK.ZUB\"]:1: stopped: the script ran longer than 200 ms",
       "stuck.zub:1"},
      {"a loop that catches the stop with pcall",
       "function onmainloop()\n  while true do\n    pcall(function() while true do end end)\n  end\nend", "", "main.zub:3"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    const GameRun run = RunWatched(dir, c.main, 50, 200, {Member("stuck.zub", "while true do end")});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, kExitWatchdog) << c.what << "\n" << run.Joined();
    EXPECT_EQ(run.stoppedAt, c.at) << c.what;
    if (!c.logged.empty()) {
      EXPECT_TRUE(run.Logged(c.logged)) << c.what << "\n" << run.Joined();
    }
    EXPECT_LT(run.framesShown, 3u) << c.what << ": the run ends at the stop";
    EXPECT_LT(took, std::chrono::seconds(5)) << c.what;
  }
}

TEST(Watchdog, AStoppedGameRunsNoMoreOfItsCode) {
  TempDir dir;
  // onquit would write a config file if it ran after the stop, so the missing file shows that it
  // did not.
  const GameRun run = RunWatched(dir,
                                 "function onquit() openconfig('quit') writeconfignumber('s', 'k', 1) closeconfig() end\n"
                                 "function onmainloop() while true do end end",
                                 50, 100);
  EXPECT_EQ(run.status, kExitWatchdog);
  EXPECT_FALSE(dir.Exists("quit.ini")) << run.Joined();
  EXPECT_FALSE(dir.Exists("quit"));
}

// A folder being worked on keeps its window: the frames go on with the last
// picture, the panel says where it stopped, and the run ends with status 4.
TEST(Watchdog, AStopThatKeepsTheWindowShowsWhereAndEndsWithFour) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "n = 0\nfunction onmainloop()\n  n = n + 1\n  if n == 3 then while true do end end\nend")});
  HeadlessShell::Options options;
  options.frames = 10;
  Overlay overlay;
  AppOptions app = Watched(200);
  app.keepWindowWhenStopped = true;
  app.overlay = &overlay;
  const GameRun run = testing::RunGame(dir.Path(), std::move(options), std::move(app));
  // The count reaches the full ten although the script hung in its third call; without
  // keepWindowWhenStopped the stop ends the run.
  EXPECT_EQ(run.framesShown, 10u) << "the window stayed";
  EXPECT_EQ(run.status, kExitWatchdog);
  EXPECT_EQ(run.stoppedAt, "main.zub:4");
  EXPECT_NE(overlay.ErrorText().find("the game was stopped at main.zub:4: fix it and press F5"), std::string::npos)
      << overlay.ErrorText();
}

TEST(Watchdog, AWellBehavedGameNeverNoticesIt) {
  // The loop adds i % 7 for 1 to 200000: 28571 full rounds of 21 make 599991, and the last three
  // numbers add 1 + 2 + 3, giving 599997. The 0 passed to error keeps the script position out of
  // the message.
  const std::string main =
      "n = 0\n"
      "function onmainloop()\n"
      "  local s = 0\n"
      "  for i = 1, 200000 do s = s + i % 7 end\n"
      "  n = n + 1\n"
      "  clear(n % 256, s % 256, 0)\n"
      "  if n == 20 then error('sum ' .. s, 0) end\n"
      "end\n";
  TempDir watched, unwatched;
  // The first run has a limit far above what a frame needs and the second, with 0, has no
  // watchdog, so a difference in log or picture would come from the watching itself.
  const GameRun a = RunWatched(watched, main, 25, 10000);
  const GameRun b = RunWatched(unwatched, main, 25, 0);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.status, kExitFinished);
  ASSERT_TRUE(a.lastFrame && b.lastFrame);
  EXPECT_TRUE(std::equal(a.lastFrame->Pixels(), a.lastFrame->Pixels() + 240 * 320, b.lastFrame->Pixels()));
  EXPECT_TRUE(a.Logged("SYS ONGAMELOOP ERROR sum 599997"));
}

TEST(ExitStatus, BrokenMainScriptsAreNoPlayableGame) {
  // A main script that does not compile or fails in its first run counts as no game. Once the
  // chunk has run through, errors in onmainloop leave the status at finished.
  const std::pair<std::string, int> cases[] = {
      {"function onmainloop(", kExitNoGame},
      {"error('first run')", kExitNoGame},
      {"x = 1", kExitFinished},  // no onmainloop: reported, but the script ran
      {"function onmainloop() error('every frame') end", kExitFinished},
  };
  for (const auto& [main, status] : cases) {
    TempDir dir;
    EXPECT_EQ(RunWatched(dir, main, 5, 0).status, status) << main;
  }
}

}  // namespace
}  // namespace zub
