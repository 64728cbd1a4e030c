// Names resolved beneath a directory: openat2 and the component walk that
// stands in for it open the same file, or both refuse.
#include "platform/confined_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/game_runner.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

TEST(ConfinedDirectory, BothResolversAgreeOnEveryKindOfName) {
  TempDir root;
  fs::create_directories(root.File("game/sub"));
  root.Write("game/sub/file", "F");
  root.Write("outside", "O");
  // A link's text resolves from the folder that holds it, so the first three links stay inside
  // game, while "../outside" reaches a file that exists. EXDEV for "out" therefore reports the
  // escape and not a missing target.
  fs::create_symlink("sub/file", root.File("game/tofile"));
  fs::create_symlink("sub/", root.File("game/todir"));
  // The trailing "/." demands a directory, so following this link to a plain file gives ENOTDIR.
  fs::create_symlink("sub/file/.", root.File("game/tofiledot"));
  fs::create_symlink("../outside", root.File("game/out"));
  ConfinedDirectory game;
  ASSERT_EQ(game.Open(root.File("game")), 0);
  struct Case {
    const char* name;
    int error;  // 0: opens
  } cases[] = {
      {"sub/file", 0},        {"sub/./file", 0},       {"sub/../sub/file", 0}, {"tofile", 0},
      {"todir/file", 0},      {".", 0},                {"sub/", 0},            {"sub/.", 0},
      {"sub/file/", ENOTDIR}, {"sub/file/.", ENOTDIR}, {"tofile/", ENOTDIR},   {"tofiledot", ENOTDIR},
      {"", ENOENT},           {"missing", ENOENT},     {"..", EXDEV},          {"sub/../..", EXDEV},
      {"out", EXDEV},         {"/etc", EXDEV},
  };
  for (const bool walk : {false, true}) {
    ConfinedDirectory::UseComponentWalk(walk);
    for (const Case& c : cases) {
      // No case expects -1, so a call that leaves error unset fails the comparison below.
      int error = -1;
      const UniqueFd fd = game.OpenBeneath(c.name, O_RDONLY, 0, &error);
      EXPECT_EQ(error, c.error) << c.name << (walk ? " (walk)" : " (openat2)");
      EXPECT_EQ(static_cast<bool>(fd), c.error == 0) << c.name;
    }
  }
  // The choice is made through the class, not through game, so it would outlast this test if it
  // were not put back.
  ConfinedDirectory::UseComponentWalk(false);
}

}  // namespace
}  // namespace zub::testing
