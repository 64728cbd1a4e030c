// zub-headless --suite: the checks under a folder, run in parallel in
// scratch copies, one line each, rebaselined, reported as JUnit XML.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "suite/suite_checks.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;
namespace fs = std::filesystem;

// A std::string rather than a bare literal, so that the tests can build shell commands from it
// with +.
const std::string kHeadless = ZUB_HEADLESS_PATH;

// A game whose picture is the colour of the last key pressed, and which
// counts its runs in a file of its own.
constexpr const char* kGame =
    "openconfig('runs') runs = readconfignumber('s', 'n', 0) + 1 writeconfignumber('s', 'n', runs) closeconfig()\n"
    "addconsole('run ' .. runs)\n"
    "shade = 0\n"
    "function onbuttondown(code) shade = code addconsole('key ' .. code) end\n"
    "function onmainloop() clear(shade, 0, 255 - shade) end\n";

// Takes only lines ended by a newline: "a\nb" gives just "a", and an empty text gives no lines at
// all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The word and name that begin each check's line ("PASS   name").
std::vector<std::string> Verdicts(const std::string& out) {
  // Only the first two words of a line are read, so names with spaces would be cut short. The
  // closing summary ("3 checks: ...") begins with a number and is left out. The printed order is
  // kept, so callers also check that checks run in parallel are reported by name and not by which
  // finished first.
  std::vector<std::string> verdicts;
  for (const std::string& line : Lines(out)) {
    std::istringstream words(line);
    std::string word, name;
    words >> word >> name;
    if (word == "PASS" || word == "FAIL" || word == "XFAIL" || word == "XPASS") verdicts.push_back(word + " " + name);
  }
  return verdicts;
}

// Each test gets its own temporary folder with the game in game/ and its checks in checks/.
// Check() writes the inputs, Run() starts the real zub-headless on them, and the tests then look
// at its exit code, its output and the files it left.
class Suite : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("game/main.zub", kGame); }

  // A check folder playing the game with these events.
  void Check(const std::string& name, const std::string& events, const std::string& settings = "") {
    // The settings are appended under [suite] as they stand, so each must be a whole line ending
    // in a newline. Twenty frames leave room for events at frame 5 to show in the last picture.
    dir.Write("checks/" + name + "/play.rec", events);
    dir.Write("checks/" + name + "/suite.ini", "[suite]\ngame=" + dir.File("game") + "\nframes=20\n" + settings);
  }

  testing::ProcessResult Run(const std::string& args) {
    // env -C starts the program inside the temporary folder, so relative names such as checks,
    // report.xml and suite-diffs land there. The arguments are not quoted, so that the shell
    // splits them into words.
    return RunCommand("env -C " + ShellQuote(dir.Path()) + " " + kHeadless + " --suite checks " + args);
  }

  TempDir dir;
};

