// What both programs print and how they end when something is wrong: no
// game, broken scripts, a stuck script, signals and a second start.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/game_runner.h"
#include "support/process.h"

namespace zub {
namespace {

using testing::Background;
using testing::Member;
using testing::ProcessResult;
using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

// Command lines are put together as text from this path, the options and a quoted game path. The
// tests then judge the finished process by its exit code, its output and, for the player, the
// signal that ended it.
const std::string kHeadless = ZUB_HEADLESS_PATH;
// The desktop player without a display or sound device, with its own
// runtime directory (where the single-instance locks live).
std::string Player(const TempDir& runtime) {
  // Players given the same runtime directory see each other's locks, which the second-start test
  // needs.
  return testing::DesktopEnvironment(runtime.Path()) + ShellQuote(ZUB_PLAYER_PATH);
}

// Counts direct entries only, without descending. The iterator throws when the directory does not
// exist, so callers check for that first.
size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Game directories for each way of having no game.
struct NoGame {
  std::string path;
  // The text that follows the program's name and a colon on stderr. Both programs give the same
  // reason, so one list serves the tests of each.
  std::string reason;
};
// Builds the cases under `root` and returns each path with its expected reason. "missing" is
// deliberately not created.
std::vector<NoGame> NoGames(const TempDir& root) {
  for (const char* name : {"empty", "random", "text", "cut"}) std::filesystem::create_directories(root.File(name));
  root.Write("random/zub.dat", std::string("\x01\x02\x03 random bytes \xff\xfe", 20));
  root.Write("text/zub.dat", "just a text file\n");
  // Stored uncompressed, so the archive is well over 5000 bytes long. Its first 100 bytes keep a
  // recognisable start but lack most of the data, which gives "cut short" instead of "not a game
  // archive".
  const auto archive = *BuildArchive({Member("main.zub", std::string(5000, '-'), PackMember::kStored)}, nullptr);
  root.Write("cut/zub.dat", std::vector<uint8_t>(archive.begin(), archive.begin() + 100));
  const std::string r = root.Path();
  return {{r + "/missing", r + "/missing does not exist"},
          {r + "/empty", "no zub.dat in " + r + "/empty"},
          {r + "/random", r + "/random/zub.dat is not a game archive"},
          {r + "/text", r + "/text/zub.dat is not a game archive"},
          {r + "/cut", r + "/cut/zub.dat is cut short (a damaged or unfinished copy)"}};
}

TEST(HeadlessErrors, NoGameRunsItsFramesThenSaysWhyAndExitsOne) {
  // The frames go to a directory of their own, so they do not disturb the count of entries in the
  // game's directory.
  TempDir root, frames;
  for (const NoGame& game : NoGames(root)) {
    const size_t before = std::filesystem::exists(game.path) ? EntriesIn(game.path) : 0;
    const ProcessResult r = RunCommand(kHeadless + " --frames 3 --dump-frames " + frames.Path() + " " + ShellQuote(game.path));
    EXPECT_EQ(r.code, 1) << game.path << "\n" << r.err;
    EXPECT_EQ(r.err, "zub-headless: " + game.reason + "\n");
    EXPECT_TRUE(std::filesystem::exists(frames.File("frame-00003.png"))) << "the frames are shown";
    if (std::filesystem::exists(game.path)) {
      EXPECT_EQ(EntriesIn(game.path), before) << "nothing is written";
    }
  }
  // Naming a directory that does not exist must not create it either.
  EXPECT_FALSE(std::filesystem::exists(root.File("missing")));
}

// The script fails in every call of onmainloop. The first failure is printed in full and the later
// ones are only counted, which makes 1 + 28 = 29 failures in a run of 30 frames.
TEST(HeadlessErrors, ErrorsGoToStderrOnceWithTheirCount) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop()\n  error('boom')\nend")});
  const std::string game = " " + ShellQuote(dir.Path());
  ProcessResult r = RunCommand(kHeadless + " --frames 30" + game);
  EXPECT_EQ(r.code, 0) << "errors alone do not fail a run";
  // Each distinct error once, where it happened as editors read it, with
  // its traceback; the log keeps the logged text.
  EXPECT_EQ(r.err,
            "main.zub:2: boom\n"
            "stack traceback:\n"
            "\t[C]: in function 'error'\n"
            "\tmain.zub:2: in function 'onmainloop'\n"
            "zub-headless: repeated 28 more times: main.zub:2: boom\n");
  // --strict turns logged errors into exit status 3; without it the same run ends with 0.
  EXPECT_EQ(RunCommand(kHeadless + " --frames 30 --strict" + game).code, 3);
  r = RunCommand(kHeadless + " --frames 30 --quiet --strict" + game);
  // --quiet silences stderr but leaves the exit status alone, so a caller can still see the
  // failure.
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, "");
  r = RunCommand(kHeadless + " --frames 3 --log -" + game);
  // rfind with position 0 can match only at the start, so this checks that the log begins with
  // these lines.
  EXPECT_EQ(r.err.rfind("SYS FIXING FPS: 60\nSYS * REGISTERED ", 0), 0u) << r.err;
  // The log names the script as an upper-case chunk, [string "MAIN.ZUB"], where the message meant
  // for the person reads main.zub:2.
  EXPECT_NE(r.err.find("HOST 0 ERR||[string \"MAIN.ZUB\"]:2: boom\n"), std::string::npos);
  EXPECT_EQ(r.err.find("repeated"), std::string::npos) << "the full log needs no count";
  EXPECT_FALSE(dir.Exists("-")) << "'-' is stderr, not a file";
}

