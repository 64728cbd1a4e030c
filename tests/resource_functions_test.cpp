/*
 * Runs the script functions openres, openresext, getres, getresline and closeres through Eval and
 * Run and compares their results as text. The fixture writes a fresh archive for each test, and
 * opening a member loads it as the one current text that the other functions read. Each further
 * open replaces or drops that text, so the calls in a test depend on their order. Failures show up
 * as false, for openres and the range checks together with a logged message.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/pack_writer.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

class ResourceFunctions : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // level.txt mixes both line endings and is 7 bytes long. The explicit length 3 for bin.dat is
    // needed because a string built from the bare literal would stop at the zero byte.
    dir.WriteArchive({Member("level.txt", "ab\r\ncd\n"), Member("empty.txt", "", PackMember::kStored),
                      Member("bin.dat", std::string("a\0b", 3)),
                      Member("long.txt", std::string(400, 'x'), PackMember::kPacked)});
  }
  // Both logs of a reported message.
  void ExpectReported(const std::string& text) {
    EXPECT_TRUE(Logged("SYS " + text)) << text;
    EXPECT_TRUE(Logged("HOST 0 ERR||" + text)) << text;
  }
};

TEST_F(ResourceFunctions, OpenresBuildsTheLineTableOnlyWhenAsked) {
  // The result is the byte count with line endings included. The final newline ends the second
  // line and does not start a third.
  EXPECT_EQ(Eval("openres('level.txt', true)"), "7");
  EXPECT_EQ(Eval("getresline()"), "2");
  EXPECT_EQ(Eval("getresline(0) == 'ab' and getresline(1) == 'cd'"), "true");
  EXPECT_EQ(Eval("getresline(1.9)"), "cd");  // fraction dropped
  // Member lookup ignores letter case; no flag, no lines.
  EXPECT_EQ(Eval("openres('LEVEL.TXT')"), "7");
  EXPECT_EQ(Eval("getresline()"), "0");
  EXPECT_EQ(Eval("getresline(0)"), "false");
  ExpectReported("GETRESLINE: RANGE ERROR 0 - (TOT: 0)");
  // The flag counts only as the second of exactly two arguments, and 0 is true.
  EXPECT_EQ(Eval("openres('level.txt', true, 1) and getresline()"), "0");
  EXPECT_EQ(Eval("openres('level.txt', false) and getresline()"), "0");
  EXPECT_EQ(Eval("openres('level.txt', 0) and getresline()"), "2");
  // A packed member is unpacked.
  EXPECT_EQ(Eval("openres('long.txt') and getres() == string.rep('x', 400)"), "true");
}

TEST_F(ResourceFunctions, GetresRangesAndRangeErrors) {
  Run("openres('level.txt', true)");
  EXPECT_EQ(Eval("getres() == 'ab\\r\\ncd\\n'"), "true");
  EXPECT_EQ(Eval("getres(0, 0) == ''"), "true");
  EXPECT_EQ(Eval("getres(5, 7) == 'd\\n'"), "true");  // to = length reaches the last byte
  EXPECT_EQ(Eval("getres(1.7, 2.2)"), "b");
  // Both bounds may equal the length at most, so even the empty range 8 to 8 fails, and an omitted
  // end counts as 0. Numbers too large for 32 bits are held at 2147483647; wrapping 4294967296 to
  // 0 would turn getres(0, 4294967296) into a valid empty range.
  struct Case {
    const char* call;
    const char* message;
  } errors[] = {
      {"getres(2, 1)", "GETRES: RANGE ERROR 2 - 1 (TOT: 7)"},
      {"getres(0, 8)", "GETRES: RANGE ERROR 0 - 8 (TOT: 7)"},
      {"getres(8, 8)", "GETRES: RANGE ERROR 8 - 8 (TOT: 7)"},
      {"getres(3)", "GETRES: RANGE ERROR 3 - 0 (TOT: 7)"},
      {"getres(-1, 2)", "GETRES: RANGE ERROR -1 - 2 (TOT: 7)"},
      {"getres(-3, -1)", "GETRES: RANGE ERROR -3 - -1 (TOT: 7)"},
      {"getres(0, 4294967296)", "GETRES: RANGE ERROR 0 - 2147483647 (TOT: 7)"},
      {"getresline(2)", "GETRESLINE: RANGE ERROR 2 - (TOT: 2)"},
      {"getresline(-1)", "GETRESLINE: RANGE ERROR -1 - (TOT: 2)"},
      {"getresline(4294967296)", "GETRESLINE: RANGE ERROR 2147483647 - (TOT: 2)"},
  };
  for (const Case& c : errors) {
    // Without this, a message left by an earlier case could satisfy the check.
    ClearLog();
    EXPECT_EQ(Eval(c.call), "false") << c.call;
    ExpectReported(c.message);
  }
  // Range errors leave the text as it was.
  EXPECT_EQ(Eval("#getres()"), "7");
  EXPECT_EQ(Eval("getresline()"), "2");
}

TEST_F(ResourceFunctions, ZeroBytesComeBackUnchanged) {
  EXPECT_EQ(Eval("openres('bin.dat')"), "3");
  EXPECT_EQ(Eval("getres() == 'a\\0b'"), "true");
  EXPECT_EQ(Eval("getres(1, 2) == '\\0'"), "true");
}

// An empty member still counts as a held text, so the first closeres after it returns true. With
// nothing held, getres gives an empty string and no range error.
TEST_F(ResourceFunctions, EmptyMemberOpensAndCloseresSaysWhetherATextWasHeld) {
  EXPECT_EQ(Eval("closeres()"), "false");
  EXPECT_EQ(Eval("openres('empty.txt', true)"), "0");
  EXPECT_EQ(Eval("getresline()"), "0");
  EXPECT_EQ(Eval("closeres()"), "true");
  EXPECT_EQ(Eval("closeres()"), "false");
  Run("openres('level.txt', true) closeres()");
  EXPECT_EQ(Eval("getres() == ''"), "true");
  EXPECT_EQ(Eval("getresline()"), "0");
}

TEST_F(ResourceFunctions, FailedOpenresDropsTheOpenText) {
  Run("openres('level.txt', true)");
  EXPECT_EQ(Eval("openres('nothere.txt', true)"), "false");
  ExpectReported("OPENRES: UNABLE TO EXTRACT RESOURCE FILE nothere.txt!");
  EXPECT_EQ(Eval("getres() == '' and getresline() == 0 and closeres() == false"), "true");
  // A name that is not text names nothing.
  ClearLog();
  EXPECT_EQ(Eval("openres({})"), "false");
  ExpectReported("OPENRES: UNABLE TO EXTRACT RESOURCE FILE !");
  EXPECT_EQ(Eval("openres()"), "false");
}

TEST_F(ResourceFunctions, DamagedPackedMemberFailsToOpen) {
  auto archive = *BuildArchive({Member("bad.txt", std::string(300, 'y'), PackMember::kPacked)});
  archive.back() ^= 0xFF;  // breaks the end-of-stream marker
  dir.Write("zub.dat", archive);
  EXPECT_EQ(Eval("openres('bad.txt')"), "false");
  ExpectReported("OPENRES: UNABLE TO EXTRACT RESOURCE FILE bad.txt!");
  std::filesystem::remove(dir.File("zub.dat"));
  EXPECT_EQ(Eval("openres('level.txt')"), "false");
}

TEST_F(ResourceFunctions, OpenresextReadsFilesOfTheGameDirectory) {
  dir.Write("map.txt", "row1\nrow2\r\n");
  std::filesystem::create_directory(dir.File("levels"));
  dir.Write("levels/one.txt", "L1");
  dir.Write("blank.txt", "");
  // row1 with its newline is 5 bytes, row2 with both ending characters 6.
  EXPECT_EQ(Eval("openresext('map.txt', true)"), "11");
  EXPECT_EQ(Eval("getresline() == 2 and getresline(1) == 'row2'"), "true");
  EXPECT_EQ(Eval("openresext('levels/one.txt')"), "2");
  EXPECT_EQ(Eval("getres()"), "L1");
  ClearLog();
  // Missing, empty or a directory: false without a message, and the old text is gone.
  for (const char* name : {"missing.txt", "blank.txt", "levels", "map", ""}) {
    // Reopening a good file in each round gives the failing call something to drop; otherwise
    // closeres would return false anyway.
    Run("openresext('map.txt')");
    EXPECT_EQ(Eval(std::string("openresext('") + name + "')"), "false") << name;
    EXPECT_EQ(Eval("closeres()"), "false") << name;
  }
  EXPECT_EQ(Eval("openresext({})"), "false");
  // log.front() is evaluated only when the check fails, that is, when the log has an entry.
  EXPECT_TRUE(log.empty()) << log.front();
}

}  // namespace
}  // namespace zub::testing
