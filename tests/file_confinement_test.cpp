// Scripts reach files of the game directory only, whatever name they give.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/confined_directory.h"
#include "platform/game_files.h"
#include "storage/settings_file.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

// The game directory sits one level down in the temporary directory, next to two secret files, so
// a single step up from it is enough to reach them. Each test ends with ExpectOutsideUntouched,
// which compares what lies outside with what SetUp put there.
class FileConfinement : public HostFixture {
 protected:
  void SetUp() override {
    fs::create_directories(dir.File("game/sub"));
    gameDirectory = dir.File("game");
    HostFixture::SetUp();
    dir.Write("secret.zubff", "S");
    dir.Write("secret.txt", "T");
    Run("root = '" + dir.Path() + "'");
  }
  // The three entries are game, secret.zubff and secret.txt. An openfile('../new', 'w') that got
  // through would leave new.zubff as a fourth, even with both secrets unchanged.
  void ExpectOutsideUntouched() {
    EXPECT_EQ(dir.Read("secret.zubff"), "S");
    EXPECT_EQ(dir.Read("secret.txt"), "T");
    // Nothing new beside the game directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);
  }
};

TEST_F(FileConfinement, NoFunctionReachesAFileOutsideTheGameDirectory) {
  // Own-file names (".zubff" is added) and external names for the same two files.
  const char* ownNames[] = {"'../secret'", "'sub/../../secret'", "root .. '/secret'", "'../new'",
                            "'./../secret'", "'sub//../../secret'"};
  const char* externalNames[] = {"'../secret.txt'", "'sub/../../secret.txt'", "root .. '/secret.txt'",
                                 "'../secret.zubff'", "'..'"};
  for (const char* name : ownNames) {
    // Each entry is a Lua expression with its own quotes, not a bare name, so that root ..
    // '/secret' is joined by the script; Eval(n) further down yields the finished name that the
    // message carries.
    const std::string n = name;
    ClearLog();
    EXPECT_EQ(Eval("openfile(" + n + ", 'r')"), "false") << n;
    EXPECT_EQ(Eval("openfile(" + n + ", 'w')"), "false") << n;
    EXPECT_EQ(Eval("openfile(" + n + ", 'r', false)"), "false") << n;
    EXPECT_EQ(Eval("fileexists(" + n + ")"), "false") << n;
    EXPECT_EQ(Eval("deletefile(" + n + ")"), "false") << n;
    EXPECT_EQ(Eval("openresext(" + n + " .. '.zubff')"), "false") << n;
    EXPECT_TRUE(Logged("HOST 0 ERR||OPENFILE - UNABLE TO OPEN FILE " + Eval(n))) << n;
  }
  for (const char* name : externalNames) {
    const std::string n = name;
    EXPECT_EQ(Eval("openfile(" + n + ", 'r', true)"), "false") << n;
    EXPECT_EQ(Eval("openfile(" + n + ", 'w', true)"), "false") << n;
    EXPECT_EQ(Eval("openresext(" + n + ")"), "false") << n;
    EXPECT_EQ(Eval("openresext(" + n + ", true)"), "false") << n;
  }
  // A refused open must not keep a descriptor slot: the table has not grown at all after the
  // attempts above.
  EXPECT_EQ(Tables().files.Length(), 0);
  EXPECT_EQ(Eval("closeres()"), "false");
  ExpectOutsideUntouched();
}

TEST_F(FileConfinement, NamesInsideTheGameDirectoryStillWork) {
  dir.Write("game/sub/level.txt", "L");
  EXPECT_EQ(Eval("openresext('sub/level.txt')"), "1");
  EXPECT_EQ(Eval("readfile(openfile('sub/level.txt', 'r', true), 1)"), "L");
  EXPECT_EQ(Eval("writefile(openfile('sub/save', 'w'), 'x')"), "true");
  // The expression is true only when both calls succeed. The descriptor from the line above is
  // still open, so this also deletes a file that is in use.
  EXPECT_EQ(Eval("fileexists('sub/save') and deletefile('sub/save')"), "true");
  // ".." inside a component is an ordinary name.
  EXPECT_EQ(Eval("writefile(openfile('..save', 'w'), 'y')"), "true");
  EXPECT_EQ(dir.Read("game/..save.zubff"), "y");
  ExpectOutsideUntouched();
}

// Symbolic links inside the game directory: one that stays inside works, one
// that leads out (or is absolute) is refused, with the cause told. The same
// for openat2 and for the walk that stands in for it where the kernel lacks it.
class LinkConfinement : public FileConfinement, public ::testing::WithParamInterface<bool> {
 protected:
  // The resolver is chosen before the base SetUp, so no lookup of the test runs under the other
  // one. Relative link targets count from the directory that holds the link: ../sub inside
  // game/sub leads back to game/sub, while ../.. from there leads to the parent of game.
  void SetUp() override {
    ConfinedDirectory::UseComponentWalk(GetParam());
    FileConfinement::SetUp();
    Link("sub", "game/inside");
    Link("../sub", "game/sub/back");
    Link("..", "game/out");
    Link("../..", "game/sub/up");
    Link(dir.Path(), "game/absolute");
    Link("../secret.zubff", "game/secretlink.zubff");
    Link("loop", "game/loop");
  }
  // The switch is static and outlives the fixture, so it goes back to false for tests that run
  // later in the same process.
  void TearDown() override {
    ConfinedDirectory::UseComponentWalk(false);
    FileConfinement::TearDown();
  }
  void Link(const std::string& target, const std::string& name) { fs::create_symlink(target, dir.File(name)); }
  std::string InGame(const std::string& name) { return dir.File("game/" + name); }
};

