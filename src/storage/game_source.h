#pragma once
// What is at the path a player was given: a packed game, a folder of game
// sources, or no game and the reason why. Looking never writes anything.
#include <string>
#include <vector>

namespace zub {

struct GameSource {
  enum Kind {
    kArchive,     // DIR/zub.dat is an archive holding main.zub
    kFolder,      // DIR holds main.zub and no zub.dat: played as it is
    kNone,        // nothing playable; `reason` says why
  };
  Kind kind = kArchive;
  std::string directory;  // the game directory, ending in '/'
  std::string shown;      // the path as the person gave it, for messages
  std::string reason;     // why it cannot be played
  std::vector<std::string> notes;  // lines for the person, when there is something to say
  // For a folder: the files that went into its archive (set by the loader).
  std::vector<std::string> packedFiles;

  bool Playable() const { return kind != kNone; }
};

// The game directory for a command-line argument: a directory, or the
// directory of a file named zub.dat. Any other file is kept as it is, so that
// the probe can say what it is.
std::string GameDirectoryArgument(const std::string& arg);

// Looks at `path` (a directory, or a file given in its place).
GameSource ProbeGame(const std::string& path);

// The last name of the game directory, for the window title.
std::string GameName(const std::string& directory);

}  // namespace zub