// The key pressed ends up in both the log ("key 65") and the picture's colour, so changing one
// number in play.rec is enough to make a check differ from what was recorded for it.
TEST_F(Suite, PassDifferAndExpectedFailureGiveTheirLinesStatusAndReport) {
  Check("differs", "5 key_down 65\n");
  Check("known", "5 key_down 32\n", "expect=fail\n");
  Check("passes", "5 key_down 80\n");
  const auto first = Run("--rebaseline-missing -j 3");
  ASSERT_EQ(first.code, 0) << first.Output();
  EXPECT_EQ(Verdicts(first.out), (std::vector<std::string>{"PASS differs", "XFAIL known", "PASS passes"}));
  // With no keep= setting the last of the twenty frames is among those written, its number padded
  // to five digits.
  EXPECT_TRUE(dir.Exists("checks/passes/play.frames/frame-00020.png"));
  EXPECT_NE(dir.Read("checks/passes/play.log").find("SYS key 80\n"), std::string::npos);
  EXPECT_FALSE(dir.Exists("checks/known/play.log")) << "an expected failure is never rebaselined";

  // The game now goes another way in two of them.
  dir.Write("checks/differs/play.rec", "5 key_down 90\n");
  // The check "known" has no expected files yet. It plays key 32 and these frames show key 80, so
  // it now fails by a real comparison rather than for want of anything to compare with.
  fs::copy(dir.File("checks/passes/play.frames"), dir.File("checks/known/play.frames"));
  const auto run = Run("-j 3 --junit report.xml");
  // Exit code 5 comes from "differs" alone: the run before had an expected failure too, and ended
  // with 0.
  EXPECT_EQ(run.code, 5) << run.Output();
  EXPECT_EQ(Verdicts(run.out), (std::vector<std::string>{"FAIL differs", "XFAIL known", "PASS passes"}));
  const std::vector<std::string> lines = Lines(run.out);
  // One line for each of the three checks, then the summary.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_NE(lines[0].find("play.rec: log line "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("expected: SYS key 65; got: SYS key 90 (kept in suite-diffs/differs/play)"),
            std::string::npos)
      << lines[0];
  // Cut at the first " (", so that only the counts are compared and not what follows them in
  // brackets.
  EXPECT_EQ(lines[3].substr(0, lines[3].find(" (")), "3 checks: 1 passed, 1 failed, 1 failed as expected");
  EXPECT_TRUE(dir.Exists("suite-diffs/differs/play/log-got.txt"));
  const std::string report = dir.Read("report.xml");
  // rfind with position 0 matches only at the very start, so this is a test for how the report
  // begins.
  EXPECT_EQ(report.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites ", 0), 0u) << report;
  EXPECT_NE(report.find("<testsuite name=\"checks\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\""),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("<testcase classname=\"checks\" name=\"passes\" time=\""), std::string::npos);
  EXPECT_NE(report.find("name=\"differs\""), std::string::npos);
  EXPECT_NE(report.find("<failure message=\"play.rec: log line "), std::string::npos) << report;
  // JUnit has no expected failure, so it is reported as skipped, with its reason. That is why the
  // header above counts one failure and one skipped.
  EXPECT_NE(report.find("<skipped message=\"play.rec: frame 20 differs from "), std::string::npos) << report;

  // Rebaselining makes the differing check pass, and leaves the expected
  // failure as it was.
  const std::string knownFrame = dir.Read("checks/known/play.frames/frame-00020.png");
  // Were the expected failure rebaselined too, its frames would become what the game shows now,
  // and the next run would give XPASS instead of XFAIL.
  EXPECT_EQ(Run("--rebaseline").code, 0);
  EXPECT_EQ(dir.Read("checks/known/play.frames/frame-00020.png"), knownFrame);
  const auto after = Run("-j 2");
  EXPECT_EQ(after.code, 0) << after.Output();
  EXPECT_EQ(Verdicts(after.out), (std::vector<std::string>{"PASS differs", "XFAIL known", "PASS passes"}));
}

TEST_F(Suite, AnExpectedFailureThatPassesFailsTheSuite) {
  // An expected failure is never rebaselined, so the check must first expect to pass to get its
  // frames and log. Only then do its settings change to expect=fail, with the recording left
  // alone.
  Check("fixed", "5 key_down 65\n", "expect=pass\n");
  ASSERT_EQ(Run("--rebaseline-missing").code, 0);
  dir.Write("checks/fixed/suite.ini", "[suite]\ngame=" + dir.File("game") + "\nframes=20\nexpect=fail\n");
  const auto run = Run("");
  // An unexpected pass ends the suite with 5 like a failure, so a stale expect=fail cannot go
  // unnoticed.
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(Verdicts(run.out), std::vector<std::string>{"XPASS fixed"});
  EXPECT_NE(run.out.find("1 passed but should have failed"), std::string::npos) << run.out;
}

TEST_F(Suite, ParallelChecksEachHaveTheirOwnCopyAndSaves) {
  // Six checks and six jobs, so that all can run at once. The recordings are empty: the game's
  // line "run N" is all that matters here.
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) Check(name, "");
  ASSERT_EQ(Run("--rebaseline-missing -j 6").code, 0);
  // Every run was the game's first: none saw another's saves.
  for (const char* name : {"a", "b", "c", "d", "e", "f"})
    EXPECT_NE(dir.Read(std::string("checks/") + name + "/play.log").find("SYS run 1\n"), std::string::npos) << name;
  EXPECT_FALSE(dir.Exists("game/runs.zubff")) << "the game itself is never written";
  // The logs now expect "run 1". Had the saves of the first suite run been kept, the game would
  // count 2 and every check would differ.
  EXPECT_EQ(Run("-j 6").code, 0);
}