TEST_P(LinkConfinement, LinksThatLeaveTheGameDirectoryAreRefused) {
  for (const std::string name : {"out/secret", "sub/up/secret", "absolute/secret", "secretlink"}) {
    ClearLog();
    const std::string n = "'" + name + "'";
    EXPECT_EQ(Eval("openfile(" + n + ", 'r')"), "false") << name;
    EXPECT_EQ(Eval("openfile(" + n + ", 'w')"), "false") << name;
    EXPECT_EQ(Eval("fileexists(" + n + ")"), "false") << name;
    EXPECT_EQ(Eval("deletefile(" + n + ")"), "false") << name;
    EXPECT_EQ(Eval("openresext(" + n + " .. '.zubff')"), "false") << name;
    // openconfig succeeds even for a refused name; the refusal shows as false from closeconfig,
    // after a value has been set that would have overwritten the secret.
    EXPECT_EQ(Eval("openconfig(" + n + ")"), "true") << name;
    Run("writeconfigstring('s', 'k', 'overwritten')");
    EXPECT_EQ(Eval("closeconfig()"), "false") << name;
    EXPECT_TRUE(Logged("HOST 0 ERR||" + InGame(name) + ".zubff: the name leads outside the game directory"))
        << name;
  }
  EXPECT_EQ(Eval("openfile('loop/x', 'w')"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR||" + InGame("loop/x.zubff") + ": Too many levels of symbolic links"));
  // deletefile was tried on this name too: the link itself must survive, not just the file it
  // points to.
  EXPECT_TRUE(fs::is_symlink(dir.File("game/secretlink.zubff")));
  ExpectOutsideUntouched();
}

TEST_P(LinkConfinement, LinksThatStayInsideWork) {
  EXPECT_EQ(Eval("writefile(openfile('inside/a', 'w'), 'A')"), "true");
  EXPECT_EQ(Eval("writefile(openfile('sub/back/b', 'w'), 'B')"), "true");
  EXPECT_EQ(dir.Read("game/sub/a.zubff"), "A");
  EXPECT_EQ(dir.Read("game/sub/b.zubff"), "B");
  EXPECT_EQ(Eval("fileexists('inside/a') and deletefile('inside/a') and not fileexists('sub/a')"), "true");
  EXPECT_EQ(Eval("openresext('sub/back/b.zubff')"), "1");
  ExpectOutsideUntouched();
}

TEST_P(LinkConfinement, ALinkedSettingsFileIsWrittenThroughAndStaysALink) {
  fs::create_directory(dir.File("game/conf"));
  dir.Write("game/conf/player.ini", "[startup]\nfps=30\n");
  Link("conf/player.ini", "game/zub.ini");
  Link("conf/slot1.zubff", "game/slot.zubff");  // not there yet: made at its target
  SettingsFile startup("zub.ini", &game->Files());
  startup.Open();
  // Nothing was set, yet Close writes the file: the extra blank line in the text read next shows
  // that the write went through the link to conf/player.ini.
  EXPECT_TRUE(startup.Close());
  EXPECT_EQ(dir.Read("game/conf/player.ini"), "[startup]\nfps=30\n\n");
  EXPECT_EQ(Eval("openconfig('slot') and writeconfignumber('s', 'k', 7) and closeconfig()"), "true");
  EXPECT_EQ(dir.Read("game/conf/slot1.zubff"), "[s]\nk=7\n\n");
  // A rename onto the link's own name would have turned it into a regular file.
  EXPECT_TRUE(fs::is_symlink(dir.File("game/zub.ini")));
  EXPECT_TRUE(fs::is_symlink(dir.File("game/slot.zubff")));

  // A settings file linked to one outside is neither read nor replaced.
  fs::remove(dir.File("game/zub.ini"));
  Link("../secret.txt", "game/zub.ini");
  SettingsFile outside("zub.ini", &game->Files());
  outside.Open();
  outside.WriteString("startup", "fps", "5");
  EXPECT_FALSE(outside.Close());
  EXPECT_TRUE(Logged("HOST 0 ERR||" + InGame("zub.ini") + ": the name leads outside the game directory"));
  EXPECT_TRUE(fs::is_symlink(dir.File("game/zub.ini")));
  ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Resolvers, LinkConfinement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // false leaves the walk unforced and true forces it, so each
                           // LinkConfinement test runs twice and its name tells which resolver
                           // failed.
                           return info.param ? std::string("ComponentWalk") : std::string("Openat2");
                         });

}  // namespace
}  // namespace zub::testing
