#include "app/startup_settings.h"

#include <algorithm>

#include "base/game_layout.h"

namespace zub {

std::unique_ptr<SettingsFile> OpenStartupSettings(GameFiles& game) {
  auto file = std::make_unique<SettingsFile>(std::string(layout::kStartupSettings), &game);
  file->Open();
  return file;
}

WindowPreferences ReadWindowPreferences(SettingsFile& file) {
  WindowPreferences preferences;
  preferences.scale = std::max(0, file.ReadNumber("desktop", "scale", 0));
  preferences.fullscreen = file.ReadBool("desktop", "fullscreen", false);
  return preferences;
}

void SaveWindowPreferences(GameFiles& game, const WindowPreferences& preferences) {
  std::unique_ptr<SettingsFile> file = OpenStartupSettings(game);
  file->WriteNumber("desktop", "scale", preferences.scale);
  file->WriteNumber("desktop", "fullscreen", preferences.fullscreen ? 1 : 0);
  file->Close();
}

int OrientationCode(int32_t setting) {
  switch (setting) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 1;
    default: return 0;
  }
}

StartupSettings ReadStartupSettings(SettingsFile& file) {
  auto number = [&file](const char* section, const char* key, int32_t fallback) {
    return file.ReadNumber(section, key, fallback);
  };
  auto color = [&](const char* prefix) {
    const std::string p = prefix;
    return PackColor(static_cast<uint32_t>(number("startup", (p + "_1").c_str(), 0)),
                     static_cast<uint32_t>(number("startup", (p + "_2").c_str(), 0)),
                     static_cast<uint32_t>(number("startup", (p + "_3").c_str(), 0)));
  };
  StartupSettings s;
  s.orientation = OrientationCode(number("startup", "orientation", 0));
  s.backgroundColor = color("bgcolor");
  s.transparentColor = color("trans");
  s.frameRate = static_cast<int16_t>(number("startup", "fps", 60));
  s.ignoredIncludes = file.ReadString("startup", "ignore_include_void", std::nullopt);
  s.effectChannels = static_cast<uint32_t>(number("sound", "maxsfxchannels", 16));
  s.musicChannels = static_cast<uint32_t>(number("sound", "maxmodchannels", 2));
  s.stereo = file.ReadBool("sound", "stereo", true);
  s.bits = static_cast<uint32_t>(number("sound", "bps", 16));
  s.frequency = static_cast<uint32_t>(number("sound", "frequency", 44100));
  return s;
}

}  // namespace zub
