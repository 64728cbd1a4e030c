/*
 * Turns the text of the game's settings file into typed values, and writes the window's state
 * back. The caller of OpenStartupSettings owns the opened file and lends it to the Read functions,
 * which look keys up by section and supply a default for each. SaveWindowPreferences instead opens
 * and closes a file of its own. Unknown touch names are collected as problem lines, while numbers
 * are clamped, mapped or cast without a report.
 */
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
  // A negative zoom becomes 0, the same value as an absent key.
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

const TouchControls::Button TouchControls::kButtons[4] = {
    {"fire1", KeyAssignment::kFire1, "A"},
    {"fire2", KeyAssignment::kFire2, "B"},
    {"fire3", KeyAssignment::kFire3, "C"},
    {"start", KeyAssignment::kStart, "START"},
};
const std::string_view TouchControls::kLayouts[4] = {"pad-left", "pad-right", "no-pad", "none"};

TouchControls ReadTouchControls(SettingsFile& file) {
  TouchControls controls;
  constexpr const char* kSection = "touch";
  const std::string layout = file.ReadString(kSection, "layout", "pad-left");
  // The match is exact, and its index is cast to Layout: "no-pad" is at index 2 and so becomes
  // kNoPad. The two lists must keep the same order. An unknown name leaves the default, kPadLeft.
  const auto* named = std::find(std::begin(TouchControls::kLayouts), std::end(TouchControls::kLayouts), layout);
  if (named != std::end(TouchControls::kLayouts))
    controls.layout = static_cast<TouchControls::Layout>(named - std::begin(TouchControls::kLayouts));
  else
    controls.problems.push_back("layout=" + layout + " is no layout (pad-left, pad-right, no-pad, none)");
  // Absent: every button; empty: none.
  const std::string list = file.ReadString(kSection, "buttons", "fire1 fire2 fire3 start");
  // A new TouchControls starts with all four buttons, so they are removed before the listed ones
  // are added, in the order of the list.
  controls.buttons.clear();
  // For "fire1, start" the first name ends at 5 and the search resumes at 6. The space there
  // yields an empty name, which is skipped, and "start" follows from 7. With no separator left,
  // `end` is clamped to the size and `at` passes it, which ends the loop.
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find_first_of(" ,", at), list.size());
    const std::string name = list.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    const auto* button = std::find_if(std::begin(TouchControls::kButtons), std::end(TouchControls::kButtons),
                                      [&](const TouchControls::Button& b) { return b.name == name; });
    // The entries point into the static kButtons, so comparing pointers is enough to find a
    // repeated name, which is dropped without a problem line.
    if (button == std::end(TouchControls::kButtons))
      controls.problems.push_back("buttons: " + name + " is no button (fire1, fire2, fire3, start)");
    else if (std::find(controls.buttons.begin(), controls.buttons.end(), button) == controls.buttons.end())
      controls.buttons.push_back(button);
  }
  controls.vibrate = file.ReadBool(kSection, "vibrate", true);
  return controls;
}

// The setting's numbers are not the codes: 1 gives 2, 2 gives 3 and 3 gives 1. Values such as -1
// or 7 give 0.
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
  // The prefix "bgcolor" reads bgcolor_1, bgcolor_2 and bgcolor_3, and a missing part counts as 0.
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
  // The cast keeps only 16 bits, so 65596 would arrive as 60.
  s.frameRate = static_cast<int16_t>(number("startup", "fps", 60));
  s.ignoredIncludes = file.ReadString("startup", "ignore_include_void", std::nullopt);
  // No range check here: -1 turns into 4294967295, so whoever uses the mixer values must cope with
  // such numbers. The same holds for the other unsigned settings below.
  s.effectChannels = static_cast<uint32_t>(number("sound", "maxsfxchannels", 16));
  s.musicChannels = static_cast<uint32_t>(number("sound", "maxmodchannels", 2));
  s.stereo = file.ReadBool("sound", "stereo", true);
  s.bits = static_cast<uint32_t>(number("sound", "bps", 16));
  s.frequency = static_cast<uint32_t>(number("sound", "frequency", 44100));
  return s;
}

}  // namespace zub
