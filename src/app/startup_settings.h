#pragma once
// The startup settings of zub.ini and their defaults.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/color.h"
#include "input/key_assignment.h"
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

// The web page's on-screen controls on a touch screen, section "touch"
// (zubpack web gives them to the page). The player itself never reads it,
// and the write-back at every start keeps it as it keeps every section.
struct TouchControls {
  enum class Layout { kPadLeft, kPadRight, kNoPad, kNone };
  struct Button {
    std::string_view name;  // as zub.ini's `buttons` names it
    KeyAssignment::Entry entry;
    std::string_view label;  // what the button shows
  };
  static const Button kButtons[4];
  static const std::string_view kLayouts[4];  // in the order of Layout

  Layout layout = Layout::kPadLeft;
  std::vector<const Button*> buttons{&kButtons[0], &kButtons[1], &kButtons[2], &kButtons[3]};
  bool vibrate = true;
  // A line for each value that names no layout or button (and is left out).
  std::vector<std::string> problems;

  bool Pad() const { return layout == Layout::kPadLeft || layout == Layout::kPadRight; }
};
TouchControls ReadTouchControls(SettingsFile& file);

// The display orientation code for the setting's value: 1 is the half turn,
// 2 and 3 the quarter turns, anything else upright.
int OrientationCode(int32_t setting);

}  // namespace zub
