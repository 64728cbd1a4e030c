// Saves under faults, as a player meets them with the runner: files that
// cannot be read, no free descriptor, a full disk, a game directory that
// cannot be written, a read-only install. Each fault keeps the data or
// refuses cleanly, with a message that names the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "storage/pack_writer.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeadless = ZUB_HEADLESS_PATH;

// Only the runner's path is quoted here. The arguments go to the shell as they are, so callers
// quote each path they put in.
std::string HeadlessCommand(const std::string& arguments) { return ShellQuote(kHeadless) + " " + arguments; }

// A command line with the shell's own syntax (variables, lists, jobs).
ProcessResult Shell(const std::string& line) { return RunCommand("sh -c " + ShellQuote(line)); }

// The game's main script runs `body` once, in its first frame, and ends it
// with error('RESULT ' .. result, 0), which the log shows as
// "SYS ONGAMELOOP ERROR RESULT ...".
std::string OnceScript(const std::string& body) {
  // The flag is set before the body runs, because the body ends in an error: set afterwards, it
  // would never be reached and the second frame would run the body again.
  return "function onmainloop()\n  if done then return end\n  done = true\n" + body + "\nend\n";
}

// Each test gets its own temporary root, with the game in "game" and the log beside it. A test
// writes the archive and the saves first, then sets up the fault, plays through Play or PlayWith,
// and compares the log and the files left on disk.
class SavesUnderFaults : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(GameDir()); }

  std::string GameDir() const { return root.File("game"); }
  std::string InGame(const std::string& name) const { return GameDir() + "/" + name; }
  void Game(const std::string& body) {
    root.Write("game/zub.dat", *BuildArchive({Member("main.zub", OnceScript(body))}));
  }

  struct Played {
    ProcessResult process;
    std::string log;
    // The added line feed ties the match to the end of a log line, so "FIXING FPS: 60" does not
    // match "FIXING FPS: 600". The start is not tied, so other text may stand before it.
    bool Logged(const std::string& line) const { return log.find(line + "\n") != std::string::npos; }
    std::string Result() const {
      const std::string marker = "SYS ONGAMELOOP ERROR RESULT ";
      const size_t at = log.find(marker);
      // Cuts from behind the marker up to the line's end: "... RESULT true 0 false true\n" gives
      // "true 0 false true". If the log stops without a line feed, find returns npos and the count
      // is large enough to take all the rest.
      return at == std::string::npos ? "(no result)" : log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
    }
  };
  // Plays two frames; `prefix` goes before the runner (a user, a limit).
  Played Play(const std::string& prefix) { return PlayWith(prefix, "--data-dir " + ShellQuote(root.File("saves"))); }
  // The prefix is put straight before the runner in the shell line, so it has to end in a space
  // and may hold variable settings as well as a wrapping command. Empty options leave the choice
  // of saves folder to the runner, where Play names one with --data-dir.
  Played PlayWith(const std::string& prefix, const std::string& options) {
    Played played;
    played.process = Shell(prefix + HeadlessCommand("--frames 2 --log " + ShellQuote(root.File("log")) + " " + options +
                                                         " " + ShellQuote(GameDir())));
    played.log = root.Read("log");
    return played;
  }
  // Temporary files the writes left in the game directory.
  int TemporaryFiles() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(GameDir()))
      if (entry.path().filename().string().find(".zubtmp") != std::string::npos) ++count;
    return count;
  }

  TempDir root;
};

