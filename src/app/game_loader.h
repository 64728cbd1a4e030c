#pragma once
// The game being played, read (again, at a reload) from its directory: the
// probe decides what the directory holds; a source folder is packed into
// memory with zubpack's rules, and what the game writes then goes to its
// saves folder, never into the folder itself.
#include <string>
#include <vector>

#include "app/game_source.h"

namespace zub {

// The folder inside a source folder that receives everything the player and
// the scripts write.
constexpr const char* kFolderSavesName = ".zub";

class GameLoader {
 public:
  // `path` as the person gave it: a directory, or its zub.dat.
  explicit GameLoader(std::string path) : path_(std::move(path)) {}

  // Probes the path and makes its game the player's game directory. A folder
  // that does not pack is no game, with the packer's reason.
  const GameSource& Load();
  const GameSource& Source() const { return source_; }
  // For a folder: the files that went into its archive.
  const std::vector<std::string>& PackedFiles() const { return packedFiles_; }

 private:
  std::string path_;
  GameSource source_;
  std::vector<std::string> packedFiles_;
};

}  // namespace zub
