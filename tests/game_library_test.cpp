// The library's games: installed ones, the player's games folder and those
// played before, newest first, with thumbnails, gone games and a record
// that survives the player.
#include "library/game_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/player_folders.h"
#include "support/game_runner.h"

namespace zub {
namespace {

class GameLibraryTest : public ::testing::Test {
 protected:
  // One game for each way into the library: demo is installed, mine is a loose folder in the games
  // folder, and rocks lies outside both, so it is listed only once played. The folder named empty
  // holds no game and must not appear.
  void SetUp() override {
    std::filesystem::create_directories(dir.File("installed/demo"));
    std::filesystem::create_directories(dir.File("data/games/mine"));
    std::filesystem::create_directories(dir.File("elsewhere/rocks"));
    std::filesystem::create_directories(dir.File("data/games/empty"));
    MakeArchive("installed/demo");
    MakeArchive("elsewhere/rocks");
    dir.Write("data/games/mine/main.zub", "-- a game's folder\n");
  }
  // Builds the archive in a directory of its own and copies just zub.dat, so the target gains
  // exactly one file.
  void MakeArchive(const std::string& where) {
    testing::TempDir game;
    game.WriteArchive({testing::Member("main.zub", "x = 1\n")});
    std::filesystem::copy_file(game.File("zub.dat"), dir.File(where + "/zub.dat"));
  }
  GameLibrary::Places Places() const {
    // In order: the roots of installed games, the player's games folder, and the data folder that
    // takes library.ini and the thumbnails.
    return {{dir.File("installed/")}, dir.File("data/games/"), dir.File("data/")};
  }
  static std::string Names(const std::vector<LibraryEntry>& entries) {
    std::string names;
    // Each name is followed by a space, the last one too, which is why the expected strings end in
    // one.
    for (const LibraryEntry& e : entries) names += e.name + (e.present ? "" : "(gone)") + " ";
    return names;
  }
  testing::TempDir dir;
};

TEST_F(GameLibraryTest, InstalledAndOwnGamesThenThosePlayedNewestFirst) {
  GameLibrary library(Places());
  library.Load();
  std::vector<LibraryEntry> entries = library.Entries();
  // Games not yet played stand with the installed ones before those of the games folder.
  EXPECT_EQ(Names(entries), "demo mine ") << "a folder without a game is no entry";
  EXPECT_EQ(entries[0].origin, LibraryEntry::kInstalled);
  EXPECT_EQ(entries[1].origin, LibraryEntry::kGamesFolder);
  EXPECT_EQ(entries[0].lastPlayed, 0);

  EXPECT_TRUE(library.Played(dir.File("elsewhere/rocks"), 100));
  EXPECT_TRUE(library.Played(dir.File("data/games/mine/"), 200)) << "new to the record";
  // Played returns true only when the game is new to the record. This call finds rocks again
  // through its identity and moves its time from 100 to 150, still behind mine at 200.
  EXPECT_FALSE(library.Played(dir.File("elsewhere/./rocks/"), 150)) << "the same game by another path";
  EXPECT_EQ(Names(library.Entries()), "mine rocks demo ");
  ASSERT_TRUE(library.Save());

  // A second library over the same places knows the play times only from what Save wrote.
  GameLibrary again(Places());
  again.Load();
  entries = again.Entries();
  EXPECT_EQ(Names(entries), "mine rocks demo ");
  EXPECT_EQ(entries[1].lastPlayed, 150);
  // The directory is kept as it was last given, with its "./", while the id is the same for either
  // spelling.
  EXPECT_EQ(entries[1].directory, dir.File("elsewhere/./rocks/"));
  EXPECT_EQ(entries[1].id, GameIdentity(dir.File("elsewhere/rocks")));
}

TEST_F(GameLibraryTest, AGameGoneAwaySaysSoAndCanBeForgotten) {
  GameLibrary library(Places());
  library.Played(dir.File("elsewhere/rocks"), 100);
  const std::string thumbnail = library.ThumbnailPath(GameIdentity(dir.File("elsewhere/rocks")));
  // A thumbnail is found by the game's identity, so a file of that name is enough for the entry to
  // carry it.
  dir.Write("data/thumbnails/" + GameIdentity(dir.File("elsewhere/rocks")) + ".png", "png");
  EXPECT_EQ(library.Entries()[0].thumbnail, thumbnail);

  // Only the archive goes and the directory stays; the entry is kept in its place by last play,
  // now with a reason.
  std::filesystem::remove(dir.File("elsewhere/rocks/zub.dat"));
  std::vector<LibraryEntry> entries = library.Entries();
  EXPECT_EQ(Names(entries), "rocks(gone) demo mine ");
  EXPECT_NE(entries[0].reason, "");
  // The installed game has no play record here, so there is nothing to forget and it stays listed.
  EXPECT_FALSE(library.Forget(dir.File("installed/demo"))) << "only what was played is forgotten";
  EXPECT_TRUE(library.Forget(dir.File("elsewhere/rocks")));
  EXPECT_EQ(Names(library.Entries()), "demo mine ");
  // Forgetting a game takes its thumbnail with it.
  EXPECT_FALSE(std::filesystem::exists(thumbnail));
}

TEST_F(GameLibraryTest, NothingIsWrittenBesideTheGames) {
  GameLibrary library(Places());
  library.Load();
  library.Played(dir.File("installed/demo"), 1);
  ASSERT_TRUE(library.Save());
  library.Entries();
  for (const char* game : {"installed/demo", "elsewhere/rocks", "data/games/mine"}) {
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File(game))) ++files;
    // Each of these directories starts with a single file, zub.dat or main.zub, so a count of 1
    // means that loading, playing and saving added nothing.
    EXPECT_EQ(files, 1u) << game;
  }
  EXPECT_TRUE(dir.Exists("data/library.ini"));
}

}  // namespace
}  // namespace zub
