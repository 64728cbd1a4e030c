/*
 * Ties a game's source, files and archive together, and opens the archive anew for each request.
 * GameArchive reads from shared bytes when it has them and from its path otherwise. A GameContext
 * starts out with the path, so for a folder without zub.dat PlayPacked has to come before the
 * first read.
 */
#include "storage/game_context.h"

#include "base/case_folding.h"
#include "base/game_layout.h"
#include "platform/files.h"

namespace zub {

bool GameArchive::Open(ResourcePack& pack) const { return bytes_ ? pack.OpenShared(bytes_) : pack.OpenPath(path_); }

MemberBytes GameArchive::Extract(const std::string& member) const {
  // A folder played as it is was packed in memory: its members are its files.
  const std::string archive = bytes_ ? "the folder's archive" : std::string(layout::kArchive);
  ResourcePack pack;
  PackEntry entry;
  if (!Open(pack)) return MemberBytes::Failed(archive + " cannot be read as a game archive");
  if (!pack.Extract(member, entry)) return MemberBytes::Failed(archive + " has no member " + AsciiLowered(member));
  if (!entry.Unpack()) return MemberBytes::Failed(AsciiLowered(member) + " in " + archive + " is damaged (it does not unpack)");
  return {entry.TakeData(), ""};
}

std::optional<std::vector<uint8_t>> GameArchive::Bytes() const {
  // The shared bytes are copied, so the caller may change what it gets.
  if (bytes_) return *bytes_;
  return ReadWholeFile(path_);
}

namespace {

GameSource InDirectory(const std::string& directory) {
  GameSource source;
  source.directory = WithSlash(directory);
  source.shown = directory;
  return source;
}

}  // namespace

// source_ is declared first and so is filled first; the other members must read it and not the
// parameter, which has been moved from by then.
GameContext::GameContext(GameSource source, const std::string& savesFolder)
    : source_(std::move(source)),
      name_(GameName(source_.directory)),
      files_(source_.directory, savesFolder),
      archive_(source_.directory + std::string(layout::kArchive)) {
  if (!source_.Playable()) files_.DisableWrites();
}

GameContext::GameContext(const std::string& directory, const std::string& savesFolder)
    : GameContext(InDirectory(directory), savesFolder) {}

void GameContext::PlayPacked(std::shared_ptr<const std::vector<uint8_t>> archive,
                             std::vector<std::string> packedFiles) {
  // The new archive has no path, so zub.dat is not read through it any more.
  archive_ = GameArchive(std::move(archive));
  source_.packedFiles = std::move(packedFiles);
  files_.ForceSavesFolder();
}

}  // namespace zub
