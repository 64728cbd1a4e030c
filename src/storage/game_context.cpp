#include "storage/game_context.h"

#include "base/game_layout.h"
#include "platform/files.h"

namespace zub {

bool GameArchive::Open(ResourcePack& pack) const { return bytes_ ? pack.OpenShared(bytes_) : pack.OpenPath(path_); }

std::optional<std::vector<uint8_t>> GameArchive::Extract(const std::string& member) const {
  ResourcePack pack;
  PackEntry entry;
  if (!Open(pack) || !pack.Extract(member, entry) || !entry.Unpack()) return std::nullopt;
  return entry.TakeData();
}

namespace {

GameSource InDirectory(const std::string& directory) {
  GameSource source;
  source.directory = WithSlash(directory);
  source.shown = directory;
  return source;
}

}  // namespace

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
  archive_ = GameArchive(std::move(archive));
  source_.packedFiles = std::move(packedFiles);
  files_.ForceSavesFolder();
}

}  // namespace zub