TEST_F(Suite, RebaselineMissingWritesOnlyWhatIsMissingAndKeepsTheChosenFrames) {
  // Of these, last means frame 20 and 99 lies beyond the run, so three pictures are written and 99
  // is named in the output instead of failing the check.
  Check("chosen", "5 key_down 65\n", "keep=3 7 last 99\n");
  const auto run = Run("--rebaseline-missing");
  EXPECT_EQ(run.code, 0) << run.Output();
  EXPECT_NE(run.out.find("play.rec: wrote 3 frames and the log; never shown: 99"), std::string::npos) << run.out;
  std::set<std::string> frames;
  for (const auto& e : fs::directory_iterator(dir.File("checks/chosen/play.frames")))
    frames.insert(e.path().filename().string());
  EXPECT_EQ(frames, (std::set<std::string>{"frame-00003.png", "frame-00007.png", "frame-00020.png"}));

  // With the frames there, only the log is written; the frames stay.
  fs::remove(dir.File("checks/chosen/play.log"));
  // Key 65 arrives at frame 5, so frame 7 has another colour than frame 3. The copy therefore
  // makes the expected frame 3 wrong while the log is missing, which tests that a difference stops
  // the log from being written.
  dir.Write("checks/chosen/play.frames/frame-00003.png", dir.Read("checks/chosen/play.frames/frame-00007.png"));
  const auto again = Run("--rebaseline-missing");
  EXPECT_EQ(again.code, 5) << again.Output();
  EXPECT_NE(again.out.find("frame 3 differs"), std::string::npos) << again.out;
  EXPECT_FALSE(dir.Exists("checks/chosen/play.log")) << "a run that differs writes nothing";
  // Without anything expected, a check fails and says how to make it.
  Check("bare", "");
  // Removed so that "bare" is the only check left and the exit code can come from nothing else.
  fs::remove_all(dir.File("checks/chosen"));
  const auto bare = Run("");
  EXPECT_EQ(bare.code, 5);
  EXPECT_NE(bare.out.find("no expected frames (play.frames/) or log (play.log); --rebaseline-missing writes them"),
            std::string::npos)
      << bare.out;
}

// A check is named by its folder's path below the one searched, with "." for that folder itself.
// Hidden folders, expected frames and folders with neither a recording nor settings give no check.
TEST(SuiteChecks, FoldersWithRecordingsAndWhatTheirSettingsSay) {
  TempDir dir;
  dir.Write("s/top.rec", "");
  dir.Write("s/a/x.rec", "");
  dir.Write("s/a/x.frames/y.rec", "");  // inside expected frames: not searched
  dir.Write("s/a/b/suite.ini", "[suite]\ngame=../../g\nframes=50\nexpect=fail\noptions=--size 320x240 --strict\n");
  dir.Write("s/a/b/one.rec", "");
  dir.Write("s/a/b/two.REC", "");
  dir.Write("s/.hidden/h.rec", "");
  dir.Write("s/plain/readme.txt", "");
  const auto checks = FindChecks(dir.File("s"));
  std::vector<std::string> names;
  for (const SuiteCheck& c : checks) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "a", "a/b"}));
  const SuiteCheck& b = checks[2];
  EXPECT_EQ(b.problem, "");
  // The game= path is joined to the check's folder as written, without resolving the "..".
  EXPECT_EQ(b.game, dir.File("s/a/b/../../g"));
  EXPECT_EQ(b.frames, 50u);
  EXPECT_TRUE(b.expectFailure);
  EXPECT_EQ(b.options, (std::vector<std::string>{"--size", "320x240", "--strict"}));
  ASSERT_EQ(b.recordings.size(), 2u);
  // The extension is matched in either case, and the expected frames and log take the recording's
  // name without it.
  EXPECT_EQ(b.recordings[1].file, "two.REC");
  EXPECT_EQ(b.recordings[1].frames, dir.File("s/a/b/two.frames"));
  EXPECT_EQ(b.recordings[1].log, dir.File("s/a/b/two.log"));
  EXPECT_EQ(checks[1].game, dir.File("s/a/")) << "without game=, the folder is the game";

  struct Case {
    const char* settings;
    const char* problem;  // the end of the problem
  } cases[] = {
      {"frames=ten", "frames= takes a number of frames, not \"ten\""},
      {"expect=maybe", "expect= takes fail or pass, not \"maybe\""},
      {"options=--quiet --log x", "options= may not give --log, which the suite sets itself"},
      {"keep=1 first", "keep= takes frame numbers, last and all, not \"first\""},
  };
  // A bad setting does not drop the check: it is still found, with the problem kept in it and the
  // settings file named in front.
  for (const Case& c : cases) {
    TempDir bad;
    bad.Write("c/p.rec", "");
    bad.Write("c/suite.ini", std::string("[suite]\n") + c.settings + "\n");
    const auto found = FindChecks(bad.File("c"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problem, bad.File("c/suite.ini") + ": " + c.problem);
  }
  TempDir lone;
  lone.Write("c/suite.ini", "[suite]\n");
  // A suite.ini alone makes a folder a check, so a forgotten recording is reported rather than
  // passed over.
  EXPECT_EQ(FindChecks(lone.File("c"))[0].problem, "no recording (NAME.rec) in " + lone.File("c/"));
}

