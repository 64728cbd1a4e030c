#include "app/game_loader.h"

#include <memory>

#include "graphics/image_import.h"
#include "platform/game_files.h"
#include "storage/folder_pack.h"
#include "storage/resource_pack.h"

namespace zub {

const GameSource& GameLoader::Load() {
  source_ = ProbeGame(path_);
  SetGameDirectory(source_.directory, savesFolder_);
  InstallGameArchive(nullptr);
  if (source_.kind != GameSource::kFolder) return source_;

  FolderPackOptions options;
  options.convert = ConvertPictureMember;
  options.compress = false;
  std::string error;
  auto pack = PackFolder(source_.directory, options, &error);
  if (!pack) {
    source_.kind = GameSource::kNone;
    source_.reason = error;
    return source_;
  }
  source_.packedFiles = std::move(pack->files);
  InstallGameArchive(std::make_shared<const std::vector<uint8_t>>(std::move(pack->archive)));
  CurrentGameFiles().ForceSavesFolder();
  return source_;
}

}  // namespace zub
