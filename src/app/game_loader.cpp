/*
 * Turns a path into a game ready to play: what the probe finds is kept in source_, and only a
 * folder goes on to be packed in memory and handed to the context.
 */
#include "app/game_loader.h"

#include <memory>

#include "graphics/image_import.h"
#include "storage/folder_pack.h"

namespace zub {

std::unique_ptr<GameContext> GameLoader::Load() {
  source_ = ProbeGame(path_);
  if (source_.kind != GameSource::kFolder) return std::make_unique<GameContext>(source_, savesFolder_);

  FolderPackOptions options;
  options.convert = ConvertPictureMember;
  options.compress = false;
  options.leaveOutUnpackable = true;
  std::string error;
  auto pack = PackFolder(source_.directory, options, &error);
  if (!pack) {
    source_.kind = GameSource::kNone;
    source_.reason = error;
    return std::make_unique<GameContext>(source_, savesFolder_);
  }
  // Copied here because pack->files is moved away below, and because the context is made from
  // source_.
  source_.packedFiles = pack->files;
  source_.notes.insert(source_.notes.end(), pack->leftOut.begin(), pack->leftOut.end());
  auto game = std::make_unique<GameContext>(source_, savesFolder_);
  game->PlayPacked(std::make_shared<const std::vector<uint8_t>>(std::move(pack->archive)), std::move(pack->files));
  return game;
}

}  // namespace zub
