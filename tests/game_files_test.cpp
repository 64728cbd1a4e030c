// The game's files: where reads and writes go between the game directory and
// the saves folder.
#include "platform/game_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/game_runner.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

// A file that is not there gives "(none)", which keeps it apart from an empty file, whose text is
// "".
std::string Text(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saves folder is left unmade on purpose of the tests: each can then tell whether a
    // GameFiles call created it.
    fs::create_directory(root.File("game"));
    root.Write("game/zub.dat", "");
  }
  std::string Game() const { return root.File("game"); }
  std::string Saves() const { return root.File("saves"); }
  // Drops the outcome, for tests that compare the contents alone.
  std::string Read(GameFiles& files, const std::string& name) {
    FileOutcome outcome;
    return Text(files.Read(name, outcome));
  }
  TempDir root;
};

// A saves folder is named here but stays unused: being given one is not enough to move writes away
// from a game directory that takes them.
TEST_F(GameFilesTest, AWritableGameDirectoryTakesEverythingAndNoSavesFolderIsMade) {
  GameFiles files(Game(), Saves());
  EXPECT_FALSE(files.SavesFolderInUse());
  EXPECT_EQ(files.Replace("save.zubff", "v1", 2).error, 0);
  EXPECT_EQ(files.OpenForAppending("log.zubff").outcome.error, 0);
  int error = 0;
  EXPECT_EQ(files.DirectoryForNewFiles(&error), Game() + "/");
  EXPECT_EQ(root.Read("game/save.zubff"), "v1");
  EXPECT_TRUE(root.Exists("game/log.zubff"));
  EXPECT_FALSE(root.Exists("saves"));
}

TEST_F(GameFilesTest, ForcedWritesGoToTheSavesFolderAndReadsLookThereFirst) {
  root.Write("game/shipped.zubff", "from the game");
  root.Write("game/notes.txt", "game notes");
  GameFiles files(Game(), Saves());
  // The game directory itself stays writable, so a file absent from it further down shows that the
  // write was redirected, not that it failed.
  files.ForceSavesFolder();
  EXPECT_TRUE(files.SavesFolderInUse());
  EXPECT_FALSE(root.Exists("saves")) << "made by the first write, not before";

  EXPECT_EQ(files.Replace("zub.ini", "[s]\n", 4).error, 0);
  OpenedFile journal = files.OpenForAppending("shipped.zubff");  // continues a copy of the game's file
  ASSERT_TRUE(journal.fd);
  // Written straight to the descriptor after the copied text, so the file in the saves folder
  // becomes "from the game" plus "+1" while the game's own file keeps its old text.
  EXPECT_EQ(write(journal.fd.Get(), "+1", 2), 2);
  EXPECT_EQ(journal.outcome.path, Saves() + "/shipped.zubff");
  // The directory is made in the game alone; the Replace that follows has to create saves/levels
  // itself.
  fs::create_directory(root.File("game/levels"));
  EXPECT_EQ(files.Replace("levels/best.zubff", "9", 1).error, 0);  // its directory is made to match

  EXPECT_EQ(root.Read("saves/zub.ini"), "[s]\n");
  EXPECT_EQ(root.Read("saves/shipped.zubff"), "from the game+1");
  EXPECT_EQ(root.Read("saves/levels/best.zubff"), "9");
  EXPECT_EQ(root.Read("game/shipped.zubff"), "from the game");
  EXPECT_FALSE(root.Exists("game/zub.ini"));
  EXPECT_EQ(Read(files, "shipped.zubff"), "from the game+1");
  EXPECT_EQ(Read(files, "notes.txt"), "game notes");  // not in the saves folder: the game's
  int error = 0;
  // New files follow the same choice as the writes, and the directory comes back with a closing
  // slash.
  EXPECT_EQ(files.DirectoryForNewFiles(&error), Saves() + "/");

  // A delete takes the saves folder's file; the game's is then seen again.
  EXPECT_EQ(files.Delete("shipped.zubff").error, 0);
  EXPECT_EQ(Read(files, "shipped.zubff"), "from the game");
  // Stat returns an errno value instead of an outcome: 0 for a file found in the saves folder,
  // ENOENT for one that is in neither place.
  struct stat st {};
  EXPECT_EQ(files.Stat("levels/best.zubff", st), 0);
  EXPECT_EQ(files.Stat("absent.zubff", st), ENOENT);
}

