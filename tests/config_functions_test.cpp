/*
 * Runs the settings file functions that scripts call and checks both their results and the bytes
 * left on disk. Run and Eval execute script text on the fixture's host, while dir gives the tests
 * direct access to the game directory. One settings file is open at a time: openconfig or
 * openconfigext selects it, the read and write calls use it, and closeconfig writes it out.
 * Opening another file or tearing down the host also writes the open one, so a test must cause one
 * of these before it reads the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/settings_file.h"
#include "support/host_fixture.h"

namespace zub {
namespace {

// The outside name is built from the temporary directory's own name, so tests running side by side
// do not meet in the shared parent. filename() is empty for a path that ends in a slash, so this
// relies on dir.Path() having none.
class ConfigFunctions : public testing::HostFixture {
 protected:
  // A name in the directory above the game directory, unique to this test.
  std::string OutsideName() const { return std::filesystem::path(dir.Path()).filename().string() + "-outside"; }
  std::string OutsidePath(const std::string& suffix) const {
    return std::filesystem::path(dir.Path()).parent_path().string() + "/" + OutsideName() + suffix;
  }
};

TEST_F(ConfigFunctions, CloseWritesKeysNewestFirst) {
  // Section b is made after a, and w after z, so both come first in the file. Numbers lose their
  // fraction towards zero: 3.9 is kept as 3 and -3.9 as -3, where rounding down would give -4.
  Run("openconfig('save')\n"
      "writeconfigstring('a', 'x', '1')\n"
      "writeconfigstring('a', 'y', 2)\n"
      "writeconfignumber('b', 'z', 3.9)\n"
      "writeconfignumber('b', 'w', -3.9)\n");
  EXPECT_FALSE(dir.Exists("save.zubff"));  // held until closed
  EXPECT_EQ(Eval("closeconfig()"), "true");
  EXPECT_EQ(dir.Read("save.zubff"), "[b]\nw=-3\nz=3\n\n[a]\ny=2\nx=1\n\n");
  EXPECT_EQ(Eval("closeconfig()"), "true");  // with nothing open too
}

TEST_F(ConfigFunctions, ReadsWithDefaults) {
  dir.Write("opts.zubff", "[video]\nscale=2\nname=hero\n");
  Run("openconfig('opts')");
  EXPECT_EQ(Number("readconfignumber('video', 'scale')"), 2);
  EXPECT_EQ(Number("readconfignumber('video', 'absent')"), 0);
  EXPECT_EQ(Number("readconfignumber('video', 'absent', 7.8)"), 7);
  EXPECT_EQ(Eval("readconfigstring('video', 'name')"), "hero");
  EXPECT_EQ(Eval("readconfigstring('video', 'absent')"), "");
  EXPECT_EQ(Eval("readconfigstring('video', 'absent', 'dflt')"), "dflt");
  EXPECT_EQ(Eval("readconfigstring('video', 'absent', {})"), "");
  EXPECT_EQ(Eval("readconfigstring(1, 2, 3)"), "3");  // numbers are taken as their text
}

TEST_F(ConfigFunctions, NothingOpenIsReported) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"readconfignumber('s', 'k')", "READCONFIGNUMBER: SETTINGS FILE NOT OPENED"},
      {"readconfigstring('s', 'k')", "READCONFIGSTRING: SETTINGS FILE NOT OPENED"},
      {"writeconfignumber('s', 'k', 1)", "WRITECONFIGNUMBER: SETTINGS FILE NOT OPENED"},
      {"writeconfigstring('s', 'k', 'v')", "WRITECONFIGSTRING: SETTINGS FILE NOT OPENED"},
  };
  // Every refused call is reported twice, as a system line and as a host error with the same
  // message, and returns false to the script. The log is cleared first so that a message from an
  // earlier case cannot match.
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_EQ(Eval(c.call), "false") << c.call;
    EXPECT_TRUE(Logged(std::string("SYS ") + c.message)) << c.call;
    EXPECT_TRUE(Logged(std::string("HOST 0 ERR||") + c.message)) << c.call;
  }
}

TEST_F(ConfigFunctions, ArgumentsThatAreNotTextChangeNothing) {
  Run("openconfig('keep')\nwriteconfigstring('s', 'k', 'v')");
  // A nil, a table, a boolean and a missing argument are all refused with false. openconfig({}) is
  // refused before the open file is given up, unlike an open that fails on its path.
  for (const char* call : {"writeconfigstring(nil, 'k', 'x')", "writeconfigstring('s', {}, 'x')",
                           "writeconfigstring('s', 'k', nil)", "writeconfignumber('s', true, 1)",
                           "readconfigstring({}, 'k')", "readconfignumber('s', nil)", "openconfig({})",
                           "openconfigext()"})
    EXPECT_EQ(Eval(call), "false") << call;
  EXPECT_EQ(Eval("readconfigstring('s', 'k')"), "v");  // still the same file, unchanged
  Run("closeconfig()");
  EXPECT_EQ(dir.Read("keep.zubff"), "[s]\nk=v\n\n");
}

TEST_F(ConfigFunctions, ScrambledFileReadsBackWithItsKeyOnly) {
  Run("openconfig('secret', 300)\nwriteconfigstring('player', 'name', 'ann')\ncloseconfig()");
  // Only the low byte of the key counts: 300 & 0xFF is 44. Section, item name and value are
  // scrambled one by one, while the brackets, the equals sign and the line ends stay plain.
  const uint8_t key = 300 & 0xFF;
  const std::string written = dir.Read("secret.zubff");
  EXPECT_EQ(written, "[" + ScrambleText("player", key) + "]\n" + ScrambleText("name", key) + "=" +
                         ScrambleText("ann", key) + "\n\n");
  EXPECT_EQ(Eval("(openconfig('secret', 300) and readconfigstring('player', 'name'))"), "ann");
  Run("openconfig('secret')");  // without the key: the digits themselves
  EXPECT_EQ(Eval("readconfigstring('" + ScrambleText("player", key) + "', '" + ScrambleText("name", key) + "')"),
            ScrambleText("ann", key));
  Run("closeconfig()");

  // A plain file opened with a key: names and values that do not decode are held as "-", so [ab]
  // with k=v is read back as item "-" in section "-".
  dir.Write("plain.zubff", "[ab]\nk=v\nabc=def\n");
  Run("openconfig('plain', 5)");
  EXPECT_EQ(Eval("readconfigstring('-', '-')"), "-");
  EXPECT_EQ(Number("readconfignumber('-', '" + ScrambleText("abc", 5) + "', 9)"), 9);  // undecodable items only
  Run("closeconfig()");

  // A negative key is cut to a byte as well, so -1 and 255 read the same file.
  Run("openconfig('neg', -1)\nwriteconfignumber('s', 'k', 1)\ncloseconfig()");
  SettingsFile negative("neg.zubff", &game->Files());
  negative.SetScrambleKey(255);
  EXPECT_EQ(negative.ReadNumber("s", "k", 0), 1);
}

TEST_F(ConfigFunctions, ZubIniByAnyCaseIsThePlayersFileInPlainText) {
  dir.Write("zub.ini", "[startup]\nfps=30\n");
  for (const char* name : {"zub.ini", "ZUB.INI", "Zub.Ini"}) {
    Run(std::string("openconfig('") + name + "', 77)");
    EXPECT_EQ(Number("readconfignumber('startup', 'fps')"), 30) << name;
    Run("closeconfig()");
  }
  // The key 77 was ignored for this name, so the text is still plain. The extra empty line shows
  // that closing rewrites a file that was only read.
  EXPECT_EQ(dir.Read("zub.ini"), "[startup]\nfps=30\n\n");
  EXPECT_FALSE(dir.Exists("ZUB.INI.zubff"));

  // openconfigext takes the name as it is, and its key applies even to zub.ini:
  // the plain items do not decode, and what is written back is scrambled.
  Run("openconfigext('zub.ini', 77)\ncloseconfig()");
  // Section, name and value were all read as "-", and closing scrambles each of them with the same
  // key, so the original text is lost.
  const std::string dash = ScrambleText("-", 77);
  EXPECT_EQ(dir.Read("zub.ini"), "[" + dash + "]\n" + dash + "=" + dash + "\n\n");
  Run("openconfigext('notes.txt')\nwriteconfigstring('a', 'b', 'c')\ncloseconfig()");
  EXPECT_EQ(dir.Read("notes.txt"), "[a]\nb=c\n\n");
}

TEST_F(ConfigFunctions, OpeningAgainWritesTheFirstFileBeforeReading) {
  Run("openconfig('twice')\nwriteconfigstring('s', 'k', 'v')");
  // The second open can only find v if the first file was written before the new one was read;
  // nothing closed it in between.
  EXPECT_EQ(Eval("(openconfig('twice') and readconfigstring('s', 'k'))"), "v");
  host.reset();  // the teardown writes what is still open
  EXPECT_EQ(dir.Read("twice.zubff"), "[s]\nk=v\n\n");
}

TEST_F(ConfigFunctions, ScriptsCannotReachFilesOutsideTheGameDirectory) {
  const std::string outsideFile = OutsidePath(".zubff");
  {
    std::ofstream(outsideFile) << "[s]\nk=secret\n";
  }
  const std::string up = "../" + OutsideName();
  struct Case {
    std::string call;
    std::string message;
  } cases[] = {
      {"openconfig('" + up + "')", "OPENCONFIG: CANNOT OPEN SETTINGS FILE " + up},
      {"openconfigext('" + up + ".zubff')", "OPENCONFIGEXT: CANNOT OPEN SETTINGS FILE " + up + ".zubff"},
      {"openconfigext('" + outsideFile + "')", "OPENCONFIGEXT: CANNOT OPEN SETTINGS FILE " + outsideFile},
      {"openconfig('sub/../../" + OutsideName() + "')",
       "OPENCONFIG: CANNOT OPEN SETTINGS FILE sub/../../" + OutsideName()},
      {"openconfig(string.rep('n', 300))", "OPENCONFIG: CANNOT OPEN SETTINGS FILE " + std::string(300, 'n')},
      {"openconfig('a\\0b')", std::string("OPENCONFIG: CANNOT OPEN SETTINGS FILE a")},
  };
  for (const Case& c : cases) {
    // A file is opened before every case so that the refused open has something to let go of. If
    // it stayed open, the write below would succeed and change the wrong file.
    Run("openconfig('inside')");
    ClearLog();
    EXPECT_EQ(Eval(c.call), "false") << c.call;
    EXPECT_TRUE(Logged("SYS " + c.message)) << c.call;
    // No file is open afterwards: reads and writes fail instead of going anywhere.
    EXPECT_EQ(Eval("readconfigstring('s', 'k')"), "false") << c.call;
    EXPECT_EQ(Eval("writeconfigstring('s', 'k', 'changed')"), "false") << c.call;
    Run("closeconfig()");
  }
  // The outside file must keep its exact content, which shows that no refused call wrote to it.
  std::ifstream in(outsideFile);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "[s]\nk=secret\n");
  EXPECT_FALSE(std::filesystem::exists(OutsidePath(".zubff.zubff")));
  std::filesystem::remove(outsideFile);
  EXPECT_TRUE(dir.Exists("inside.zubff"));  // the open file was written before the refused open
}

}  // namespace
}  // namespace zub
