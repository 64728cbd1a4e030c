#pragma once
// What the desktop player and the headless runner share: the one line that says where saves go,
// and the run that memory running out ends cleanly. Their options are read
// by command_line.h.
#include <functional>
#include <string>

#include "platform/game_files.h"

namespace zub {

// The player's notice "GAME cannot be written; new saves go to DIR" (or, where
// the game directory could be written or is a source folder, "saves go to
// DIR"; or "saves are off: CAUSE" where no saves folder can be had) when this
// run keeps its saves in the saves folder; nothing otherwise.
void AnnounceSavesFolder(const GameFiles& files);

// Ignores SIGXFSZ, so a file-size limit fails a write (EFBIG, reported with
// its cause) instead of ending the player.
void IgnoreFileSizeSignal();

// Runs `play` (which makes the App and runs it). Memory that runs out
// outside the scripts (the frame loop, the mixer, the shell) ends the run:
// the App is torn down (every write it makes is atomic, so nothing is left
// half-written), "out of memory" is reported and written to stderr, and the
// result is kExitOutOfMemory.
int PlayGuarded(const char* program, const std::function<int()>& play);

}  // namespace zub
