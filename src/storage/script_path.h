#pragma once
// File names that come from scripts. A script may name files in the game
// directory and its subdirectories only: the name is checked here, and the
// game's files (GameFiles) resolve it beneath the directory, so that no
// symbolic link leads outside either.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/game_files.h"

namespace zub {

// The name, relative to the game directory, or nothing when it is empty,
// absolute, holds a ".." component or a NUL byte, or its full path in the
// game directory would be longer than `maxLength` characters.
std::optional<std::string> ScriptFileName(const GameFiles& game, const std::string& name, size_t maxLength);

}  // namespace zub
