#pragma once
// The game being played, as a value: what the probe found, its files (its
// directory and saves folder, names confined beneath them), where its
// archive is and its own random numbers. The loader makes one for each load,
// the application object owns it, and it is handed down to what reads or
// writes the game: the script host, settings files, resource texts, data
// files, plug-ins and screenshots. Two games in one process share nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/glibc_random.h"
#include "base/loaded.h"
#include "platform/game_files.h"
#include "storage/game_source.h"
#include "storage/resource_pack.h"

namespace zub {

// A member's bytes as extracted, or why there are none.
using MemberBytes = Loaded<std::optional<std::vector<uint8_t>>>;

// Where a game's archive is: its directory's zub.dat, or the bytes a folder
// was packed into in memory. Nothing is held open: every load opens,
// extracts and closes, so a zub.dat repacked during play is read by the next
// load.
class GameArchive {
 public:
  explicit GameArchive(std::string path) : path_(std::move(path)) {}
  explicit GameArchive(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

  bool Open(ResourcePack& pack) const;
  // The one extraction path of the system: opens the archive, extracts and
  // unpacks one member and closes the archive again. Empty, with the cause,
  // when the archive or the member is missing or the member does not unpack.
  MemberBytes Extract(const std::string& member) const;
  // The whole archive as it is now; nothing when it cannot be read.
  std::optional<std::vector<uint8_t>> Bytes() const;

 private:
  std::string path_;
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

class GameContext {
 public:
  // The game the probe found, its files in `source.directory` with the
  // saves folder given (empty: the default one). A game that cannot be
  // played writes nothing anywhere.
  explicit GameContext(GameSource source, const std::string& savesFolder = "");
  // The game in a directory, played from its zub.dat.
  explicit GameContext(const std::string& directory, const std::string& savesFolder = "");
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  const GameSource& Source() const { return source_; }
  bool Playable() const { return source_.Playable(); }
  // The last name of the game directory, for the window title.
  const std::string& Name() const { return name_; }

  GameFiles& Files() { return files_; }
  const GameFiles& Files() const { return files_; }
  const GameArchive& Archive() const { return archive_; }
  // math.random's generator.
  GlibcRandom& Random() { return random_; }

  // A folder packed in memory is played instead of the directory's zub.dat;
  // everything it writes goes to the saves folder, never into the folder.
  void PlayPacked(std::shared_ptr<const std::vector<uint8_t>> archive, std::vector<std::string> packedFiles);

 private:
  GameSource source_;
  std::string name_;
  GameFiles files_;
  GameArchive archive_;
  GlibcRandom random_;
};

}  // namespace zub