TEST_F(GameFilesTest, WithoutAGameNothingIsWrittenAnywhere) {
  // No directory at all.
  GameFiles missing(root.File("nowhere"), Saves());
  // A usable saves folder does not stand in for a missing game directory: the write fails and the
  // folder is not taken into use.
  EXPECT_NE(missing.Replace("zub.ini", "x", 1).error, 0);
  EXPECT_FALSE(missing.OpenForAppending("a.zubff").fd);
  EXPECT_FALSE(missing.SavesFolderInUse());
  // A game directory whose writes are switched off.
  GameFiles off(Game(), Saves());
  // With writes off, the calls answer EROFS as a read-only file system would, though this
  // directory could be written to.
  off.DisableWrites();
  EXPECT_EQ(off.Replace("zub.ini", "x", 1).error, EROFS);
  EXPECT_FALSE(off.OpenForAppending("a.zubff").fd);
  int error = 0;
  EXPECT_FALSE(off.DirectoryForNewFiles(&error));
  // A delete counts as a write, so the archive must survive it.
  EXPECT_EQ(off.Delete("zub.dat").error, EROFS);
  EXPECT_TRUE(root.Exists("game/zub.dat"));
  EXPECT_FALSE(root.Exists("game/zub.ini"));
  EXPECT_FALSE(root.Exists("saves"));
}

TEST(DefaultSavesFolder, IsTheGamesNameAndAHashOfItsPathUnderTheDataHome) {
  TempDir root;
  fs::create_directories(root.File("a/game"));
  fs::create_directories(root.File("b/game"));
  const char* xdg = getenv("XDG_DATA_HOME");
  // Copied into a string because a later setenv may invalidate the pointer getenv gave; after
  // that, xdg is tested only for null.
  const std::string saved = xdg ? xdg : "";
  setenv("XDG_DATA_HOME", root.File("data").c_str(), 1);
  const std::string a = DefaultSavesFolder(root.File("a/game"));
  const std::string b = DefaultSavesFolder(root.File("b/game"));
  // A closing slash or a step through ".." must not change the hash, or one game would end up with
  // two saves folders.
  EXPECT_EQ(DefaultSavesFolder(root.File("a/game/")), a) << "one folder per game, however it is named";
  EXPECT_EQ(DefaultSavesFolder(root.File("a/../a/game")), a);
  // The XDG rules ask for absolute paths, so a relative value counts as unset and the folder falls
  // back to the one under HOME.
  setenv("XDG_DATA_HOME", "relative/paths/are/ignored", 1);
  const char* home = getenv("HOME");
  const std::string fallback = DefaultSavesFolder(root.File("a/game"));
  // The environment belongs to the whole process, so it is restored before the first ASSERT, which
  // could leave the test early.
  if (xdg) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");

  const std::string prefix = root.File("data") + "/zub/game-";
  ASSERT_EQ(a.rfind(prefix, 0), 0u) << a;
  // After the prefix come eight characters of hash and the closing slash.
  EXPECT_EQ(a.size(), prefix.size() + 8 + 1);
  EXPECT_EQ(a.back(), '/');
  EXPECT_NE(a, b) << "two games of one name keep apart";
  if (home) {
    EXPECT_EQ(fallback.rfind(std::string(home) + "/.local/share/zub/game-", 0), 0u) << fallback;
  }
}

}  // namespace
}  // namespace zub::testing
