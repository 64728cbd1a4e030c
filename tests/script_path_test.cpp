/*
 * Checks which names ScriptFileName accepts from a script: relative names that stay inside the
 * game's directory come back unchanged, and others give no value.
 */
#include "storage/script_path.h"

#include <gtest/gtest.h>

#include "platform/game_files.h"

namespace zub {
namespace {

// Two dots count only as a whole path component, so "..hidden" and "a..b/c" pass while "data/.."
// does not.
TEST(ScriptFileName, KeepsNamesInsideTheGameDirectory) {
  const GameFiles game("/games/g");
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {
      {"save.zubff", true},        {"data/level1.txt", true}, {"..hidden", true},
      {"a..b/c", true},            {"/etc/passwd", false},    {"../x", false},
      {"data/../../x", false},     {"data/..", false},        {"..", false},
      {"", false},                 {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    const auto path = ScriptFileName(game, c.name, 511);
    EXPECT_EQ(path.has_value(), c.accepted) << c.name;
    if (path) {
      EXPECT_EQ(*path, c.name);
    }
  }
}

TEST(ScriptFileName, RefusesPathsOverTheLimit) {
  const GameFiles game("/g");  // "/g/" is 3 characters
  // The directory counts toward the limit: 3 + 252 = 255 fits, 3 + 253 = 256 does not.
  EXPECT_TRUE(ScriptFileName(game, std::string(252, 'a'), 255));
  EXPECT_FALSE(ScriptFileName(game, std::string(253, 'a'), 255));
}

}  // namespace
}  // namespace zub
