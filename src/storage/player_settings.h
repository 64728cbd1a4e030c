#pragma once
// The player's own settings, apart from every game's (settings.ini in the
// player's config folder, in the format of settings files):
//
//   [screenshots]
//   scale=window
//
// scale=window also saves each F12 screenshot at the window's integer zoom,
// into the player's screenshots folder; scale=1 (the default) only as the
// game's picture is.
#include <string>
#include <string_view>

namespace zub {

struct PlayerSettings {
  bool screenshotsAtWindowScale = false;

  void Parse(std::string_view text);
  std::string Serialize() const;
  // A missing or unreadable file leaves the defaults.
  void Load(const std::string& path);
  // Replaces the file in one step (its folder made when missing); false,
  // errno's code in `error`, when it cannot be written.
  bool Save(const std::string& path, int* error = nullptr) const;
};

}  // namespace zub
