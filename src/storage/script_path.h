#pragma once
// Paths for file names that come from scripts. A script may name files in
// the game directory and its subdirectories only.
#include <cstddef>
#include <optional>
#include <string>

namespace zub {

// The full path in the game directory for `name`, or nothing when the name
// is empty, absolute, holds a ".." component or a NUL byte, or the full path
// would be longer than `maxLength` characters.
std::optional<std::string> ScriptFilePath(const std::string& name, size_t maxLength);

}  // namespace zub