// Each load that fails says why where the person reads it; the log keeps
// the message alone.
TEST(HeadlessErrors, AFailedLoadNamesTheMemberAndTheCause) {
  TempDir dir;
  // Each line of the script fails in its own way and the run goes on, so a single run gives all
  // the messages. The three damaged members exist but do not hold valid data, which separates "no
  // member" from "is no image".
  dir.WriteArchive({Member("main.zub",
                           "loadimage(0, 'missing')\nloadimage(1, 'bad')\nloadsound(0, 'noise')\nloadmusic(0, 'noise')\n"
                           "createimage(2, 8, 8)\ncreategrid(0, 2, 0, 4, 8, 8)\nloadlibrary(0, 'absent')\n"
                           "include('gone.zub')\n"),
                    Member("bad.img", "abc"), Member("noise.wav", "RIFF junk"), Member("noise.mod", "junk")});
  const ProcessResult r = RunCommand(kHeadless + " --frames 3 --log " + dir.File("log") + " " + ShellQuote(dir.Path()));
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = {
      "CANNOT LOAD IMAGE 0: zub.dat has no member missing.img",
      "CANNOT LOAD IMAGE 1: bad.img is no image: 3 bytes, fewer than its 16-byte header",
      "CANNOT LOAD SOUND 0: noise.wav is no WAVE file the player plays (RIFF WAVE, PCM or MS ADPCM, complete)",
      "CANNOT LOAD MUSIC 0: noise.mod is no MOD module (no known signature, or an empty or too long song)",
      "CANNOT CREATE GAMEGRID 0: a grid of 0 x 4 cells of 8 x 8 pixels: every size must be 1 or more",
      "CANNOT LOAD LIB 0 - absent: " + dir.Path() + "/arm_absent.so: cannot open shared object file: No such file or directory",
      "UNABLE TO INCLUDE gone.zub: zub.dat has no member gone.zub",
  };
  for (const std::string& line : lines) {
    EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << line << "\n" << r.err;
    // Everything before the first colon and space is the logged message and the rest is the cause.
    // "CANNOT LOAD IMAGE 0: zub.dat has no member missing.img" splits into "CANNOT LOAD IMAGE 0"
    // and "zub.dat has no member missing.img".
    const std::string message = line.substr(0, line.find(": "));
    const std::string log = dir.Read("log");
    // The two log lines must be neighbours, system log first and host log second.
    EXPECT_NE(log.find("\nSYS " + message + "\nHOST 0 ERR||" + message + "\n"), std::string::npos) << message << "\n" << log;
    EXPECT_EQ(log.find(line.substr(line.find(": ") + 2)), std::string::npos) << "no cause in the log: " << line;
  }
}

