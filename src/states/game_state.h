#pragma once
// A running game as a save state holds it, in sections: the interpreter's
// heap, the host's progress and input, the surfaces and decoded sounds that
// objects share, the script tables, the display and the mixer. Loading
// reads and checks every section and makes what they hold apart from the
// game, which takes it only when all of it is sound.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "graphics/display.h"
#include "graphics/surface_state.h"
#include "lib/tables_state.h"
#include "script/script_host.h"
#include "states/heap_walk.h"
#include "states/interpreter_state.h"
#include "states/state_file.h"

namespace zub {

// The parts of a running game a state holds, between two frames.
struct GameParts {
  ScriptHost& host;
  Display& display;
  SoundSystem* mixer = nullptr;  // null without sound
};

struct GameCapture {
  std::vector<StateSection> sections;
  // Why there are none: "" when there are.
  std::string problem;
  // The game holds what no state can: a plug-in's or a C module's memory,
  // a socket; `network` when a socket is among it.
  bool native = false;
  bool network = false;
};

// The game as it is; nothing of it changes (the collector is not run).
GameCapture CaptureGame(const GameParts& parts, const NativeCatalogue& catalogue);

// What ReadGame makes from a state, apart from the game.
struct LoadedGame {
  InterpreterImage heap;
  ScriptHost::Progress progress;
  SavedTables tables;
  SavedDisplay display;
  std::vector<ChannelImage> channels;
};

// Reads and checks the sections of a state for this game's parts: nothing,
// with *error saying why, when any does not fit.
std::unique_ptr<LoadedGame> ReadGame(const StateFile& state, const GameParts& parts,
                                     const NativeCatalogue& catalogue, std::string* error);
// The game takes what was read.
void PutBackGame(const GameParts& parts, std::unique_ptr<LoadedGame> loaded, const NativeCatalogue& catalogue);

}  // namespace zub
