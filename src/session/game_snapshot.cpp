/*
 * Gathers the files a game has written and later lays them over a temporary copy of that game.
 * CollectWritableFiles merges the names found in the game directory and the saves folder, drops
 * the game's own files and the paths to leave out, and reads the rest into memory.
 * ScratchGame::Make goes the other way, copying the game's own files first and then writing the
 * collected ones. PartOfTheGame draws the line between the two groups for both.
 */
#include "session/game_snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "base/game_layout.h"
#include "platform/files.h"
#include "storage/resource_pack.h"

namespace zub {
namespace {

namespace fs = std::filesystem;

// The regular files below `root` as paths relative to it, leaving out hidden
// entries (a folder's saves folder among them). Links to directories are not
// followed.
void ListFiles(const std::string& root, const std::string& below, std::set<std::string>& names) {
  for (const DirectoryEntry& entry : ListDirectory(root + below).value_or(std::vector<DirectoryEntry>())) {
    if (entry.name[0] == '.') continue;
    if (entry.kind == DirectoryEntry::kDirectory && !entry.link) ListFiles(root, below + entry.name + "/", names);
    if (entry.kind == DirectoryEntry::kFile) names.insert(below + entry.name);
  }
}

// What belongs to the game itself rather than to what it writes.
bool PartOfTheGame(const std::string& name, const GameSource& game) {
  // Only names at the top of the directory can belong to the game, so a file in a subdirectory is
  // collected even if it is named like a plug-in.
  if (name.find('/') != std::string::npos) return false;
  if (layout::IsPlugin(name, layout::LetterCase::kAny) || layout::IsScreenshot(name, layout::LetterCase::kAny)) return true;
  if (game.kind == GameSource::kFolder) {
    const auto& packed = game.packedFiles;
    return std::find(packed.begin(), packed.end(), name) != packed.end();
  }
  return layout::IsArchive(name, layout::LetterCase::kExact);
}

bool CopyFile(const std::string& from, const std::string& to, std::string* why) {
  std::error_code ec;
  if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return true;
  if (why) *why = "cannot copy " + from + " to " + to + ": " + ec.message();
  return false;
}

}  // namespace

// Whether `path` is `other` or lies below it, both resolved.
bool Below(const std::string& path, const std::string& other) {
  std::error_code ec;
  // The paths are compared component by component, so /a/bc is not below /a/b, as a plain prefix
  // test would have it. Using up all of `other` means that `path` is equal to it or inside it.
  const fs::path a = fs::weakly_canonical(path, ec), b = fs::weakly_canonical(other, ec);
  const auto [end, at] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

std::vector<SnapshotFile> CollectWritableFiles(const GameContext& game, const std::vector<std::string>& leaveOut,
                                               std::vector<std::string>* notes) {
  const std::string dir = game.Source().directory;
  // A set takes a name once even if it is in both the game directory and the saves folder;
  // ReadPath below then decides which of the two files is read.
  std::set<std::string> names;
  ListFiles(WithSlash(dir), "", names);
  const GameFiles& gameFiles = game.Files();
  std::vector<std::string> below = leaveOut;
  if (!gameFiles.SavesFolder().empty()) {
    ListFiles(gameFiles.SavesFolder(), "", names);
    // The player's save states are the player's, not files of the game.
    below.push_back(gameFiles.SavesFolder() + std::string(layout::kStatesFolder));
  }
  std::vector<SnapshotFile> files;
  for (const std::string& name : names) {
    if (PartOfTheGame(name, game.Source())) continue;
    const std::string path = gameFiles.ReadPath(name);
    // Empty entries are skipped because a path without components would match as the start of
    // every other and leave out all files.
    if (std::any_of(below.begin(), below.end(), [&](const std::string& p) { return !p.empty() && Below(path, p); }))
      continue;
    const std::optional<uint64_t> size = FileSize(path);
    if (!size) continue;
    if (*size > kMaxSnapshotFileSize) {
      if (notes) notes->push_back(path + " is too large to be recorded; a replay will not have it");
      continue;
    }
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
      if (notes) notes->push_back("cannot read " + path + ": " + std::strerror(errno));
      continue;
    }
    files.push_back({name, std::move(*bytes)});
  }
  return files;
}

std::unique_ptr<ScratchGame> ScratchGame::Make(const GameSource& game, const std::vector<SnapshotFile>& files,
                                               std::string* why) {
  auto directory = TemporaryDirectory::Make("zub-replay", why);
  if (!directory) return nullptr;
  // From here on a failing return destroys `scratch` and with it the temporary directory, so no
  // half-made copy stays behind.
  std::unique_ptr<ScratchGame> scratch(new ScratchGame(std::move(directory)));
  const std::string from = game.directory, to = scratch->Directory();
  std::set<std::string> names;
  for (const DirectoryEntry& entry : ListDirectory(from).value_or(std::vector<DirectoryEntry>()))
    if (entry.kind == DirectoryEntry::kFile) names.insert(entry.name);
  for (const std::string& name : names) {
    // PartOfTheGame also accepts screenshots, which keeps them out of a recording; a replay has no
    // need of them either, so they are taken out again here, unless the name counts as a plug-in.
    const bool copied = layout::IsPlugin(name, layout::LetterCase::kAny) ||
                        (PartOfTheGame(name, game) && !layout::IsScreenshot(name, layout::LetterCase::kAny));
    if (copied && !CopyFile(from + name, to + name, why)) return nullptr;
  }
  for (const SnapshotFile& file : files) {
    const std::string path = to + file.name;
    // Normalising folds the inner steps before the test: a/../b becomes b and passes, while
    // a/../../b becomes ../b and is refused, as it would land outside the scratch directory.
    const fs::path normal = fs::path(file.name).lexically_normal();
    if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") {
      if (why) *why = "refusing the recorded file name " + file.name;
      return nullptr;
    }
    // The copying above handles only the top level, so a recorded data/a.bin needs its data folder
    // made first.
    MakeDirectories(path.substr(0, path.rfind('/')));
    if (!WriteFileReplacing(path, file.bytes.data(), file.bytes.size())) {
      if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  return scratch;
}

}  // namespace zub