TEST(HeadlessErrors, BrokenMainScriptsExitOne) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop(")});
  ProcessResult r = RunCommand(kHeadless + " --frames 5 " + ShellQuote(dir.Path()));
  EXPECT_EQ(r.code, 1);
  // A main script that does not compile is fatal, unlike errors raised later in onmainloop, which
  // leave the status at 0.
  EXPECT_EQ(r.err, "MAIN SCRIPT NOT LOADED: main.zub:1: <name> or '...' expected near '<eof>'\n");
  // A folder's scripts are named by their files.
  TempDir folder;
  // The same script as a loose file is named by its full path, so an editor can open it from the
  // message.
  folder.Write("main.zub", "function onmainloop(");
  r = RunCommand(kHeadless + " --frames 5 " + ShellQuote(folder.Path()));
  EXPECT_NE(r.err.find("\nMAIN SCRIPT NOT LOADED: " + folder.Path() + "/main.zub:1: <name> or '...' expected near '<eof>'\n"),
            std::string::npos)
      << r.err;
  // This script compiles but fails while its top level runs, which also counts as not loaded.
  // --strict would give 3 for the logged error, and 1 takes precedence.
  dir.WriteArchive({Member("main.zub", "error('first run')")});
  r = RunCommand(kHeadless + " --frames 5 --strict " + ShellQuote(dir.Path()));
  EXPECT_EQ(r.code, 1) << "1 wins over 3";
}

TEST(HeadlessErrors, TheWatchdogStopsAStuckScriptWithItsPosition) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "function onmainloop()\n  while true do end\nend")});
  const ProcessResult r = RunCommand(kHeadless + " --frames 100 --step-limit 300 " + ShellQuote(dir.Path()));
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.err.find("zub-headless: the watchdog stopped the script at main.zub:2: a step ran longer than 300 ms\n"),
            std::string::npos)
      << r.err;
  // A limit that is no number is a usage error, status 2, and not a run without a limit.
  EXPECT_EQ(RunCommand(kHeadless + " --step-limit x " + ShellQuote(dir.Path())).code, 2);
  const ProcessResult help = RunCommand(kHeadless + " --help");
  EXPECT_EQ(help.code, 0);
  for (const char* text : {"--step-limit MS", "--strict", "--quiet", "Exit status:", "  4  the watchdog stopped a script"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(PlayerErrors, NoGameShowsItsScreenUntilClosedThenExitsOne) {
  TempDir root, runtime;
  for (const NoGame& game : NoGames(root)) {
    Background player(Player(runtime) + " " + ShellQuote(game.path));
    // The player stays open on its own, so the test waits for the reason on stderr before it sends
    // the signal. By then the player has found out that there is no game.
    ASSERT_TRUE(player.WaitForError(game.reason)) << game.path;
    player.Signal(SIGTERM);  // as closing the window
    const ProcessResult r = player.Wait();
    EXPECT_EQ(r.code, 1) << game.path << "\n" << r.err;
    EXPECT_EQ(r.err, "zub: " + game.reason + "\n");
  }
  EXPECT_EQ(EntriesIn(root.File("empty")), 0u) << "no zub.ini where there is no game";
}

TEST(PlayerErrors, SignalsEndTheGameAsClosingItsWindowDoes) {
  TempDir dir, runtime;
  dir.WriteArchive({Member("main.zub",
                           "function onquit() openconfig('quit') writeconfignumber('s', 'k', 1) closeconfig() end\n"
                           "function onmainloop() if getnumiterations() == 5 then debug('running') end end")});
  for (int signal : {SIGINT, SIGTERM}) {
    // Removes what the first round wrote, so that the second signal has to make onquit run again.
    std::filesystem::remove_all(dir.File("quit.ini"));
    Background player(Player(runtime) + " --log - " + ShellQuote(dir.Path()));
    // Once this line is logged the main script has run and onquit is defined; a signal sent
    // earlier could end the player before there is anything to call.
    ASSERT_TRUE(player.WaitForError("SYS onmainloop function found!"));
    player.Signal(signal);
    const ProcessResult r = player.Wait();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("zub.ini")));
    // onquit writes a configuration named "quit", so a file whose name starts that way is the
    // evidence that it ran.
    bool quitRan = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      quitRan |= entry.path().filename().string().rfind("quit", 0) == 0;
    EXPECT_TRUE(quitRan) << "onquit ran";
  }
}

