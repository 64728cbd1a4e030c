// What the programs find at a game path, and that looking writes nothing.
#include "storage/game_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_runner.h"

namespace zub {
namespace {

using testing::Member;
using testing::TempDir;

// Counts direct entries, files and directories alike, without going deeper.
size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(GameSource, EveryKindOfPathGivesItsReason) {
  TempDir root;
  const std::string good = root.File("good"), other = root.File("other");
  std::filesystem::create_directories(good);
  std::filesystem::create_directories(other);
  // Built in memory so that the same bytes serve as the good archive and, shortened, as the
  // damaged one.
  const std::vector<uint8_t> archive =
      *BuildArchive({Member("main.zub", "function onmainloop() end " + std::string(3000, ' '))}, nullptr);
  root.Write("good/zub.dat", archive);
  for (const char* name : {"empty", "random", "cut", "text", "nomain", "folder"})
    std::filesystem::create_directories(root.File(name));
  // The length is given, 4 raw bytes and 22 of text, so the string is taken by count and not up to
  // a zero byte.
  root.Write("random/zub.dat", std::string("\x13\x99\xfe\x01 not an archive at all", 26));
  // The first 70 bytes still look like the start of an archive, so the reason must be "cut short"
  // and not "not a game archive".
  root.Write("cut/zub.dat", std::vector<uint8_t>(archive.begin(), archive.begin() + 70));
  root.Write("text/zub.dat", "hello, this is a text file\n");
  // A sound archive that merely lacks the main script, which must give a reason of its own.
  root.Write("nomain/zub.dat", *BuildArchive({Member("level.txt", "1 2 3")}, nullptr));
  // A loose main script without an archive is playable too, as a folder.
  root.Write("folder/main.zub", "function onmainloop() end");
  root.Write("notes.txt", "notes");

  const std::string r = root.Path();
  // One path with the kind and the full reason expected; a playable game has an empty reason.
  struct Case {
    std::string path;
    GameSource::Kind kind;
    std::string reason;
  } cases[] = {
      {good, GameSource::kArchive, ""},
      {good + "/", GameSource::kArchive, ""},
      {r + "/missing", GameSource::kNone, r + "/missing does not exist"},
      {r + "/empty", GameSource::kNone, "no zub.dat in " + r + "/empty"},
      {r + "/random", GameSource::kNone, r + "/random/zub.dat is not a game archive"},
      {r + "/text", GameSource::kNone, r + "/text/zub.dat is not a game archive"},
      {r + "/cut", GameSource::kNone, r + "/cut/zub.dat is cut short (a damaged or unfinished copy)"},
      {r + "/nomain", GameSource::kNone, "main.zub is missing from " + r + "/nomain/zub.dat"},
      {r + "/notes.txt", GameSource::kNone, r + "/notes.txt is not a game directory (a game is a directory holding zub.dat)"},
      {r + "/folder", GameSource::kFolder, ""},
  };
  for (const Case& c : cases) {
    // The table holds the good directory with and without its closing slash, and both must give
    // the same result.
    const GameSource found = ProbeGame(c.path);
    EXPECT_EQ(found.kind, c.kind) << c.path;
    EXPECT_EQ(found.reason, c.reason) << c.path;
    EXPECT_EQ(found.Playable(), c.kind != GameSource::kNone) << c.path;
  }
  // The directory in the result ends in a slash even when the path given did not.
  EXPECT_EQ(ProbeGame(good).directory, good + "/");
  // The one entry is the archive written above; a lock, log or saves folder made by probing would
  // raise the count.
  EXPECT_EQ(EntriesIn(good), 1u) << "looking writes nothing";
  EXPECT_EQ(EntriesIn(r + "/empty"), 0u);
  EXPECT_FALSE(std::filesystem::exists(r + "/missing"));
}

TEST(GameSource, AnArchiveArgumentMeansItsDirectory) {
  TempDir dir;
  dir.WriteArchive({Member("main.zub", "x = 1")});
  dir.Write("other.dat", "x");
  // Naming the archive gives its directory with a closing slash, while a directory comes back
  // exactly as written.
  EXPECT_EQ(GameDirectoryArgument(dir.File("zub.dat")), dir.Path() + "/");
  EXPECT_EQ(GameDirectoryArgument(dir.Path()), dir.Path());
  EXPECT_EQ(GameDirectoryArgument(dir.File("other.dat")), dir.File("other.dat")) << "kept for the probe to name";
  // The closing slash is ignored for the name; std::filesystem would give an empty filename for
  // such a path, so the expected value is taken from the path without it.
  EXPECT_EQ(GameName(dir.Path() + "/"), std::filesystem::path(dir.Path()).filename().string());
}

}  // namespace
}  // namespace zub
