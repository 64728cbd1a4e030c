/*
 * Resolves the folders for the player's own files, writes files into place, and turns wall-clock
 * seconds into local days and texts. The folder lookups try the environment before the user
 * database, and an empty result passes through unchanged when no home is found. The day, date and
 * time helpers share one conversion to local time.
 */
#include "platform/player_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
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
  // A relative HOME counts as missing, because the result would then depend on the working
  // directory.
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
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept.
  return saves.substr(saves.rfind('/') + 1);
}

bool WritePlayerFile(const std::string& path, const std::string& text, int* error) {
  // A bare file name, or one directly under the root, has no folder to make.
  if (const size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0)
    if (!MakeDirectories(path.substr(0, slash), 0755, error)) return false;
  return WriteFileReplacing(path, text.data(), text.size(), error);
}

int64_t WallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

namespace {

std::tm Local(int64_t seconds) {
  const time_t time = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

}  // namespace

int64_t LocalDay(int64_t seconds) {
  const std::tm local = Local(seconds);
  const int64_t shifted = seconds + local.tm_gmtoff;
  // Division truncates towards zero, so negative times are shifted first to round down: -1 gives
  // -86400 / 86400 = -1, the day before day 0.
  return shifted >= 0 ? shifted / 86400 : (shifted - 86399) / 86400;
}

std::string LocalDate(int64_t seconds) {
  const std::tm local = Local(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::string LocalTimeOfDay(int64_t seconds) {
  const std::tm local = Local(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace zub
