#pragma once
// The files a game may write and read back (zub.ini, *.zubff, data files),
// kept at the start of a recording and restored for its replay into a
// scratch copy of the game, so that a replay sees what the recorded run saw
// and never changes the game's own files.
#include <memory>
#include <string>
#include <vector>

#include "platform/temporary_directory.h"

#include "session/session_file.h"
#include "storage/game_context.h"

namespace zub {

// Files larger than this are left out of a recording, with a line saying so.
constexpr size_t kMaxSnapshotFileSize = 16 << 20;

// Every file of the game directory and its subdirectories but the game
// itself (zub.dat, or the files a folder packs), its plug-ins and
// screenshots, as the game reads them (a folder's saves first). The player's
// save states in the saves folder, and paths below one of `leaveOut` (the
// recording itself, dumped frames), are left out too.
// `notes` receives a line for each file left out for its size.
std::vector<SnapshotFile> CollectWritableFiles(const GameContext& game, const std::vector<std::string>& leaveOut,
                                               std::vector<std::string>* notes);

// A temporary copy of a game: its archive (or the files its folder packs)
// and its plug-ins, with the recorded files written in. Removed with
// everything in it when destroyed.
class ScratchGame {
 public:
  static std::unique_ptr<ScratchGame> Make(const GameSource& game, const std::vector<SnapshotFile>& files,
                                           std::string* why);

  const std::string& Directory() const { return directory_->Path(); }

 private:
  explicit ScratchGame(std::unique_ptr<TemporaryDirectory> directory) : directory_(std::move(directory)) {}
  std::unique_ptr<TemporaryDirectory> directory_;
};

}  // namespace zub
