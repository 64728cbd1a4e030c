/*
 * Checks include from the script name to its effects: how a name becomes an archive member and an
 * upper-case chunk name, how the ignore list is matched, and what the script and the logs then
 * show. The name helpers are called directly. One test plays a whole game through RunScript, with
 * the ignore list coming from zub.ini. The fixture tests evaluate include in a live host, and
 * those that need members write the archive first.
 */
#include "storage/include_names.h"

#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace zub {
namespace {

using testing::Member;

TEST(IncludeNames, MemberAndChunkNames) {
  struct Case {
    const char* name;
    const char* member;
    const char* chunk;
  } cases[] = {
      {"level1", "level1.zub", "LEVEL1.ZUB"},
      {"level1.zub", "level1.zub", "LEVEL1.ZUB"},
      {"LEVEL1.ZUB", "LEVEL1.ZUB.zub", "LEVEL1.ZUB.ZUB"},  // the ".zub" test is case-sensitive
      {"a.zubx", "a.zubx", "A.ZUBX"},
      {"Level1", "Level1.zub", "LEVEL1.ZUB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncludeMemberName(c.name), c.member);
    // The chunk name is built from the member name, not from what the script passed: "level1"
    // becomes "level1.zub", and that becomes "LEVEL1.ZUB".
    EXPECT_EQ(IncludeChunkName(c.member), c.chunk);
  }
  const std::string list = "||MENU.ZUB||||LEVEL1.ZUB||";
  EXPECT_TRUE(IncludeIgnored(&list, "LEVEL1.ZUB"));
  EXPECT_TRUE(IncludeIgnored(&list, "MENU.ZUB"));
  // An entry must match whole, bars included: "LEVEL1" lacks the extension and "EVEL1.ZUB" is only
  // the tail of an entry.
  EXPECT_FALSE(IncludeIgnored(&list, "LEVEL1"));
  EXPECT_FALSE(IncludeIgnored(&list, "EVEL1.ZUB"));
  EXPECT_FALSE(IncludeIgnored(nullptr, "LEVEL1.ZUB"));
}

TEST(IncludeInAGame, TheStartupIgnoreListApplies) {
  testing::TempDir dir;
  dir.Write("zub.ini", "[startup]\nignore_include_void=||DEBUG.ZUB||\n");
  // The loop's error message carries the results out: both includes return true and level.zub sets
  // lvl to 1, which joins to "truetrue1".
  const auto run = testing::RunScript(
      dir, "a = include('debug')\nb = include('level')\nfunction onmainloop() error(tostring(a) .. tostring(b) .. tostring(lvl), 0) end",
      2, {Member("debug.zub", "error('must not run')"), Member("level.zub", "lvl = 1")});
  EXPECT_TRUE(run.Logged("SYS ONGAMELOOP ERROR truetrue1")) << run.Joined();
  EXPECT_EQ(run.Count("debug.zub"), 0);
  EXPECT_TRUE(run.Logged("SYS SCRIPT level.zub LOADED!"));
}

class IncludeTest : public testing::HostFixture {};

TEST_F(IncludeTest, RunsTheMemberInTheCallersGlobalsEachTime) {
  dir.WriteArchive({Member("level1.zub", "count = (count or 0) + 1\nfunction fromlevel() return 7 end")});
  EXPECT_EQ(Eval("include('level1')"), "true");
  EXPECT_TRUE(Logged("SYS SCRIPT level1.zub LOADED!"));
  EXPECT_TRUE(Logged("HOST 2 INF||SCRIPT level1.zub LOADED!"));
  EXPECT_EQ(Eval("include('level1.zub')"), "true");
  // The count reaches 2 because the second include runs the member again instead of reusing the
  // first load, and both spellings name the same member.
  EXPECT_EQ(Number("count"), 2);
  EXPECT_EQ(Number("fromlevel()"), 7);
}

TEST_F(IncludeTest, FailuresAreLoggedAndReturnFalse) {
  dir.WriteArchive({Member("syntax.zub", "x = = 1"), Member("runtime.zub", "before = 1\nerror('boom')\nafter = 1")});
  EXPECT_EQ(Eval("include('missing')"), "false");
  EXPECT_TRUE(Logged("SYS UNABLE TO INCLUDE missing.zub"));
  EXPECT_TRUE(Logged("HOST 0 ERR||UNABLE TO INCLUDE missing.zub"));

  EXPECT_EQ(Eval("include('syntax')"), "false");
  // Only the start of the line is compared, since the rest is the wording of Lua's parser.
  bool named = false;
  for (const std::string& line : log)
    named |= line.rfind("SYS SCRIPT syntax.zub NOT LOADED! [string \"SYNTAX.ZUB\"]:1:", 0) == 0;
  EXPECT_TRUE(named);

  EXPECT_EQ(Eval("include('runtime')"), "false");
  EXPECT_TRUE(Logged("SYS SCRIPT runtime.zub NOT LOADED! [string \"RUNTIME.ZUB\"]:2: boom"));
  EXPECT_TRUE(Logged("HOST 0 ERR||SCRIPT runtime.zub NOT LOADED! [string \"RUNTIME.ZUB\"]:2: boom"));
  EXPECT_EQ(Number("before"), 1);
  EXPECT_EQ(Eval("after"), "nil");

  ClearLog();
  EXPECT_EQ(Eval("include(nil)"), "false");
  EXPECT_EQ(Eval("include({})"), "false");
  EXPECT_TRUE(Logged("SYS INCLUDE: SCRIPT NAME IS NOT TEXT"));
}

TEST_F(IncludeTest, IgnoredScriptsSucceedWithoutTouchingTheArchive) {
  ignoredIncludes = "||MENU.ZUB||||LEVEL1.ZUB||";
  // No archive at all: an include that reached it would fail.
  for (const char* name : {"level1", "level1.zub", "Level1", "menu"}) {
    ClearLog();
    EXPECT_EQ(Eval(std::string("include('") + name + "')"), "true") << name;
    EXPECT_TRUE(log.empty()) << name;
  }
  EXPECT_EQ(Eval("include('LEVEL1.ZUB')"), "false");  // member LEVEL1.ZUB.zub is not ignored
}

TEST_F(IncludeTest, CallbacksDefinedByAnIncludeInTheFirstRunAreFound) {
  dir.WriteArchive({Member("main.zub", "include('input')\nfunction onmainloop() end"),
                    Member("input.zub", "function onbuttondown(k) pressed = k end")});
  // The main script has to run before the key arrives, because its include is what defines
  // onbuttondown.
  host->LoadMainScript();
  host->Step(*display);
  Key(ShellEvent::kKeyDown, 65);
  EXPECT_EQ(Number("pressed"), 65);
}

}  // namespace
}  // namespace zub
