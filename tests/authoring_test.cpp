// The author's workbench: the starter game of `zubpack new`, and
// `zubpack check` (luacheck with the game's standard, and the project's own
// checks of includes, loads and names).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "authoring/folder_check.h"
#include "authoring/lua_calls.h"
#include "authoring/luacheck_standard.h"
#include "script/script_api.h"
#include "support/game_runner.h"
#include "support/host_fixture.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

const std::string kPack = ZUB_PACK_PATH;
const std::string kHeadless = ZUB_HEADLESS_PATH;

// Text after the last newline is dropped, so "a\nb" gives the one line "a"; the output compared
// here ends in a newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The standard's names are what the interpreter of the player holds: every
// global but the script functions, and the fields of each library table.
class ScriptGlobals : public testing::HostFixture {};

// Both sides are reduced to one sorted text, an entry being either a plain name or
// "name=field,field". Names that start with "__" are left out, the helper itself among them, and
// _G, socket and mime are listed without their fields.
TEST_F(ScriptGlobals, TheStandardNamesWhatThePlayerOpens) {
  Run(R"(function __globals()
    local out = {}
    for k, v in pairs(_G) do
      if string.sub(k, 1, 2) ~= "__" then
        local fields = {}
        if type(v) == "table" and k ~= "_G" and k ~= "socket" and k ~= "mime" then
          for f in pairs(v) do fields[#fields + 1] = f end
          table.sort(fields)
          k = k .. "=" .. table.concat(fields, ",")
        end
        out[#out + 1] = k
      end
    end
    table.sort(out)
    return table.concat(out, " ")
  end)");
  std::vector<std::string> expected;
  for (const LuaLibraryGlobal& g : LuaLibraryGlobals()) {
    std::string entry(g.name);
    // Fields are joined in the order `LuaLibraryGlobals` lists them, while the script sorts its
    // own, so each list there has to be in sorted order. The first field gets "=", later ones ",":
    // fields a and b of t give "t=a,b".
    for (size_t i = 0; i < g.fields.size(); ++i) entry += (i ? "," : "=") + std::string(g.fields[i]);
    expected.push_back(entry);
  }
  for (const ApiFunction& f : kScriptFunctions) expected.emplace_back(f.name);
  // Sorting comes after the fields are joined on, as in the script, so the "=" weighs the same in
  // both orders.
  std::sort(expected.begin(), expected.end());
  std::string joined;
  for (const std::string& e : expected) joined += (joined.empty() ? "" : " ") + e;
  EXPECT_EQ(Eval("__globals()"), joined);
}

// The five calls expected stand among look-alikes that must not be found: comments, a long string,
// a field and a method named `include`, a function definition and a local.
TEST(LuaCalls, FindsGlobalCallsAndTheirLiteralArguments) {
  const std::string source =
      "include('a')  -- include('in a comment')\n"
      "x = loadimage(3, \"s\\104ip\") t.include('field') t:include('method')\n"
      "--[==[ include('long comment') ]==] local s = [[include('long string')]]\n"
      "function include(n) end local include = 1\n"
      "  loadimage(name) loadimage 'plain' loadimage(-2, \"x\" .. y, {1, 2})\n";
  const auto calls = FindGlobalCalls(source, {"include", "loadimage"});
  ASSERT_TRUE(calls);
  // Lines and columns count from 1 and point at the function's name. A string's value is its
  // content with escapes resolved, so "s\104ip" gives ship; a number keeps its sign; anything
  // computed, a table too, is an expression with an empty value.
  struct Expected {
    const char* function;
    int line, column;
    std::vector<std::pair<LuaArgument::Kind, std::string>> arguments;
  } expected[] = {
      {"include", 1, 1, {{LuaArgument::kString, "a"}}},
      {"loadimage", 2, 5, {{LuaArgument::kNumber, "3"}, {LuaArgument::kString, "ship"}}},
      {"loadimage", 5, 3, {{LuaArgument::kExpression, ""}}},
      {"loadimage", 5, 19, {{LuaArgument::kString, "plain"}}},
      {"loadimage", 5, 37,
       {{LuaArgument::kNumber, "-2"}, {LuaArgument::kExpression, ""}, {LuaArgument::kExpression, ""}}},
  };
  ASSERT_EQ(calls->size(), std::size(expected));
  for (size_t i = 0; i < calls->size(); ++i) {
    const LuaCall& call = (*calls)[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(call.function, expected[i].function);
    EXPECT_EQ(call.line, expected[i].line);
    EXPECT_EQ(call.column, expected[i].column);
    ASSERT_EQ(call.arguments.size(), expected[i].arguments.size());
    for (size_t a = 0; a < call.arguments.size(); ++a) {
      EXPECT_EQ(call.arguments[a].kind, expected[i].arguments[a].first);
      EXPECT_EQ(call.arguments[a].value, expected[i].arguments[a].second);
    }
  }
  // Source that breaks off inside a string or a comment gives no result at all, even though the
  // first call here was already complete.
  EXPECT_FALSE(FindGlobalCalls("include('a')\nx = 'unfinished\n", {"include"}));
  EXPECT_FALSE(FindGlobalCalls("--[[ never closed", {"include"}));
}

// Undefined names and fields become errors, an unused local stays a warning. An unused global is
// an error when its name is close to a callback's: 'onmainlop' gets the hint onmainloop, while
// 'helper' stays a warning.
TEST(LuacheckOutput, FindingsAreClassifiedWithHints) {
  // "a:b.zub" has a colon in its name, so the position cannot be found by cutting at the first
  // colon. The I/O line has no position and is still a finding; the blank line is none, which
  // leaves seven findings from eight lines.
  const auto findings = ReadLuacheckOutput(
      "main.zub:3:1: (W113) accessing undefined variable 'drawimag'\n"
      "a:b.zub:4:2: (E011) expected expression near '='\n"
      "main.zub:5:7: (W211) unused variable 't'\n"
      "main.zub:6:10: (W131) unused global variable 'onmainlop'\n"
      "main.zub:7:10: (W131) unused global variable 'helper'\n"
      "main.zub:8:7: (W143) accessing undefined field 'fromat' of global 'string'\n"
      "gone.zub: I/O error (couldn't read: No such file or directory)\n"
      "\n");
  const std::vector<std::string> expected = {
      "main.zub:3:1: error: accessing undefined variable 'drawimag' (did you mean drawimage?)",
      "a:b.zub:4:2: error: expected expression near '='",
      "main.zub:5:7: warning: unused variable 't'",
      "main.zub:6:10: error: unused global variable 'onmainlop' (did you mean onmainloop?)",
      "main.zub:7:10: warning: unused global variable 'helper'",
      "main.zub:8:7: error: accessing undefined field 'fromat' of global 'string'",
      "gone.zub: error: I/O error (couldn't read: No such file or directory)",
  };
  std::vector<std::string> got;
  for (const Finding& f : findings) got.push_back(f.Text());
  EXPECT_EQ(got, expected);
}

std::string Texts(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) text += f.Text() + "\n";
  return text;
}

TEST(FolderCheck, IncludesAndLoadsOfMissingMembersAndNamesThatDoNotPack) {
  TempDir dir;
  // DEBUG.ZUB is on the ignore list, so `include('debug')` gives no finding although the folder
  // has no such script.
  dir.Write("zub.ini", "[startup]\nignore_include_void=||DEBUG.ZUB||\n");
  dir.Write("main.zub",
            "include('util') include('debug') include('levels')\n"
            "loadimage('ship') loadimage(2, 'ship.png') loadimage('rock')\n"
            "loadsound('boom') loadsound(1, 'boom.wav') loadmusic('tune')\n"
            "openres('level.txt') openres('ship.png') openres(name)\n"
            "loadimage('a_name_that_is_far_too_long_for_it')\n");
  dir.Write("Util.zub", "");
  // The file exists but is not a picture. It is reported once as not packing, and each call that
  // needs it is then reported as if it were absent.
  dir.Write("ship.png", "not a picture at all");
  dir.Write("boom.wav", "");
  // This name and the next differ in letter case alone, so the test needs a file system that keeps
  // them apart; in an archive they would be one member.
  dir.Write("level.txt", "");
  dir.Write("LEVEL.TXT", "");
  // The name without its extension is exactly 31 bytes; ".zub" brings it to 35, over the limit.
  dir.Write("a_script_whose_name_is_too_long.zub", "");
  std::string error;
  const auto check = CheckFolder(dir.Path(), &error);
  ASSERT_TRUE(check) << error;
  // Byte order puts the capital first. A script that does not pack is listed all the same.
  EXPECT_EQ(check->scripts, (std::vector<std::string>{"Util.zub", "a_script_whose_name_is_too_long.zub", "main.zub"}));
  // Findings about the folder's files come first, then the calls in source order. `openres(name)`
  // is passed over, as its argument is no literal, and 'boom' and 'boom.wav' both find boom.wav.
  // The last call's 34 bytes plus ".img" make 38, reported as too long instead of missing.
  EXPECT_EQ(Texts(check->findings),
            "a_script_whose_name_is_too_long.zub: error: does not pack: its member name "
            "a_script_whose_name_is_too_long.zub is 35 bytes long; at most 31 fit in an archive\n"
            "level.txt: error: LEVEL.TXT and level.txt both make the member level.txt\n"
            "ship.png: error: does not pack: not a PNG picture\n"
            "main.zub:1:34: error: include(\"levels\"): the folder holds no levels.zub\n"
            "main.zub:2:1: error: loadimage(\"ship\"): the folder holds no picture ship.png, .jpg, .jpeg or .bmp "
            "(the image ship.img)\n"
            "main.zub:2:19: error: loadimage(\"ship.png\"): the folder holds no picture ship.png, .jpg, .jpeg or .bmp "
            "(the image ship.img)\n"
            "main.zub:2:44: error: loadimage(\"rock\"): the folder holds no picture rock.png, .jpg, .jpeg or .bmp "
            "(the image rock.img)\n"
            "main.zub:3:44: error: loadmusic(\"tune\"): the folder holds no tune.mod\n"
            "main.zub:4:22: error: openres(\"ship.png\"): the folder holds no ship.png\n"
            "main.zub:5:1: error: loadimage(\"a_name_that_is_far_too_long_for_it\"): the member "
            "a_name_that_is_far_too_long_for_it.img is 38 bytes long; at most 31 fit in an archive\n");
}

// The commands as an author runs them.
class Workbench : public ::testing::Test {
 protected:
  // `args` goes into the command line as it is, so callers quote the paths they put in it.
  testing::ProcessResult Pack(const std::string& args) { return RunCommand(kPack + " " + args); }
  TempDir dir;
};

TEST_F(Workbench, TheStarterGamePlaysChecksAndPacks) {
  const std::string game = dir.File("g");
  ASSERT_EQ(Pack("new " + ShellQuote(game)).code, 0);
  EXPECT_NE(Pack("new " + ShellQuote(game)).code, 0) << "an existing folder is left alone";
  const std::string main = dir.Read("g/main.zub");
  for (const ApiCallback& c : kScriptCallbacks)
    EXPECT_NE(main.find("function " + std::string(c.name) + "("), std::string::npos) << c.name;
  EXPECT_NE(main.find("-- onmainloop: called once per frame"), std::string::npos);
  EXPECT_NE(dir.Read("g/.luarc.json").find("\"workspace.library\": [\"" ZUB_ANNOTATIONS_PATH "\"]"),
            std::string::npos)
      << dir.Read("g/.luarc.json");
  EXPECT_NE(dir.Read("g/.luacheckrc").find("std = \"zub\""), std::string::npos);

  // A key press starts a round; a tap on the first star catches it.
  dir.Write("events.txt", "5 key_down 32\n7 key_up 32\n20 pen_down 118 112\n22 pen_up 118 112\n");
  // `--data-dir` keeps the saved score inside the test's folder, and `--log -` sends the log to
  // standard error, where the sound line is looked for.
  const auto run = RunCommand(kHeadless + " --strict --frames 120 --events " + ShellQuote(dir.File("events.txt")) +
                              " --data-dir " + ShellQuote(dir.File("saves")) + " --log - " + ShellQuote(game));
  EXPECT_EQ(run.code, 0) << run.Output();
  EXPECT_NE(run.err.find("SYS PLAY SOUND: 0"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read("saves/highscore.zubff").rfind("[scores]\nbest=1\n", 0), 0u) << dir.Read("saves/highscore.zubff");

  const auto clean = Pack("check " + ShellQuote(game));
  EXPECT_EQ(clean.code, 0) << clean.Output();
  EXPECT_EQ(clean.out, "1 script checked: 0 errors, 0 warnings\n");
  // luacheck run by hand in the folder reads the same standard.
  EXPECT_EQ(RunCommand("sh -c " + ShellQuote("cd " + ShellQuote(game) + " && luacheck -q .")).code, 0);

  const auto packed = Pack("pack --check " + ShellQuote(game) + " -o " + ShellQuote(dir.File("zub.dat")));
  EXPECT_EQ(packed.code, 0) << packed.Output();
  EXPECT_TRUE(dir.Exists("zub.dat"));
}

TEST_F(Workbench, MistakesAreErrorsWithFileAndLine) {
  const std::string game = dir.File("g");
  ASSERT_EQ(Pack("new " + ShellQuote(game)).code, 0);
  std::string main = dir.Read("g/main.zub");
  // The lambda returns nothing, as ASSERT_NE needs. A text that is not found ends the lambda
  // alone, not the test, and `main` stays as it was.
  auto replace = [&main](const std::string& from, const std::string& to) {
    const size_t at = main.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    main.replace(at, from.size(), to);
  };
  replace("  drawimage(star, target.x, target.y)", "  drawimag(star, target.x, target.y)");
  // The added line moves what follows down by one, so `lineOf` works out the expected positions
  // from the edited text.
  replace("star = loadimage(\"star\")", "star = loadimage(\"stars\")\ninclude(\"levels\")");
  dir.Write("g/main.zub", main);
  // Counts the newlines before the first match and adds one: a match on the first line gives 1.
  // The text must be present in `main`.
  auto lineOf = [&main](const std::string& text) {
    return std::to_string(std::count(main.begin(), main.begin() + static_cast<long>(main.find(text)), '\n') + 1);
  };
  const auto broken = Pack("check " + ShellQuote(game));
  EXPECT_EQ(broken.code, 1);
  EXPECT_EQ(Lines(broken.out),
            (std::vector<std::string>{
                "main.zub:" + lineOf("star = ") + ":8: error: loadimage(\"stars\"): the folder holds no picture "
                "stars.png, .jpg, .jpeg or .bmp (the image stars.img)",
                "main.zub:" + lineOf("include(") + ":1: error: include(\"levels\"): the folder holds no levels.zub",
                "main.zub:" + lineOf("drawimag(") + ":3: error: accessing undefined variable 'drawimag' "
                "(did you mean drawimage?)",
                "1 script checked: 3 errors, 0 warnings"}));

  const auto notPacked = Pack("pack --check " + ShellQuote(game) + " -o " + ShellQuote(dir.File("zub.dat")));
  // Errors found by `--check` stop the command before an archive is written.
  EXPECT_EQ(notPacked.code, 1);
  EXPECT_FALSE(dir.Exists("zub.dat"));

  dir.Write("g/main.zub", "x = = 1\n");
  const auto syntax = Pack("check " + ShellQuote(game));
  EXPECT_EQ(syntax.code, 1);
  EXPECT_EQ(Lines(syntax.out)[0], "main.zub:1:5: error: expected expression near '='");
}

TEST_F(Workbench, TheDemoIsClean) {
  const auto demo = Pack("check " ZUB_BINARY_DIR "/games/demo-source");
  EXPECT_EQ(demo.code, 0) << demo.Output();
  // The space in front keeps "10 errors" from matching. Warnings are allowed.
  EXPECT_NE(demo.out.find(" 0 errors"), std::string::npos) << demo.out;
}

TEST_F(Workbench, WithoutLuacheckItSaysHowToInstallIt) {
  const std::string game = dir.File("g");
  ASSERT_EQ(Pack("new " + ShellQuote(game)).code, 0);
  // `env` replaces PATH for this command alone: the test's folder holds no luacheck, and zubpack
  // itself is started by its path. Exit code 2 sets this case apart from the 1 that findings give.
  const auto run = RunCommand("env PATH=" + ShellQuote(dir.Path()) + " " + kPack + " check " + ShellQuote(game));
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, std::string("zubpack: ") + kLuacheckMissing + "\n");
}

}  // namespace
}  // namespace zub
