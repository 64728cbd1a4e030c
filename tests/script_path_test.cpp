#include "storage/script_path.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace zub {
namespace {

TEST(ScriptFilePath, KeepsNamesInsideTheGameDirectory) {
  SetGameDirectory("/games/g");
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
    const auto path = ScriptFilePath(c.name, 511);
    EXPECT_EQ(path.has_value(), c.accepted) << c.name;
    if (path) {
      EXPECT_EQ(*path, "/games/g/" + c.name);
    }
  }
}

TEST(ScriptFilePath, RefusesPathsOverTheLimit) {
  SetGameDirectory("/g");  // "/g/" is 3 characters
  EXPECT_TRUE(ScriptFilePath(std::string(252, 'a'), 255));
  EXPECT_FALSE(ScriptFilePath(std::string(253, 'a'), 255));
}

}  // namespace
}  // namespace zub
