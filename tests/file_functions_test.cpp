/*
 * Drives the script file functions through Lua snippets and compares their results, as text, with
 * the log and the files on disk. Within one test the descriptor table, the Lua globals and the
 * temporary directory carry over from call to call, so the expected descriptor numbers depend on
 * which earlier opens were closed. openfile, fileexists and deletefile add .zubff to a name unless
 * an external file is asked for, so scripts pass one name and the checks read another.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_fixture.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

class FileFunctions : public HostFixture {
 protected:
  void ExpectReported(const std::string& text) {
    EXPECT_TRUE(Logged("SYS " + text)) << text;
    EXPECT_TRUE(Logged("HOST 0 ERR||" + text)) << text;
  }
  // The iteration holds a descriptor of its own on /proc/self/fd, and it is counted too. Only the
  // difference between two counts means anything, as in TeardownClosesEveryOpenFile.
  int OpenDescriptors() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) count += entry.exists() ? 1 : 0;
    return count;
  }
};

TEST_F(FileFunctions, DescriptorsZeroToNineThenTheEleventhFails) {
  EXPECT_EQ(Tables().files.Length(), 0);
  EXPECT_EQ(Eval("openfile('f0', 'w')"), "0");
  EXPECT_TRUE(Logged("SYS OPENED FILE DESCRIPTOR: 0"));
  EXPECT_EQ(Tables().files.Length(), 1);
  Run("for i = 1, 9 do assert(openfile('f' .. i, 'w') == i) end");
  EXPECT_EQ(Tables().files.Length(), 10);
  EXPECT_EQ(Eval("openfile('f10', 'w')"), "false");
  ExpectReported("OPENFILE - UNABLE TO OPEN FILE f10");
  EXPECT_FALSE(dir.Exists("f10.zubff"));
  // The lowest free descriptor is handed out again.
  EXPECT_EQ(Eval("closefile(3)"), "true");
  EXPECT_EQ(Eval("closefile(0)"), "true");
  EXPECT_EQ(Eval("openfile('again', 'w')"), "0");
  EXPECT_EQ(Eval("openfile('again', 'r')"), "3");
  EXPECT_EQ(Tables().files.Length(), 10);
  // Closing what is not open.
  for (const char* d : {"10", "-1", "4294967296"}) {
    ClearLog();
    EXPECT_EQ(Eval(std::string("closefile(") + d + ")"), "false") << d;
  }
  // ClearLog runs before each call, so only the last message is left: 4294967296 is held at
  // 2147483647. Had it wrapped to 32 bits it would have become 0, an open descriptor, and closed
  // the wrong file.
  ExpectReported("CLOSEFILE - UNABLE TO CLOSE FILE 2147483647");
  Run("closefile(5)");
  ClearLog();
  EXPECT_EQ(Eval("closefile(5)"), "false");
  ExpectReported("CLOSEFILE - UNABLE TO CLOSE FILE 5");
}

TEST_F(FileFunctions, HandleArrayGrowsToTheHighestDescriptorOnly) {
  Run("assert(openfile('a', 'w') == 0) assert(openfile('b', 'w') == 1) closefile(0) closefile(1)");
  // Length is the size of the array and not the number of open files: both are closed here and it
  // still says 2.
  EXPECT_EQ(Tables().files.Length(), 2);
  Run("assert(openfile('a', 'w') == 0)");
  EXPECT_EQ(Tables().files.Length(), 2);  // never shrinks, never grows past need
}

TEST_F(FileFunctions, ReadingCreatesAMissingOwnFile) {
  EXPECT_EQ(Eval("openfile('new', 'r')"), "0");
  ASSERT_TRUE(dir.Exists("new.zubff"));
  EXPECT_EQ(fs::file_size(dir.File("new.zubff")), 0u);
  EXPECT_EQ(Eval("readfile(0, 1)"), "false");
  EXPECT_EQ(Eval("readfile(0, 0) == ''"), "true");
  EXPECT_EQ(Eval("readfile(0, -1)"), "false");
  EXPECT_EQ(Eval("readfile(7, 0)"), "false");  // not open
  // Any mode but "write" and "w" reads.
  EXPECT_EQ(Eval("openfile('other', 'W')"), "1");
  // The descriptor was opened for reading because W is not w, so a byte cannot be written, while a
  // text with nothing to write succeeds below.
  EXPECT_EQ(Eval("writefile(1, 'x')"), "false");
  EXPECT_EQ(Eval("writefile(1, '')"), "true") << "an empty text on any open descriptor";
  EXPECT_EQ(Eval("writefile(1, '\\0x')"), "true") << "empty up to its zero byte";
  EXPECT_EQ(fs::file_size(dir.File("other.zubff")), 0u);
}

TEST_F(FileFunctions, WritingAppendsAndReopeningNeverEmpties) {
  Run("local d = openfile('save', 'w') assert(writefile(d, 'ab')) closefile(d)");
  Run("local d = openfile('save', 'write') assert(writefile(d, 'cd')) closefile(d)");
  EXPECT_EQ(dir.Read("save.zubff"), "abcd");
  // Two descriptors on one file, written in turn.
  Run("local a, b = openfile('save', 'w'), openfile('save', 'w')"
      "assert(writefile(a, '1')) assert(writefile(b, '2')) assert(writefile(a, '3'))");
  // Each write lands at the end of the file and is there before the next one starts. With separate
  // offsets both descriptors would start at 4, so 2 would replace 1 and the result would be
  // abcd23.
  EXPECT_EQ(dir.Read("save.zubff"), "abcd123");
  // A reader sees what a writer wrote while both are open.
  Run("r = openfile('save', 'r') w = openfile('save', 'w')");
  EXPECT_EQ(Eval("readfile(r, 7)"), "abcd123");
  // Hitting the end is not remembered: the same descriptor reads the Z once the writer has added
  // it.
  EXPECT_EQ(Eval("readfile(r, 1)"), "false");
  Run("assert(writefile(w, 'Z'))");
  EXPECT_EQ(Eval("readfile(r, 1)"), "Z");
}

TEST_F(FileFunctions, WritefileStopsAtTheFirstZeroByte) {
  Run("d = openfile('t', 'w')");
  EXPECT_EQ(Eval("writefile(d, 'ab\\0cd')"), "true");
  EXPECT_EQ(Eval("writefile(d, '')"), "true");
  EXPECT_EQ(Eval("writefile(d, 12)"), "true");  // a number is its text
  EXPECT_EQ(Eval("writefile(d, {})"), "false");
  EXPECT_EQ(Eval("writefile(d)"), "false");
  EXPECT_EQ(Eval("writefile(9, 'x')"), "false");
  EXPECT_EQ(dir.Read("t.zubff"), "ab12");
}

TEST_F(FileFunctions, ReadfileReturnsExactlyCountBytesOrFalse) {
  // The literal is in two pieces because the zero and the digits 56 would otherwise be read as one
  // octal escape. The length of 10 keeps the zero byte, at which a plain C string would end.
  dir.Write("data.zubff", std::string("0123\0" "56789", 10));
  Run("d = openfile('data', 'r')");
  EXPECT_EQ(Eval("readfile(d, 6) == '0123\\0' .. '5'"), "true");
  EXPECT_EQ(Eval("readfile(d, 5)"), "false");  // 4 left: consumed anyway
  EXPECT_EQ(Eval("posfile(d)"), "10");
  // Counts far beyond the file fail the same way, without asking for the memory.
  for (const char* count : {"2^31", "2^40", "2^31 - 1"}) {
    // Each round starts at 2 with eight bytes left. The failed read still takes them, which is why
    // the position ends at 10.
    Run("posfile(d, 2, 's')");
    EXPECT_EQ(Eval(std::string("readfile(d, ") + count + ")"), "false") << count;
    EXPECT_EQ(Eval("posfile(d)"), "10") << count;
  }
}

TEST_F(FileFunctions, PosfileQueriesAndMovesFromEachOrigin) {
  dir.Write("p.zubff", "0123456789");
  Run("d = openfile('p', 'r')");
  // With one argument posfile returns the position; with an offset it moves and returns 0 for
  // success, not the new position.
  EXPECT_EQ(Eval("posfile(d)"), "0");
  EXPECT_EQ(Eval("posfile(d, 0, 'e')"), "0");
  EXPECT_EQ(Eval("posfile(d)"), "10");
  EXPECT_EQ(Eval("posfile(d, 2, 's')"), "0");
  EXPECT_EQ(Eval("readfile(d, 2)"), "23");
  EXPECT_EQ(Eval("posfile(d, -3, 'e') == 0 and readfile(d, 3)"), "789");
  // The read before ended at 10, so -5 gives 5; the two unknown origins that follow each add 1 and
  // give 6 and 7.
  EXPECT_EQ(Eval("posfile(d, -5)"), "0");  // no origin: from the current position
  EXPECT_EQ(Eval("posfile(d)"), "5");
  EXPECT_EQ(Eval("posfile(d, 1, 'S')"), "0");  // letter case counts: current position
  EXPECT_EQ(Eval("posfile(d)"), "6");
  EXPECT_EQ(Eval("posfile(d, 1, 'start')"), "0");
  EXPECT_EQ(Eval("posfile(d)"), "7");
  EXPECT_EQ(Eval("posfile(d, -100, 's') ~= 0"), "true");
  EXPECT_EQ(Eval("posfile(d, 0, {})"), "-1");  // an origin that is not text moves nothing
  EXPECT_EQ(Eval("posfile(d)"), "7");
  // Not open.
  EXPECT_EQ(Eval("posfile(9)"), "-1");
  EXPECT_EQ(Eval("posfile(-1)"), "-1");
  EXPECT_EQ(Eval("posfile(9, 0, 's')"), "-2");
  EXPECT_EQ(Eval("posfile(10, 0)"), "-2");
  // The descriptor is tested before the origin, so this is -2 and not the -1 that a bad origin
  // gives on an open descriptor.
  EXPECT_EQ(Eval("posfile(9, 0, {})"), "-2");
}

TEST_F(FileFunctions, ExternalFilesMustExistAndAreNeverCreated) {
  dir.Write("shipped.txt", "orig");
  ClearLog();
  EXPECT_EQ(Eval("openfile('missing.txt', 'r', true)"), "false");
  EXPECT_TRUE(Logged("SYS CANNOT OPEN EXTERNAL RES FILE (IT MUST EXISTS)"));
  ExpectReported("OPENFILE - UNABLE TO OPEN FILE missing.txt");
  EXPECT_EQ(Eval("openfile('missing.txt', 'w', true)"), "false");
  EXPECT_FALSE(dir.Exists("missing.txt"));
  EXPECT_FALSE(dir.Exists("missing.txt.zubff"));
  // Writing appends to the external file.
  Run("local d = openfile('shipped.txt', 'w', true) assert(writefile(d, '+more')) closefile(d)");
  EXPECT_EQ(dir.Read("shipped.txt"), "orig+more");
  EXPECT_EQ(Eval("readfile(openfile('shipped.txt', 'r', 1), 9)"), "orig+more");
  // The flag counts only as the third of exactly three arguments.
  EXPECT_EQ(Eval("openfile('shipped.txt', 'r', false)"), "1");
  EXPECT_EQ(Eval("openfile('shipped.txt', 'r', true, true)"), "2");
  // With false or with a fourth argument the name is an own one: both calls open
  // shipped.txt.zubff, which the first of them creates empty.
  EXPECT_EQ(fs::file_size(dir.File("shipped.txt.zubff")), 0u);
  EXPECT_EQ(dir.Read("shipped.txt"), "orig+more");
}

TEST_F(FileFunctions, FileexistsAndDeletefileSeeOnlyOwnFiles) {
  dir.Write("shipped.txt", "x");
  EXPECT_EQ(Eval("fileexists('shipped.txt')"), "false");
  EXPECT_EQ(Eval("deletefile('shipped.txt')"), "false");
  EXPECT_TRUE(dir.Exists("shipped.txt"));
  dir.Write("shipped.txt.zubff", "y");
  EXPECT_EQ(Eval("fileexists('shipped.txt')"), "true");
  EXPECT_EQ(Eval("deletefile('shipped.txt')"), "true");
  EXPECT_TRUE(dir.Exists("shipped.txt"));
  EXPECT_FALSE(dir.Exists("shipped.txt.zubff"));
  EXPECT_EQ(Eval("fileexists('shipped.txt')"), "false");
  EXPECT_EQ(Eval("deletefile('shipped.txt')"), "false");
  // A directory of that name is no file.
  fs::create_directory(dir.File("dir.zubff"));
  EXPECT_EQ(Eval("fileexists('dir')"), "false");
  EXPECT_EQ(Eval("openfile('dir', 'r')"), "false");
  EXPECT_EQ(Eval("deletefile('dir')"), "false");
  EXPECT_TRUE(fs::is_directory(dir.File("dir.zubff")));
  // Names with a subdirectory of the game directory work; numbers are names.
  fs::create_directory(dir.File("saves"));
  EXPECT_EQ(Eval("writefile(openfile('saves/slot1', 'w'), 'S')"), "true");
  EXPECT_EQ(dir.Read("saves/slot1.zubff"), "S");
  EXPECT_EQ(Eval("fileexists('saves/slot1')"), "true");
  EXPECT_EQ(Eval("openfile(42, 'w') ~= false and fileexists(42)"), "true");
  EXPECT_TRUE(dir.Exists("42.zubff"));
  // Open descriptors are not consulted.
  EXPECT_EQ(Eval("deletefile(42)"), "true");
}

TEST_F(FileFunctions, ArgumentsThatAreNotTextChangeNothing) {
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"openfile({}, 'w')", "false"}, {"openfile(nil, 'r')", "false"}, {"openfile('x', {})", "false"},
      {"openfile('x')", "false"},     {"openfile('x', true)", "false"}, {"fileexists({})", "false"},
      {"fileexists()", "false"},      {"deletefile(nil)", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  // The refusals leave nothing behind: x is a good name, but without a text as its mode it yields
  // neither a slot nor a file.
  EXPECT_EQ(Tables().files.Length(), 0);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  ExpectReported("OPENFILE - UNABLE TO OPEN FILE x");
}

TEST_F(FileFunctions, FullPathsOver511CharactersFail) {
  // Builds a name whose full path "<dir>/<name>.zubff" has exactly `length` characters.
  auto nameFor = [&](size_t length) {
    std::string name;
    // The 1 is the slash after the directory and the 6 is .zubff. With a directory of 20
    // characters and length 511, left is 484, four components of 101 take it to 80, and the last
    // name gets 80 letters. Length must exceed these fixed parts, or the unsigned subtraction
    // wraps.
    size_t left = length - dir.Path().size() - 1 - 6;
    while (left > 101) {
      name += std::string(100, 'd') + "/";
      left -= 101;
    }
    fs::create_directories(dir.File(name));
    return name + std::string(left, 'n');
  };
  const std::string fits = nameFor(511);
  const std::string over = nameFor(512);
  EXPECT_EQ((dir.Path() + "/" + fits + ".zubff").size(), 511u);
  Run("fits, over = '" + fits + "', '" + over + "'");
  EXPECT_EQ(Eval("openfile(fits, 'w')"), "0");
  EXPECT_EQ(Eval("fileexists(fits)"), "true");
  EXPECT_EQ(Eval("openfile(over, 'w')"), "false");
  EXPECT_EQ(Eval("openfile(over, 'r')"), "false");
  EXPECT_EQ(Eval("fileexists(over)"), "false");
  EXPECT_FALSE(dir.Exists(over + ".zubff"));
  // Nothing was made from a cut path either: only the file that fits is there.
  const fs::path leaf = fs::path(dir.File(fits)).parent_path();
  EXPECT_EQ(std::distance(fs::directory_iterator(leaf), fs::directory_iterator()), 1);
  // External names carry no extension: 512 characters of their own fail.
  dir.Write(over + "123456", "x");
  // The six digits fill the place of .zubff, so this path has 512 characters and fails although
  // the file exists; with five digits it has 511 and opens.
  EXPECT_EQ(Eval("openfile(over .. '123456', 'r', true)"), "false");
  EXPECT_EQ(Eval("openresext(over .. '123456')"), "false");
  dir.Write(over + "12345", "x");
  EXPECT_EQ(Eval("openresext(over .. '12345')"), "1");
}

TEST_F(FileFunctions, TeardownClosesEveryOpenFile) {
  const int before = OpenDescriptors();
  // Descriptors 0 to 4 come from the loop and 5 from the second open of t0; closing 2 leaves five
  // for the host to close.
  Run("for i = 0, 4 do openfile('t' .. i, 'w') end openfile('t0', 'r') closefile(2)");
  EXPECT_EQ(OpenDescriptors(), before + 5);
  host.reset();
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace zub::testing
