#pragma once
// The game being played, read (again, at a reload) from its directory: the
// probe decides what the directory holds; a source folder is packed into
// memory with zubpack's rules, and what the game writes then goes to its
// saves folder, never into the folder itself.
#include <memory>
#include <string>

#include "storage/game_context.h"
#include "storage/game_source.h"

namespace zub {

class GameLoader {
 public:
  // `path` as the person gave it: a directory, or its zub.dat;
  // `savesFolder` the saves folder chosen for it (empty: the default one).
  explicit GameLoader(std::string path, std::string savesFolder = "")
      : path_(std::move(path)), savesFolder_(std::move(savesFolder)) {}

  // Probes the path and makes the game it holds. A folder that does not
  // pack is no game, with the packer's reason; one that does has every
  // write forced into its saves folder.
  std::unique_ptr<GameContext> Load();
  // What the latest load found.
  const GameSource& Source() const { return source_; }

 private:
  std::string path_;
  std::string savesFolder_;
  GameSource source_;
};

}  // namespace zub