TEST(PlayerErrors, AStuckScriptIsStoppedBySignalsAfterTheNotice) {
  TempDir dir, runtime;
  dir.WriteArchive({Member("main.zub", "function onmainloop()\n  while true do end\nend")});
  {
    Background player(Player(runtime) + " --log - " + ShellQuote(dir.Path()));
    ASSERT_TRUE(player.WaitForError("SYS onmainloop function found!"));
    // One signal asks for an orderly end, which a script stuck in its loop cannot carry out. The
    // player then stops the script itself, logs where it was and exits with 4.
    player.Signal(SIGTERM);
    const ProcessResult r = player.Wait();
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_NE(r.err.find("SYS ONGAMELOOP ERROR [string \"MAIN.ZUB\"]:2: the game was stopped: it did not respond"),
              std::string::npos)
        << r.err;
  }
  {
    Background player(Player(runtime) + " --log - " + ShellQuote(dir.Path()));
    ASSERT_TRUE(player.WaitForError("SYS onmainloop function found!"));
    player.Signal(SIGINT);
    // The pause lets the first signal be delivered: a second SIGINT sent while one is still
    // pending would merge with it and count as one.
    usleep(200 * 1000);
    player.Signal(SIGINT);  // twice quickly: at once
    const ProcessResult r = player.Wait(2000);
    // The process dies from the signal itself, so the result holds a signal number and not an exit
    // status of the player's own.
    EXPECT_EQ(r.signal, SIGINT) << r.code << "\n" << r.err;
  }
}

TEST(PlayerErrors, OnePlayerPerGameDirectory) {
  TempDir first, second, runtime;
  for (const TempDir* dir : {&first, &second})
    dir->WriteArchive({Member("main.zub", "function onmainloop() if getnumiterations() == 1 then debug() end end")});
  Background running(Player(runtime) + " --log - " + ShellQuote(first.Path()));
  ASSERT_TRUE(running.WaitForError("SYS onmainloop function found!"));
  // The same game under another spelling, through "/./" and by its archive instead of its
  // directory. It must still be recognised as the one already running.
  ProcessResult r = RunCommand(Player(runtime) + " " + ShellQuote(first.Path() + "/./zub.dat"));
  // Handing over to the running player is a success, not an error.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "zub: " + first.Path() + "/. is already running; raised its window\n");
  Background beside(Player(runtime) + " --log - " + ShellQuote(second.Path()));
  EXPECT_TRUE(beside.WaitForError("SYS onmainloop function found!")) << "another game starts beside it";
  beside.Signal(SIGTERM);
  EXPECT_EQ(beside.Wait().code, 0);
  // The first player must have survived both later starts: it still answers the signal and ends
  // normally.
  running.Signal(SIGTERM);
  EXPECT_EQ(running.Wait().code, 0);
}

// In the three programs: the help fits 80 columns, and a usage error is one
// line that sends to the help.
TEST(ProgramHelp, FitsEightyColumnsAndAUsageErrorIsOneLine) {
  TempDir runtime;
  const std::string programs[] = {Player(runtime), kHeadless, ZUB_PACK_PATH};
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const ProcessResult help = RunCommand(program + " --help");
    EXPECT_EQ(help.code, 0);
    std::istringstream lines(help.out);
    // At most 79 characters, which leaves the last of the 80 columns free.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    const ProcessResult bad = RunCommand(program + " --no-such-option");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_NE(bad.err.find("unknown option --no-such-option; see --help"), std::string::npos) << bad.err;
  }
}

TEST(PlayerErrors, UsageAndHelp) {
  TempDir runtime;
  const ProcessResult help = RunCommand(Player(runtime) + " --help");
  EXPECT_EQ(help.code, 0);
  for (const char* text : {"--verbose", "--log FILE", "F1", "F5", "F8", "Pause", "F10", "Exit status:", "  4  the watchdog"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  // Only the statuses zub can return: it has no --strict and no checks.
  for (const char* text : {"  3  ", "  5  "}) EXPECT_EQ(help.out.find(text), std::string::npos) << text;
  // Three kinds of usage error share status 2: an option without its value, more than one game,
  // and a log file that cannot be created because its directory is missing.
  EXPECT_EQ(RunCommand(Player(runtime) + " --log").code, 2);
  EXPECT_EQ(RunCommand(Player(runtime) + " a b").code, 2);
  EXPECT_EQ(RunCommand(Player(runtime) + " --log /nonexistent/x/log .").code, 2);
}

}  // namespace
}  // namespace zub
