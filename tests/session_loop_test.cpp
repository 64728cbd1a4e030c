// The game author's loop through the programs: a session played in the
// desktop player on its real clock is recorded, replayed headless frame for
// frame, and turned into a regression check with --expect-frames and
// --expect-log.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/files.h"
#include "platform/game_files.h"
#include "support/process.h"
#include "support/game_runner.h"

namespace zub {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A program's exit status and all it printed.
struct Ran {
  int code;
  std::string output;
};

// Keeps the status and the text, which the tests pass on to their failure messages.
Ran RunCommand(const std::string& command) {
  const testing::ProcessResult r = testing::RunCommand(command);
  return {r.code, r.Output()};
}

// Commands are single strings read by a shell, so a path with spaces would otherwise fall apart
// into several words.
std::string Quote(const std::string& text) { return testing::ShellQuote(text); }

// The build passes in the paths of both programs, so the tests run the ones just built.
const std::string kPlayer = ZUB_PLAYER_PATH;
const std::string kHeadless = ZUB_HEADLESS_PATH;
const std::string kDemo = ZUB_BINARY_DIR "/games/demo";
// The same demo as loose files, where kDemo holds it packed in an archive.
const std::string kDemoSource = ZUB_BINARY_DIR "/games/demo-source";

// The files of a directory by name, with their bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  // With an error code, a directory that does not exist gives an empty map and no exception. Two
  // missing directories would therefore compare equal, so the tests also check the number of
  // files.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // Subdirectories are passed over and not entered.
    if (!entry.is_regular_file()) continue;
    const auto bytes = ReadWholeFile(entry.path().string());
    files[entry.path().filename().string()] = std::string(bytes->begin(), bytes->end());
  }
  return files;
}

