#pragma once
// The startup settings of zub.ini and their defaults.
#include <cstdint>
#include <string>

#include "platform/color.h"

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

// Reads zub.ini of the game directory and writes it back in normal form.
StartupSettings ReadStartupSettings();

}  // namespace zub