// The README's CI recipe: the demo's recorded session as a check.
TEST(SuiteRecipe, TheDemosSessionAsACheckPasses) {
  TempDir dir;
  const std::string data = ZUB_SOURCE_DIR "/tests/data/demo_session";
  // The session is renamed to .rec because only that extension is searched for, and its frames
  // must share the name "session" to be found. The doubled backslash leaves the \n for the shell's
  // printf to turn into a line end.
  const std::string recipe = "mkdir -p checks/demo && cp " + data + "/session.txt checks/demo/session.rec && cp -r " +
                             data + "/frames checks/demo/session.frames && printf '[suite]\\ngame=%s\\n' " +
                             ShellQuote(ZUB_BINARY_DIR "/games/demo") + " > checks/demo/suite.ini && " + kHeadless +
                             " --suite checks -j 2 --junit zub-suite.xml";
  const auto run = RunCommand("sh -c " + ShellQuote("cd " + ShellQuote(dir.Path()) + " && " + recipe));
  EXPECT_EQ(run.code, 0) << run.Output();
  EXPECT_EQ(Verdicts(run.out), std::vector<std::string>{"PASS demo"}) << run.out;
  EXPECT_NE(dir.Read("zub-suite.xml").find("<testcase classname=\"checks\" name=\"demo\""), std::string::npos);
  // The key frames are compared: one swapped for another fails the check.
  dir.Write("checks/demo/session.frames/frame-00100.png", dir.Read("checks/demo/session.frames/frame-02000.png"));
  EXPECT_EQ(RunCommand("env -C " + ShellQuote(dir.Path()) + " " + kHeadless + " --suite checks").code, 5);
}

TEST(SuiteUsage, BadUsageExitsWithTwo) {
  TempDir dir;
  dir.Write("empty/readme.txt", "");
  dir.Write("checks/c/p.rec", "");
  const std::string checks = ShellQuote(dir.File("checks"));
  // The checks folder holds a recording, so each row is refused for its arguments and not for lack
  // of checks. Bad usage gives 2 and a message on the error stream, apart from the 5 of a failed
  // check.
  const struct {
    std::string args, says;
  } cases[] = {
      {"--suite " + checks + " GAME", "--suite takes no GAME"},
      {"-j 2 GAME", "-j, --rebaseline, --rebaseline-missing and --junit go with --suite"},
      {"--suite " + ShellQuote(dir.File("none")), "is not a directory"},
      {"--suite " + ShellQuote(dir.File("empty")), "no checks under"},
      {"--suite " + checks + " --rebaseline --rebaseline-missing", "exclude each other"},
      {"--suite " + checks + " --events x", "each check's own files say what to play"},
  };
  for (const auto& c : cases) {
    const auto r = RunCommand(kHeadless + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
}  // namespace zub