// Permission bits bind only an ordinary user; as root the runner runs as one.
#define ZUB_AS_PLAYER(prefix)                                                      \
  const auto prefix##Opt = OrdinaryUserPrefix();                                  \
  if (!prefix##Opt) GTEST_SKIP() << "running as root, and setpriv is missing"; \
  const std::string prefix = *prefix##Opt

TEST_F(SavesUnderFaults, AFileThatCannotBeReadIsLeftAloneNotEmptied) {
  // Declares the string `player`, or skips the test. The skip works by returning, so it has to
  // stand in the test body itself and not in a helper.
  ZUB_AS_PLAYER(player);
  Game("local opened = openconfig('zub.ini')\n"
       "local fps = readconfignumber('startup', 'fps')\n"
       "writeconfignumber('startup', 'fps', 5)\n"
       "local closed = closeconfig()\n"
       "error('RESULT ' .. tostring(opened) .. ' ' .. fps .. ' ' .. tostring(closed) .. ' ' .."
       " tostring(fileexists('save')), 0)");
  root.Write("game/zub.ini", "[startup]\nfps=30\n");
  root.Write("game/save.zubff", "[s]\nk=1\n");
  HandOverToOrdinaryUser(root.Path());
  // Mode 0200 lets the owner write but not read. A write would therefore succeed, and only the
  // runner's own refusal keeps the settings it could not read from being replaced.
  chmod(InGame("zub.ini").c_str(), 0200);
  chmod(InGame("save.zubff").c_str(), 0200);

  const Played played = Play(player);
  ASSERT_EQ(played.process.code, 0) << (played.process.out + played.process.err);
  // Opened (as a missing file would be), read as defaults, not written back.
  EXPECT_EQ(played.Result(), "true 0 false true");
  EXPECT_TRUE(played.Logged("SYS FIXING FPS: 60"));
  EXPECT_EQ(root.Read("game/zub.ini"), "[startup]\nfps=30\n");
  EXPECT_EQ(root.Read("game/save.zubff"), "[s]\nk=1\n");
  EXPECT_TRUE(played.Logged("HOST 0 ERR||" + InGame("zub.ini") + ": Permission denied")) << played.log;
  EXPECT_TRUE(played.Logged("SYS " + InGame("zub.ini") + ": Permission denied"));
  EXPECT_TRUE(played.Logged("SYS CANNOT WRITE SETTINGS FILE " + InGame("zub.ini")));
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(SavesUnderFaults, NoFreeDescriptorKeepsTheSaveAndItStillExists) {
  std::string keys;
  for (int i = 1; i <= 50; ++i) keys += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  const std::string save = "[s]\n" + keys;
  root.Write("game/save.zubff", save);
  // The game holds as many files as the limit leaves it, then opens its save.
  Game("local held = 0\n"
       "while held < 10 and openfile('f' .. held, 'w') do held = held + 1 end\n"
       "local opened = openconfig('save')\n"
       "local k1 = readconfignumber('s', 'k1', -1)\n"
       "writeconfignumber('s', 'k1', 99)\n"
       "local closed = closeconfig()\n"
       "error('RESULT ' .. (held < 10 and 'limited' or 'unlimited') .. ' ' .. tostring(opened) .. ' ' .. k1 .. ' '"
       " .. tostring(closed) .. ' ' .. tostring(fileexists('save')), 0)");
  // Ten descriptors include the three standard streams, so the script's loop cannot open ten files
  // and leaves with "limited". It never closes those it got, which is why nothing is free when
  // openconfig comes. k1 then reads as the given default -1, not the stored 1.
  const Played played = Play("prlimit --nofile=10 -- ");
  ASSERT_EQ(played.process.code, 0) << (played.process.out + played.process.err);
  EXPECT_EQ(played.Result(), "limited true -1 false true") << played.log;
  // Had the failed read been taken for an empty file, closing would have left only k1=99 and lost
  // the other 49 keys.
  EXPECT_EQ(root.Read("game/save.zubff"), save);
  EXPECT_TRUE(played.Logged("HOST 0 ERR||" + InGame("save.zubff") + ": Too many open files")) << played.log;
  EXPECT_TRUE(played.Logged("SYS CANNOT WRITE SETTINGS FILE " + InGame("save.zubff")));
}

// A full disk: a file-size limit stands in for it everywhere; a small tmpfs
// gives the real one where the suite may mount.
const char* const kFullDiskScript =
    "local d = openfile('journal', 'w')\n"
    "local first = writefile(d, 'HEAD')\n"
    "local big = writefile(d, string.rep('x', 20000))\n"
    "closefile(d)\n"
    "openconfig('save')\n"
    "writeconfigstring('s', 'big', string.rep('y', 20000))\n"
    "local closed = closeconfig()\n"
    "error('RESULT ' .. tostring(first) .. ' ' .. tostring(big) .. ' ' .. tostring(closed), 0)";

TEST_F(SavesUnderFaults, AFullDiskLeavesWholeRecordsAndTheOldSave) {
  Game(kFullDiskScript);
  root.Write("game/save.zubff", "[s]\nk=1\n");
  // The limit counts for each file on its own: the journal would need 4 + 20000 bytes and the save
  // more than 20000, both above 8192. Passing the limit raises SIGXFSZ, which ends a process by
  // default, so exit code 0 also shows that the runner outlives the signal and sees an ordinary
  // write error.
  const Played played = Play("prlimit --fsize=8192 -- ");
  ASSERT_EQ(played.process.code, 0) << (played.process.out + played.process.err);
  EXPECT_EQ(played.Result(), "true false false");
  EXPECT_EQ(root.Read("game/journal.zubff"), "HEAD") << "the short write is undone";
  EXPECT_EQ(root.Read("game/save.zubff"), "[s]\nk=1\n");
  EXPECT_TRUE(played.Logged("HOST 0 ERR||" + InGame("journal.zubff") + ": File too large")) << played.log;
  EXPECT_TRUE(played.Logged("SYS CANNOT WRITE SETTINGS FILE " + InGame("save.zubff")));
  EXPECT_TRUE(played.Logged("HOST 0 ERR||" + InGame("save.zubff") + ": File too large"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(SavesUnderFaults, ARealFullDiskIsToldAsSuch) {
  // Being root is not enough in some containers, so a trial run of `true` in a new mount namespace
  // decides whether the test can go on.
  if (geteuid() != 0 || Shell("unshare --mount true").code != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  Game(kFullDiskScript);
  root.Write("game/save.zubff", "[s]\nk=1\n");
  fs::create_directory(root.File("disk"));
  // In a mount namespace of its own: the 16 KiB disk goes with the command.
  const std::string disk = root.File("disk");
  // The disk vanishes with the namespace, so the same shell has to copy its files to "after"
  // before it ends. The semicolon before the last cp makes that copy happen even if the runner
  // fails. The script's 20000 bytes are more than the 16384 the disk can hold.
  const std::string script =
      "mount -t tmpfs -o size=16k tmpfs " + ShellQuote(disk) + " && cp -a " + ShellQuote(GameDir()) + "/. " + ShellQuote(disk) + " && " +
      HeadlessCommand("--frames 2 --log " + ShellQuote(root.File("log")) + " " + ShellQuote(disk)) + "; cp -a " + ShellQuote(disk) +
      "/. " + ShellQuote(root.File("after"));
  fs::create_directory(root.File("after"));
  // Private propagation keeps the mount from showing up outside the command's namespace.
  const ProcessResult run = Shell("unshare --mount --propagation private sh -c " + ShellQuote(script));
  // This is the exit code of the last copy, not of the runner; how the game fared is read from the
  // log below.
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string log = root.Read("log");
  EXPECT_NE(log.find("ONGAMELOOP ERROR RESULT true false false\n"), std::string::npos) << log;
  EXPECT_NE(log.find("HOST 0 ERR||" + disk + "/journal.zubff: No space left on device\n"), std::string::npos) << log;
  EXPECT_NE(log.find("HOST 0 ERR||" + disk + "/save.zubff: No space left on device\n"), std::string::npos);
  EXPECT_EQ(root.Read("after/journal.zubff"), "HEAD");
  EXPECT_EQ(root.Read("after/save.zubff"), "[s]\nk=1\n");
  // TemporaryFiles looks in the game directory, but this run played in the copy on the small disk,
  // so the copied-back files are searched here.
  for (const auto& entry : fs::directory_iterator(root.File("after")))
    EXPECT_EQ(entry.path().filename().string().find(".zubtmp"), std::string::npos) << entry.path();
}

TEST_F(SavesUnderFaults, WritableFilesInADirectoryThatIsNotAreRewrittenInPlace) {
  ZUB_AS_PLAYER(player);
  Game("openconfig('save')\nwriteconfignumber('s', 'k', 2)\nerror('RESULT ' .. tostring(closeconfig()), 0)");
  root.Write("game/zub.ini", "[startup]\nfps=30\n");
  root.Write("game/save.zubff", "[s]\nk=1\n");
  HandOverToOrdinaryUser(root.Path());
  // Without write permission on the directory no file can be created or renamed in it, while the
  // files inside stay writable. A save by way of a temporary file is thus impossible, and writing
  // over the old file is the way left.
  chmod(GameDir().c_str(), 0555);
  const Played played = Play(player);
  // Restored before the first assertion, which may leave the test early: an ordinary user could
  // not empty the directory while it is 0555.
  chmod(GameDir().c_str(), 0755);
  ASSERT_EQ(played.process.code, 0) << (played.process.out + played.process.err);
  EXPECT_EQ(played.Result(), "true") << played.log;
  // The blank line at the end is the writer's own and was not in the files as set up. It shows
  // that zub.ini was really rewritten too, though its value is the same.
  EXPECT_EQ(root.Read("game/save.zubff"), "[s]\nk=2\n\n");
  EXPECT_EQ(root.Read("game/zub.ini"), "[startup]\nfps=30\n\n");
  EXPECT_FALSE(root.Exists("saves")) << "nothing new was written, so no saves folder";
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(SavesUnderFaults, AReadOnlyInstallKeepsItsSavesInTheSavesFolder) {
  ZUB_AS_PLAYER(player);
  Game("openconfig('scores')\n"
       "local best = readconfignumber('hi', 'best')\n"
       "writeconfignumber('hi', 'best', best + 100)\n"
       "local closed = closeconfig()\n"
       "local d = openfile('journal', 'w')\n"
       "local written = writefile(d, '+run')\n"
       "closefile(d)\n"
       "error('RESULT ' .. best .. ' ' .. tostring(closed) .. ' ' .. tostring(written) .. ' ' .."
       " tostring(fileexists('scores')), 0)");
  root.Write("game/zub.ini", "[startup]\nfps=30\n");
  root.Write("game/journal.zubff", "shipped");
  // The player owns everything but the game, which stays root's (or, for an
  // ordinary suite user, read-only).
  fs::create_directory(root.File("xdg"));
  HandOverToOrdinaryUser(root.Path());
  // This takes effect only when the suite runs as root. For an ordinary user chown fails, its
  // result is ignored, and the next command's removal of the write bits protects the game.
  Shell("chown -R 0:0 " + ShellQuote(GameDir()));
  Shell("chmod -R a-w " + ShellQuote(GameDir()));
  // The setting has to come before the player prefix, since the shell takes an assignment as
  // environment only at the start of a command.
  const std::string xdg = "XDG_DATA_HOME=" + ShellQuote(root.File("xdg")) + " ";
  const Played first = PlayWith(xdg + player, "");
  // The second run has to find what the first one saved. best is 0 in the first run, which stores
  // 100; the second reads 100 and stores 200.
  const Played second = PlayWith(xdg + player, "");
  Shell("chmod -R u+w " + ShellQuote(GameDir()));

  ASSERT_EQ(first.process.code, 0) << first.process.err;
  EXPECT_EQ(first.Result(), "0 true true true") << first.log;
  EXPECT_EQ(second.Result(), "100 true true true") << second.log;
  EXPECT_TRUE(second.Logged("SYS FIXING FPS: 30"));
  // One line says where; the folder is named by the game directory and a hash.
  const std::regex notice("zub-headless: " + GameDir() + "/ cannot be written; new saves go to " + root.File("xdg") +
                          "/zub/game-[0-9a-f]{8}/\n");
  EXPECT_TRUE(std::regex_search(first.process.err, notice)) << first.process.err;
  // A single folder after two runs means that both worked out the same name for the same game
  // directory; otherwise the second would have started without the first one's scores.
  ASSERT_EQ(std::distance(fs::directory_iterator(root.File("xdg/zub")), fs::directory_iterator()), 1);
  const std::string saves = fs::directory_iterator(root.File("xdg/zub"))->path().string();
  // Read takes a path below the root, so the root's path and the slash after it are cut off.
  EXPECT_EQ(root.Read(saves.substr(root.Path().size() + 1) + "/scores.zubff"), "[hi]\nbest=200\n\n");
  // The shipped journal was carried over before the first write, and each run added its own "+run"
  // behind it, so opening with 'w' did not empty the file.
  EXPECT_EQ(root.Read(saves.substr(root.Path().size() + 1) + "/journal.zubff"), "shipped+run+run");
  EXPECT_EQ(root.Read(saves.substr(root.Path().size() + 1) + "/zub.ini"), "[startup]\nfps=30\n\n");
  // The install itself is as it was shipped.
  EXPECT_EQ(root.Read("game/journal.zubff"), "shipped");
  EXPECT_EQ(root.Read("game/zub.ini"), "[startup]\nfps=30\n");
  EXPECT_FALSE(root.Exists("game/scores.zubff"));
}

// No saves folder can be made (the data home lies in a folder the player
// cannot write, or is a file): the start says so instead of naming a folder
// that cannot exist, and the game's writes fail with their usual results,
// making nothing anywhere.
TEST_F(SavesUnderFaults, WhenNoSavesFolderCanBeMadeSavesAreOff) {
  ZUB_AS_PLAYER(player);
  const std::string writes =
      "local d = openfile('journal', 'w')\n"
      "openconfig('scores')\n"
      "error('RESULT ' .. tostring(d) .. ' ' .. tostring(writeconfignumber('hi', 'best', 1)) .. ' ' .."
      " tostring(closeconfig()), 0)";
  root.Write("source/main.zub", OnceScript(writes));
  Game(writes);
  fs::create_directory(root.File("locked"));
  root.Write("home-file", "");
  HandOverToOrdinaryUser(root.Path());
  Shell("chown 0:0 " + ShellQuote(root.File("locked")) + " && chmod 555 " + ShellQuote(root.File("locked")));
  Shell("chown -R 0:0 " + ShellQuote(GameDir()) + " && chmod -R a-w " + ShellQuote(GameDir()));
  struct Case {
    std::string home, game, cause;
  };
  const std::vector<Case> cases = {
      {root.File("locked/data"), root.File("source"), root.File("locked") + " cannot be written (Permission denied)"},
      {root.File("home-file/data"), root.File("source"), root.File("home-file") + " is not a folder"},
      {root.File("locked/data"), GameDir(), root.File("locked") + " cannot be written (Permission denied)"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = Shell("XDG_DATA_HOME=" + ShellQuote(c.home) + " " + player +
                                    HeadlessCommand("--frames 2 --log " + ShellQuote(root.File("log")) + " " +
                                                    ShellQuote(c.game)));
    const std::string log = root.Read("log");
    EXPECT_NE(run.err.find("zub-headless: saves are off: " + c.cause + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("saves go to"), std::string::npos) << run.err;
    EXPECT_NE(log.find("SYS ONGAMELOOP ERROR RESULT false true false\n"), std::string::npos) << log;
  }
  Shell("chmod -R u+w " + ShellQuote(GameDir()));
  EXPECT_FALSE(fs::exists(root.File("locked/data")));
  EXPECT_EQ(std::distance(fs::directory_iterator(root.File("source")), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(GameDir()), fs::directory_iterator()), 1);
}

TEST_F(SavesUnderFaults, WithoutAGameNoSavesFolderIsMade) {
  ZUB_AS_PLAYER(player);
  // A directory that cannot be written and holds no game, and one that is missing.
  fs::create_directory(root.File("xdg"));
  HandOverToOrdinaryUser(root.Path());
  Shell("chown 0:0 " + ShellQuote(GameDir()) + " && chmod 555 " + ShellQuote(GameDir()));
  const std::string xdg = "XDG_DATA_HOME=" + ShellQuote(root.File("xdg")) + " ";
  const Played readOnly = PlayWith(xdg + player, "");
  EXPECT_EQ(readOnly.process.err.find("saves go to"), std::string::npos) << readOnly.process.err;
  EXPECT_EQ(readOnly.process.code, 1);  // no game
  // The directory named here does not exist. Neither the runner nor its search for a writable
  // place may create it or leave anything under xdg.
  Shell(xdg + player + HeadlessCommand("--frames 2 " + ShellQuote(root.File("missing"))));
  EXPECT_TRUE(fs::is_empty(root.File("xdg")));
  EXPECT_TRUE(fs::is_empty(GameDir()));
  EXPECT_FALSE(root.Exists("missing"));
}

TEST_F(SavesUnderFaults, MemoryRunningOutInAScriptIsAScriptError) {
  Game("t = {}\nfor i = 1, 1e7 do t[#t + 1] = string.rep(i, 100) end");
  // Each number gives a different string of at least 100 bytes, and the global table keeps them
  // all reachable, so the collector can free none and the limit is reached long before 1e7 rounds.
  // The run still ends with code 0, as after other script errors.
  const Played played = PlayWith("", "--memory-limit 8");
  EXPECT_EQ(played.process.code, 0) << (played.process.out + played.process.err);
  EXPECT_TRUE(played.Logged("SYS ONGAMELOOP ERROR not enough memory")) << played.log;
  EXPECT_TRUE(played.Logged("HOST 0 ERR||not enough memory"));
  // A limit of 0 is refused on the command line with exit code 2; it does not mean "no limit".
  EXPECT_EQ(Shell(HeadlessCommand("--memory-limit 0 " + ShellQuote(GameDir()))).code, 2);
}

TEST_F(SavesUnderFaults, TheLogKeepsEveryLineOfARunThatIsKilled) {
  // The first frame logs, then the script never returns.
  root.Write("game/zub.dat", *BuildArchive({Member("main.zub", "function onmainloop() while true do end end")}));
  // The step limit of 0 keeps the watchdog out of the way, so the endless loop lasts until the
  // kill.
  const std::string command =
      HeadlessCommand("--frames 2 --step-limit 0 --log " + ShellQuote(root.File("log")) + " " + ShellQuote(GameDir()));
  // Waits until the wanted line is in the log, at most 200 times 0.05 s, about 10 s, and then
  // kills. SIGKILL gives the process no chance to flush, so what the log holds afterwards must
  // have left the process's buffers line by line.
  const ProcessResult run = Shell(command + " & pid=$!; for i in $(seq 200); do "
                                       "grep -q 'onmainloop function found' " + ShellQuote(root.File("log")) +
                                       " 2>/dev/null && break; sleep 0.05; done; kill -9 $pid");
  (void)run;
  const std::string log = root.Read("log");
  EXPECT_NE(log.find("SYS onmainloop function found!\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SYS * REGISTERED "), std::string::npos);
}

}  // namespace
}  // namespace zub::testing
