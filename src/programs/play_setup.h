#pragma once
// What the desktop player and the headless runner do before the game
// starts: read the events file or recording, load the game (a recording's
// into a scratch copy holding the recorded files), and start the session
// that replays and records.
#include <functional>
#include <memory>
#include <string>

#include "app/game_loader.h"
#include "session/game_snapshot.h"
#include "session/session.h"
#include "session/session_file.h"

namespace zub {

struct PlaySetup {
  std::string gamePath;    // as the person gave it: a directory or its zub.dat
  std::string eventsFile;  // --events / --play: an events file or a recording
  std::string recordFile;  // --record
  std::string dumpDirectory;  // --dump-frames: never part of a recording
  std::string dataDirectory;  // --data-dir: the saves folder, when given
  // Where the setup tells the person what it does or why it cannot.
  std::function<void(const std::string&)> notice;

  // Filled by Prepare.
  SessionScript script;
  std::unique_ptr<ScratchGame> scratch;
  std::unique_ptr<GameLoader> game;
  // The game as loaded, until the application object takes it.
  std::unique_ptr<GameContext> context;
  Session session;
  bool usesSession = false;  // values are replayed or recorded

  // Reads the events file and loads the game. Returns 0, or 2 for an events
  // file that does not read and 1 when the scratch copy cannot be made,
  // having said why.
  int Prepare();
  // Tells, as the player's notices, what the game source holds worth
  // knowing (entries left out, sources newer than zub.dat), that a folder
  // plays as it would be packed, and where saves go. Called once the
  // notices reach the window.
  void Announce() const;
  // Starts the recording, when one is asked for: 0, or 1 having said why.
  int StartRecording();

  // Where the player's own files (screenshots) go: empty for where the
  // game's new files go (decided at each screenshot), and for a replay in a
  // scratch copy, where the game itself would put them.
  std::string OwnFilesDirectory() const;
  // The game as the person named it, also where a replay plays a scratch
  // copy of it (the window's title names this one).
  const GameSource& Original() const { return original_; }

 private:
  GameSource original_;
};

}  // namespace zub
