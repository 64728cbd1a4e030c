// Scripts reach files of the game directory only, whatever name they give.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/game_files.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

class FileConfinement : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    fs::create_directories(dir.File("game/sub"));
    SetGameDirectory(dir.File("game"));
    dir.Write("secret.zubff", "S");
    dir.Write("secret.txt", "T");
    Run("root = '" + dir.Path() + "'");
  }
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
  EXPECT_EQ(host->files.HandleCount(), 0);
  EXPECT_EQ(Eval("closeres()"), "false");
  ExpectOutsideUntouched();
}

TEST_F(FileConfinement, NamesInsideTheGameDirectoryStillWork) {
  dir.Write("game/sub/level.txt", "L");
  EXPECT_EQ(Eval("openresext('sub/level.txt')"), "1");
  EXPECT_EQ(Eval("readfile(openfile('sub/level.txt', 'r', true), 1)"), "L");
  EXPECT_EQ(Eval("writefile(openfile('sub/save', 'w'), 'x')"), "true");
  EXPECT_EQ(Eval("fileexists('sub/save') and deletefile('sub/save')"), "true");
  // ".." inside a component is an ordinary name.
  EXPECT_EQ(Eval("writefile(openfile('..save', 'w'), 'y')"), "true");
  EXPECT_EQ(dir.Read("game/..save.zubff"), "y");
  ExpectOutsideUntouched();
}

}  // namespace
}  // namespace zub::testing
