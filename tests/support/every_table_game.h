#pragma once
// A test game that keeps every kind of table in motion (images, fonts,
// grids, sounds and a music, files, settings, a table keyed by tables, a
// coroutine, gmatch, math.random), for the save states' tests and benchmark.
#include <string>

#include "support/game_runner.h"

namespace zub::testing {

// Writes the game as DIR/every/zub.dat and its input as
// DIR/every-events.txt; returns the game's directory.
std::string EveryTableGame(const TempDir& work);

}  // namespace zub::testing
