#include "platform/player_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/game_files.h"

namespace zub {
namespace {

// $VARIABLE when it is an absolute path, else HOME/fallback.
std::string XdgHome(const char* variable, const char* fallback) {
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return WithSlash(xdg);
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  return home && home[0] == '/' ? WithSlash(home) + fallback : std::string();
}

std::string Inside(const std::string& home) { return home.empty() ? home : home + "zub/"; }

}  // namespace

std::string PlayerConfigFolder() { return Inside(XdgHome("XDG_CONFIG_HOME", ".config/")); }

std::string PlayerDataFolder() { return Inside(XdgHome("XDG_DATA_HOME", ".local/share/")); }

std::string GameIdentity(const std::string& gameDirectory) {
  std::string saves = DefaultSavesFolder(gameDirectory);
  while (!saves.empty() && saves.back() == '/') saves.pop_back();
  return saves.substr(saves.rfind('/') + 1);
}

bool WritePlayerFile(const std::string& path, const std::string& text, int* error) {
  if (const size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0)
    if (!MakeDirectories(path.substr(0, slash), 0755, error)) return false;
  return WriteFileReplacing(path, text.data(), text.size(), error);
}

int64_t WallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace zub
