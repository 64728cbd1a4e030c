// The names of a game directory, and which letter case each test counts.
#include <gtest/gtest.h>

#include <string>

#include "base/game_layout.h"

namespace zub::layout {
namespace {

// Every name is tried under both letter-case rules, so a row also shows where the two differ.
TEST(GameLayout, NamesAreRecognisedInTheLetterCaseTheCallerAsksFor) {
  using Test = bool (*)(std::string_view, LetterCase);
  struct Case {
    const char* what;
    Test test;
    const char* name;
    // The results expected for kExact and kAny: ZUB.DAT has false and true, as it is an archive
    // only when case is ignored.
    bool exact, any;
  };
  const Case cases[] = {
      {"archive", IsArchive, "zub.dat", true, true},
      {"archive", IsArchive, "ZUB.DAT", false, true},
      {"archive", IsArchive, "zub.dat.bak", false, false},
      {"startup settings", IsStartupSettings, "Zub.Ini", false, true},
      {"own file", IsOwnFile, "scores.zubff", true, true},
      {"own file", IsOwnFile, "SCORES.ZUBFF", false, true},
      {"own file", IsOwnFile, "zubff", false, false},
      {"plug-in", IsPlugin, "arm_textkit.so", true, true},
      {"plug-in", IsPlugin, "ARM_TEXTKIT.SO", false, true},
      {"plug-in", IsPlugin, "arm_notes.txt", false, false},
      {"plug-in", IsPlugin, "textkit.so", false, false},
      {"screenshot", IsScreenshot, "screenshot-0001.png", true, true},
      {"screenshot", IsScreenshot, "Screenshot-7.PNG", false, true},
      {"screenshot", IsScreenshot, "screenshot.png", false, false},
  };
  for (const Case& c : cases) {
    // Puts the row's kind and name into a failure message, which would otherwise show just the two
    // booleans.
    SCOPED_TRACE(std::string(c.what) + " " + c.name);
    EXPECT_EQ(c.test(c.name, LetterCase::kExact), c.exact);
    EXPECT_EQ(c.test(c.name, LetterCase::kAny), c.any);
  }
}

TEST(GameLayout, FileNamesAreMadeFromTheScriptsNames) {
  EXPECT_EQ(OwnFile("scores"), "scores.zubff");
  // The script's name gains the prefix but no ending, while IsPlugin accepts the name only with
  // its .so.
  EXPECT_EQ(PluginFile("textkit"), "arm_textkit");
  // The number is padded to four digits, so 1 becomes 0001 and 9999 fills the width exactly.
  EXPECT_EQ(Screenshot(1), "screenshot-0001.png");
  EXPECT_EQ(Screenshot(9999), "screenshot-9999.png");
}

TEST(GameLayout, ChunksAreNamedInCapitalsAndShownAsTheirMembers) {
  EXPECT_EQ(ChunkName(kMainScript), "MAIN.ZUB");
  // The directory part is put in capitals too, and the slash stays.
  EXPECT_EQ(ChunkName("levels/one.zub"), "LEVELS/ONE.ZUB");
  // Both wrappers in the message are replaced, not just the first, and the text between them, with
  // its line number, stays as it was.
  EXPECT_EQ(MembersForChunkNames("[string \"MAIN.ZUB\"]:2: in [string \"LEVELS/ONE.ZUB\"]"),
            "main.zub:2: in levels/one.zub");
  // Without the closing quote and bracket the text comes back unchanged.
  EXPECT_EQ(MembersForChunkNames("[string \"UNCLOSED"), "[string \"UNCLOSED");
}

}  // namespace
}  // namespace zub::layout
