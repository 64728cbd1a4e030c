// The game as a value: its archive is where it is, read anew at each load,
// and its files are its own.
#include "storage/game_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

// The member's text, or why there is none.
std::string Text(const MemberBytes& bytes) {
  // The cause goes in parentheses, so one string comparison checks either a member's exact
  // contents or the exact reason it could not be had.
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(" + bytes.cause + ")";
}

TEST(GameContext, EveryLoadReadsTheArchiveAsItIsNow) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "one")});
  GameContext game(dir.Path());
  EXPECT_EQ(Text(game.Archive().Extract("main.zub")), "one");
  // The same GameContext is kept across the rewrite, so an archive or index held from the first
  // load would still answer "one" and lack new.txt.
  dir.WriteArchive({Member("main.zub", "two"), Member("new.txt", "new")});  // repacked during play
  EXPECT_EQ(Text(game.Archive().Extract("main.zub")), "two");
  EXPECT_EQ(Text(game.Archive().Extract("new.txt")), "new");
  // Asked for as Absent.IMG and reported as absent.img: the name is put in small letters before
  // the lookup.
  EXPECT_EQ(Text(game.Archive().Extract("Absent.IMG")), "(zub.dat has no member absent.img)");
  // A directory without an archive still makes a context; the failure shows up when a member is
  // extracted.
  TempDir empty;
  EXPECT_EQ(Text(GameContext(empty.Path()).Archive().Extract("main.zub")), "(zub.dat cannot be read as a game archive)");
}

TEST(GameContext, AFolderPlaysFromMemoryAndWritesOnlyToItsSavesFolder) {
  TempDir dir, other;
  dir.WriteArchive({Member("main.zub", "on disk")});
  other.WriteArchive({Member("main.zub", "other game")});
  GameContext folder(dir.Path(), dir.File("saves"));
  GameContext second(other.Path());
  // Declared outside the block so that the bytes outlive the directory they were packed in.
  std::vector<uint8_t> packed;
  {
    TempDir source;
    source.WriteArchive({Member("main.zub", "in memory")});
    const std::string bytes = source.Read("zub.dat");
    packed.assign(bytes.begin(), bytes.end());
  }
  folder.PlayPacked(std::make_shared<const std::vector<uint8_t>>(packed), {"main.zub"});
  EXPECT_EQ(Text(folder.Archive().Extract("main.zub")), "in memory");
  EXPECT_EQ(Text(second.Archive().Extract("main.zub")), "other game");
  // The message speaks of the folder's archive and not of zub.dat, because the bytes played here
  // came from memory.
  EXPECT_EQ(Text(folder.Archive().Extract("absent")), "(the folder's archive has no member absent)");
  EXPECT_EQ(folder.Source().packedFiles, std::vector<std::string>{"main.zub"});
  ASSERT_EQ(folder.Files().Replace("save.zubff", "s", 1).error, 0);
  EXPECT_TRUE(dir.Exists("saves/save.zubff"));
  EXPECT_FALSE(dir.Exists("save.zubff"));
  // This context was given no saves folder, so its write lands beside its archive.
  ASSERT_EQ(second.Files().Replace("save.zubff", "t", 1).error, 0);
  EXPECT_EQ(other.Read("save.zubff"), "t");
}

TEST(GameContext, NoPlayableGameWritesNothing) {
  TempDir dir;
  GameSource none;
  none.kind = GameSource::kNone;
  // The directory is real and can be written to, so the refusal comes from the kind kNone and not
  // from the file system.
  none.directory = dir.Path() + "/";
  GameContext game(none);
  EXPECT_NE(game.Files().Replace("save.zubff", "s", 1).error, 0);
  EXPECT_FALSE(dir.Exists("save.zubff"));
}

}  // namespace
}  // namespace zub
