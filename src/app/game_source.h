#pragma once
// The game a directory holds and how it is played: its packed archive, its
// source folder (main.zub and no zub.dat), or none, and why.
#include <memory>
#include <string>
#include <vector>

namespace zub {

enum class GameKind { kArchive, kFolder, kNone };

struct GameProbe {
  GameKind kind = GameKind::kNone;
  std::string directory;  // ends in '/'
  std::string reason;     // kNone: why there is no game
  std::string note;       // a line for the user, when there is something to say
};

// The one place that decides what a directory holds.
GameProbe ProbeGame(const std::string& directory);

// The name of the folder inside a source folder that receives everything the
// player and the scripts write.
constexpr const char* kFolderSavesName = ".zub";

// The game being played. Load makes it the player's game directory; a source
// folder is packed into memory with zubpack's rules, and what the game writes
// goes to its saves folder, never into the folder itself.
class GameSource {
 public:
  explicit GameSource(std::string directory) : directory_(std::move(directory)) {}

  // Reads the game (again): probes the directory and, for a folder, packs it.
  // False, saying why, when the folder cannot be packed.
  bool Load(std::string* why);

  const GameProbe& Probe() const { return probe_; }
  // For a folder: the files that went into the archive.
  const std::vector<std::string>& PackedFiles() const { return packedFiles_; }

 private:
  std::string directory_;
  GameProbe probe_;
  std::vector<std::string> packedFiles_;
};

}  // namespace zub
