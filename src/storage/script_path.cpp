/*
 * Refuses a script's file name or hands it back unchanged, still relative to the game directory.
 */
#include "storage/script_path.h"

#include "platform/game_files.h"

namespace zub {
namespace {

// Compares whole components between slashes, so "a/../b" is refused while "..a" and "a..b" pass.
bool HasParentComponent(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find('/', start);
    const size_t stop = end == std::string::npos ? name.size() : end;
    if (name.compare(start, stop - start, "..") == 0 && stop - start == 2) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> ScriptFileName(const GameFiles& game, const std::string& name, size_t maxLength) {
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos || HasParentComponent(name))
    return std::nullopt;
  if (game.GamePath(name).size() > maxLength) return std::nullopt;
  return name;
}

}  // namespace zub
