/*
 * Turns the player's choice of screenshot scale into settings text, unscrambled (key 0), and back,
 * and moves it to and from a file.
 */
#include "storage/player_settings.h"

#include "platform/files.h"
#include "platform/player_folders.h"
#include "storage/settings_file.h"

namespace zub {

void PlayerSettings::Parse(std::string_view text) {
  SettingsDocument document;
  document.Parse(text, 0);
  // Without the key the field stays as it is; a value other than "window" turns it off.
  if (const std::string* scale = document.Find("screenshots", "scale"))
    screenshotsAtWindowScale = *scale == "window";
}

std::string PlayerSettings::Serialize() const {
  SettingsDocument document;
  document.Set("screenshots", "scale", screenshotsAtWindowScale ? "window" : "1");
  return document.Serialize(0);
}

void PlayerSettings::Load(const std::string& path) {
  if (const auto text = ReadWholeText(path)) Parse(*text);
}

bool PlayerSettings::Save(const std::string& path, int* error) const {
  return WritePlayerFile(path, Serialize(), error);
}

}  // namespace zub
