#pragma once
// What both programs do before the game starts: read the events file or
// recording, load the game (a recording's into a scratch copy holding the
// recorded files), and start the session that replays and records.
#include <functional>
#include <memory>
#include <string>

#include "app/game_snapshot.h"
#include "app/game_source.h"
#include "app/session.h"
#include "shell/session_file.h"

namespace zub {

struct PlaySetup {
  std::string gameDirectory;
  std::string eventsFile;  // --events / --play: an events file or a recording
  std::string recordFile;  // --record
  std::function<void(const std::string&)> notice;

  // Filled by Prepare.
  SessionScript script;
  std::unique_ptr<ScratchGame> scratch;
  std::unique_ptr<GameSource> game;
  Session session;
  bool usesSession = false;  // something is replayed or recorded

  // Returns 0, or the exit status when the run cannot start (2 for an events
  // file that does not read, 1 for a recording that cannot be made), having
  // said why through `notice`.
  int Prepare();

  // Where the player's own files (screenshots) go: where the game writes,
  // and for a replay in a scratch copy, where the game itself would.
  std::string OwnFilesDirectory() const;

 private:
  GameProbe original_;
};

// The game directory named by a program's argument: a directory, or the
// directory of a file in it (zub.dat, main.zub).
std::string GameDirectoryOf(const std::string& argument);

}  // namespace zub