// Works for a whole directory, whose target is made if it is not there, and for a single file.
void Copy(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The demo's way to title, play (with fire held, a move each way, a focus
// loss that pauses it and a press that resumes it), and a reload back to
// the title.
const char* kDemoScript =
    "60 key_down 32\n64 key_up 32\n90 key_down 32\n150 key_down 37\n180 key_up 37\n200 key_down 39\n"
    "220 focus_lost\n220 focus_gained\n240 key_up 39\n250 key_up 32\n260 key_down 32\n264 key_up 32\n"
    "270 pen_down 100 250\n280 pen_move 140 250\n290 pen_up 140 250\n320 reload\n400 close\n";

TEST(SessionLoop, ADesktopSessionReplaysHeadlessFrameForFrame) {
  TempDir dir;
  const std::string game = dir.File("game"), runtime = dir.File("runtime");
  // The player writes its saves into the game's directory, so it gets a copy and the built demo
  // stays as it was.
  Copy(kDemo, game);
  fs::create_directory(runtime);
  dir.Write("scripted.txt", std::string(kDemoScript));
  const std::string before = dir.Read("game/demo.zubff");

  // The script drives the desktop player, which writes down the session as it really ran and dumps
  // its frames to d1.
  const auto recorded = RunCommand(testing::DesktopEnvironment(runtime) + kPlayer + " --play " +
                                   dir.File("scripted.txt") + " --record " + dir.File("rec.txt") +
                                   " --dump-frames " + dir.File("d1") + " " + game);
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  const std::string rec = dir.Read("rec.txt");
  // Besides the events, a recording has to hold what the run took from outside: the game's files
  // at frame 0 and the clock and fps values its scripts read. Without these a replay could not
  // show the same frames.
  for (const char* line : {"\n0 files ", "\n0 file zub.ini ", "\n2 clock ", " fps ", "\n320 reload\n", "\n400 close\n"})
    EXPECT_NE(rec.find(line), std::string::npos) << line;
  // Read between the two runs, so that a change made by the replay can be told from one made by
  // the recording.
  const std::string afterRecording = dir.Read("game/demo.zubff");

  // Replays rec.txt and not the script, so the clock comes from the recording instead of from this
  // run.
  const auto replayed = RunCommand(kHeadless + " --events " + dir.File("rec.txt") + " --dump-frames " +
                                   dir.File("d2") + " " + game);
  ASSERT_EQ(replayed.code, 0) << replayed.output;
  EXPECT_EQ(replayed.output.find("never asked for"), std::string::npos) << replayed.output;
  const auto d1 = Files(dir.File("d1")), d2 = Files(dir.File("d2"));
  // The script closes at frame 400, which is not shown, so frames 1 to 399 are left.
  EXPECT_EQ(d1.size(), 399u) << "the window closed before frame 400";
  // With equal counts, finding each name of d1 in d2 shows that both hold the same set of frames.
  ASSERT_EQ(d1.size(), d2.size());
  size_t differing = 0;
  for (const auto& [name, bytes] : d1) {
    const auto other = d2.find(name);
    if (other == d2.end() || other->second != bytes) {
      // Names the first differing frame alone; the others are counted, as one early difference
      // often spoils the frames after it.
      if (differing++ == 0) ADD_FAILURE() << name << " differs between the desktop run and its replay";
    }
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(dir.Read("game/demo.zubff"), afterRecording) << "the replay wrote into a scratch copy";
  (void)before;
}

TEST(SessionLoop, RecordedFilesAreRestoredForTheReplayOnly) {
  TempDir dir;
  // The replay gets a temporary directory of its own, so that it can be checked for leftovers at
  // the end.
  const std::string game = dir.File("game"), runtime = dir.File("runtime"), tmp = dir.File("tmp");
  fs::create_directories(game);
  fs::create_directory(runtime);
  fs::create_directory(tmp);
  // The title shows the saved count; each run saves one more.
  TempDir archive;
  // The script reads n, stores n + 1 and goes on showing the value it read. Starting from 7, a run
  // shows 7 and leaves 8.
  archive.WriteArchive({testing::Member("main.zub", R"(
openconfig("save")
count = readconfignumber("s", "n", 0)
writeconfignumber("s", "n", count + 1)
closeconfig()
function onmainloop()
  print(0, 0, "COUNT " .. count, 255, 255, 255)
  addconsole("COUNT " .. count)
end
)")});
  Copy(archive.File("zub.dat"), game + "/zub.dat");
  // The count before the recording.
  dir.Write("game/save.zubff", std::string("[s]\nn=7\n"));
  dir.Write("close.txt", std::string("5 close\n"));
  // An earlier recording and its frames, kept in the game's directory, are
  // no files of the game.
  dir.Write("game/rec.txt", std::string("# an earlier recording\n"));
  fs::create_directory(game + "/d1");
  // The recording below writes to these same paths, so old output lies in the way just as it would
  // for an author recording again.
  dir.Write("game/d1/frame-00001.png", std::string("old"));
  // Nor are the player's save states in the game's saves folder.
  const std::string states = DefaultSavesFolder(game) + "states";
  fs::create_directories(states);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the player starts.
  std::ofstream(states + "/quick.state") << "ZUBSTATE";

  ASSERT_EQ(RunCommand(testing::DesktopEnvironment(runtime) + kPlayer + " --play " + dir.File("close.txt") +
                       " --record " + game + "/rec.txt --dump-frames " + game + "/d1 " + game)
                .code,
            0);
  EXPECT_NE(dir.Read("game/save.zubff").find("n=8"), std::string::npos);
  const std::string rec = dir.Read("game/rec.txt");
  // One file is listed, the save. The archive, the earlier recording, the old frames and the save
  // state are left out.
  EXPECT_NE(rec.find("\n0 files 1\n0 file save.zubff "), std::string::npos) << rec.substr(0, 300);
  // TMPDIR sends the replay's scratch copy into the empty directory made above.
  const auto replayed = RunCommand("env TMPDIR=" + Quote(tmp) + " " + kHeadless + " --events " + game +
                                   "/rec.txt --log " + dir.File("log") + " --dump-frames " + dir.File("d2") + " " + game);
  ASSERT_EQ(replayed.code, 0) << replayed.output;
  // The file on disk says 8 by now, so a 7 in the log can come only from the contents kept in the
  // recording.
  EXPECT_NE(dir.Read("log").find("SYS COUNT 7\n"), std::string::npos) << "the count as it was when recording began";
  // A replay working on the game's own file as it stands would have read 8 and written 9.
  EXPECT_NE(dir.Read("game/save.zubff").find("n=8"), std::string::npos) << "the game's own file is left alone";
  // The desktop frames and the replayed ones show the same count, so they match byte for byte.
  EXPECT_EQ(Files(game + "/d1"), Files(dir.File("d2")));
  EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch copy is removed";
}

TEST(SessionLoop, RecordedValuesSetWhatScriptsRead) {
  TempDir dir;
  // The first step counts as frame 2, hence the + 2, which puts the frame numbers of values.txt
  // into the log.
  dir.WriteArchive({testing::Member("main.zub", R"(
function onmainloop()
  addconsole("F" .. getnumiterations() + 2 .. " " .. clock() .. " " .. getfps() .. " " .. getdate("d.m.y") ..
             " " .. getmemorystatus(6))
end
)")});
  // Frame 4 reads the clock at 5000 and the date as recorded; the clock runs
  // on from there; the second getfps in frame 5 has no value recorded.
  dir.Write("values.txt", std::string("4 clock 5000\n4 date 1.2.2003 (a \\x20 test)\n4 memory 6 42\n5 fps 66\n"));
  // The run is headless and five frames long, just enough to reach the values set for frames 4 and
  // 5.
  const auto r = RunCommand(kHeadless + " --frames 5 --events " + dir.File("values.txt") + " --log " +
                            dir.File("log") + " " + dir.Path());
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string log = dir.Read("log");
  // Frame 4 has no fps value, so it reads 0. The recorded date replaces the whole text whatever
  // format the script asks for, and its \x20 becomes a space, which makes three with the two
  // around it. The memory value answers the call with the same argument, 6.
  EXPECT_NE(log.find("SYS F4 5000 0 1.2.2003 (a   test) 42\n"), std::string::npos) << log;
  // The clock goes on from the recorded 5000 by 16 milliseconds for one frame.
  EXPECT_NE(log.find("SYS F5 5016 66 "), std::string::npos) << log;
}

// Key frames of a run of the demo, and the run again with one change.
class ExpectFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loose files are copied, not the archive, so that a test can change main.zub as text.
    Copy(kDemoSource, dir.File("game"));
    dir.Write("events.txt", std::string("60 key_down 32\n64 key_up 32\n90 key_down 32\n150 key_down 37\n"));
    // A first run of the unchanged demo gives the frames that the tests expect later.
    ASSERT_EQ(Run("--dump-frames " + dir.File("all")).code, 0);
    // Three of the 240 frames are kept, the last frame among them.
    fs::create_directory(dir.File("expected"));
    for (const char* name : {"frame-00050.png", "frame-00200.png", "frame-00240.png"})
      fs::copy(dir.File(std::string("all/") + name), dir.File(std::string("expected/") + name));
  }
  // Runs from inside the temporary directory, because differences are written to the working
  // directory when no --diff-dir is given. The events and the frame count are fixed, so runs
  // differ only by the options and by the game's files.
  Ran Run(const std::string& options) {
    return RunCommand("env -C " + Quote(dir.Path()) + " " + kHeadless + " --frames 240 --events " +
                      dir.File("events.txt") + " " + options + " " + dir.File("game"));
  }
  TempDir dir;
};

TEST_F(ExpectFrames, AGoodRunMatchesAndAOnePixelChangeIsCaught) {
  // Nothing has changed yet, so this shows that two runs of the demo give the same frames.
  auto r = Run("--expect-frames " + dir.File("expected"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("3 expected frames matched"), std::string::npos) << r.output;

  // One pixel in frame 200 (the 198th step), drawn after the game's own frame.
  dir.Write("game/main.zub", dir.Read("game/main.zub") +
                                 "\nlocal frame_ = onmainloop\nfunction onmainloop() frame_() "
                                 "if getnumiterations() == 198 then point(7, 9, 255, 0, 0) end end\n");
  r = Run("--expect-frames " + dir.File("expected") + " --diff-dir " + dir.File("diff"));
  // Status 5 stands for a difference found, as against 2 for options that are refused.
  EXPECT_EQ(r.code, 5) << r.output;
  // The report names the frame, the expected file, the number of pixels and the place of the first
  // one, which is the point drawn above.
  EXPECT_NE(r.output.find("frame 200 differs from " + dir.File("expected") + "/frame-00200.png: 1 pixel differs, "
                          "the first at (7, 9)"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("got #ff0000"), std::string::npos) << r.output;
  EXPECT_TRUE(dir.Exists("diff/frame-00200-got.png"));
  EXPECT_TRUE(dir.Exists("diff/frame-00200-diff.png"));
  // Frame 240 is expected too but is not reached.
  EXPECT_FALSE(dir.Exists("diff/frame-00240-got.png")) << "the run stops at the first difference";
  EXPECT_EQ(Files(dir.File("expected")).size(), 3u) << "nothing is written into the expected frames";
  int w = 0, h = 0;
  const auto marks = testing::ReadPng(dir.File("diff/frame-00200-diff.png"), w, h);
  // Checked with ASSERT, as the lines below index into the picture.
  ASSERT_EQ(marks.size(), 240u * 320u);
  // Row 9 of a picture 240 wide, column 7: index 9 * 240 + 7 = 2167. The value is full red in
  // 5-6-5 bits.
  EXPECT_EQ(marks[9 * 240 + 7], 0xF800) << "the differing pixel is marked red";
  // No other pixel may be marked.
  EXPECT_EQ(std::count(marks.begin(), marks.end(), 0xF800), 1);

  // Without --diff-dir the working directory takes the files.
  r = Run("--expect-frames " + dir.File("expected"));
  EXPECT_EQ(r.code, 5);
  EXPECT_TRUE(dir.Exists("frame-00200-diff.png"));
}

TEST_F(ExpectFrames, AFrameNeverShownAndTheExpectedDirectoryAsDiffDirAreRefused) {
  // A run of 240 frames cannot reach frame 999. An expected frame that is not shown has to fail
  // the run, or a session that ends early would pass.
  fs::copy(dir.File("expected/frame-00240.png"), dir.File("expected/frame-00999.png"));
  auto r = Run("--expect-frames " + dir.File("expected"));
  EXPECT_EQ(r.code, 5) << r.output;
  EXPECT_NE(r.output.find("frame 999 was expected"), std::string::npos) << r.output;
  // The trailing "/." spells the same directory differently, so comparing the two options as text
  // would not be enough. Writing there would mix the output with the expected frames.
  r = Run("--expect-frames " + dir.File("expected") + " --diff-dir " + dir.File("expected/."));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("must not be the --expect-frames directory"), std::string::npos);
}

TEST_F(ExpectFrames, TheLogIsComparedLineByLine) {
  // The log of an unchanged run serves as the expected one.
  ASSERT_EQ(Run("--log " + dir.File("run.log")).code, 0);
  auto r = Run("--expect-log " + dir.File("run.log"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("the log matched"), std::string::npos);
  std::string changed = dir.Read("run.log");
  const size_t fifth = [&] {
    size_t at = 0;
    for (int i = 0; i < 4; ++i) at = changed.find('\n', at) + 1;
    return at;
  }();
  changed.insert(fifth, "SYS A LINE THAT IS NOT LOGGED\n");
  dir.Write("changed.log", changed);
  r = Run("--expect-log " + dir.File("changed.log") + " --diff-dir " + dir.File("diff"));
  EXPECT_EQ(r.code, 5) << r.output;
  EXPECT_NE(r.output.find("log line 5 differs from " + dir.File("changed.log") +
                          ":\n  expected: SYS A LINE THAT IS NOT LOGGED\n"),
            std::string::npos)
      << r.output;
  // The log written for comparison holds what the run really logged; its first four lines are
  // those of the expected log.
  EXPECT_EQ(dir.Read("diff/log-got.txt").substr(0, fifth), changed.substr(0, fifth));
  // The opposite case: each logged line matches, but one more is expected after the last.
  dir.Write("longer.log", dir.Read("run.log") + "SYS ONE MORE\n");
  r = Run("--expect-log " + dir.File("longer.log"));
  EXPECT_EQ(r.code, 5);
  EXPECT_NE(r.output.find("got:      (the end of the log)"), std::string::npos) << r.output;
}

TEST(SessionLoop, TheDemoFromItsFolderAndFromItsArchiveBehaveTheSame) {
  TempDir dir;
  // The same demo in its two forms, played with the same events.
  Copy(kDemo, dir.File("archive"));
  Copy(kDemoSource, dir.File("folder"));
  dir.Write("events.txt", std::string(kDemoScript));
  // The word names the game's directory and also its log and its frames, which keeps the two runs
  // apart.
  for (const char* kind : {"archive", "folder"}) {
    const auto r = RunCommand(kHeadless + " --events " + dir.File("events.txt") + " --log " + dir.File(std::string(kind) + ".log") +
                              " --dump-frames " + dir.File(std::string(kind) + "-frames") + " " + dir.File(kind));
    ASSERT_EQ(r.code, 0) << r.output;
  }
  EXPECT_EQ(dir.Read("archive.log"), dir.Read("folder.log"));
  // Compares names and bytes, so a missing frame fails as a differing one does.
  EXPECT_EQ(Files(dir.File("archive-frames")), Files(dir.File("folder-frames")));
  // Two empty directories would also have compared equal above; the count rules that out.
  EXPECT_EQ(Files(dir.File("archive-frames")).size(), 300u) << "the runner's 300 frames, a reload among them";
  EXPECT_EQ(Files(dir.File("folder")), Files(kDemoSource)) << "playing the folder wrote nothing into it";
  // A game played from loose files saves into a separate folder, while one played from an archive
  // saves beside it. The place differs, the contents must not.
  const auto saved = ReadWholeFile(DefaultSavesFolder(dir.File("folder")) + "demostate.zubff");
  ASSERT_TRUE(saved) << "the folder's saves are in its saves folder";
  EXPECT_EQ(dir.Read("archive/demostate.zubff"), std::string(saved->begin(), saved->end()));
}

TEST(SessionLoop, TheHeadlessRunnerTakesTheArchiveItself) {
  TempDir dir;
  dir.WriteArchive({testing::Member("main.zub", "function onmainloop() addconsole('RUNS') end")});
  // The path names the zub.dat file itself, where the other tests pass the directory that holds
  // the game.
  const auto r = RunCommand(kHeadless + " --frames 3 --log " + dir.File("log") + " " + dir.File("zub.dat"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(dir.Read("log").find("SYS RUNS\n"), std::string::npos);
}

// The demo's own recorded session (played by hand in the desktop player and
// recorded with --record) with a few key frames of it: a change to the demo,
// the player or its drawing that changes what the session shows fails here.
// When the change is meant, record anew as the README says.
TEST(SessionLoop, TheDemosRecordedSessionStillShowsItsKeyFrames) {
  const std::string data = ZUB_SOURCE_DIR "/tests/data/demo_session";
  TempDir dir;
  // Working in the temporary directory keeps the files written for a difference out of the source
  // tree.
  const auto r = RunCommand("env -C " + Quote(dir.Path()) + " " + kHeadless + " --events " + data +
                            "/session.txt --expect-frames " + data + "/frames " + kDemo);
  EXPECT_EQ(r.code, 0) << r.output;
  // The number comes from the directory, so a key frame can be added without changing this test.
  EXPECT_NE(r.output.find(std::to_string(Files(data + "/frames").size()) + " expected frames matched"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("never asked for"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace zub
