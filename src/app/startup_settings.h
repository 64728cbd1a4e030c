#pragma once
// The startup settings of zub.ini and their defaults.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/color.h"
#include "shell/shell.h"
#include "storage/settings_file.h"

namespace zub {


struct StartupSettings {
  int orientation = 0;  // display orientation code 0..3
  Color565 backgroundColor = 0;
  Color565 transparentColor = 0;
  int16_t frameRate = 60;
  std::string ignoredIncludes;
  // Mixer parameters of the section "sound".
  uint32_t effectChannels = 16;
  uint32_t musicChannels = 2;
  bool stereo = true;
  uint32_t bits = 16;
  uint32_t frequency = 44100;
};

// zub.ini of the game directory, opened (held). Closing it writes it back in
// the document's normal form.
std::unique_ptr<SettingsFile> OpenStartupSettings(GameFiles& game);

// Reads the sections "startup" and "sound". Nothing is ever rejected: absent
// keys give the defaults.
StartupSettings ReadStartupSettings(SettingsFile& file);

// The desktop window's zoom and full-screen state, section "desktop".
WindowPreferences ReadWindowPreferences(SettingsFile& file);
// Stores them into zub.ini, keeping everything else the file holds.
void SaveWindowPreferences(GameFiles& game, const WindowPreferences& preferences);

// The display orientation code for the setting's value: 1 is the half turn,
// 2 and 3 the quarter turns, anything else upright.
int OrientationCode(int32_t setting);

}  // namespace zub
