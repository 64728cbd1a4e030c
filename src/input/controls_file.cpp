/*
 * Keeps one set of controls for all games and, for single games, only the buttons that differ, and
 * turns both into sections of a settings document and back. Parse works on top of what is already
 * held, so buttons without a valid line keep their bindings. ForGame lays a game's buttons over
 * the shared controls, and SetForGame does the reverse by storing the differences.
 */
#include "input/controls_file.h"

#include <vector>

#include "platform/files.h"
#include "platform/player_folders.h"
#include "storage/settings_file.h"

namespace zub {
namespace {

constexpr std::string_view kAll = "all";
constexpr std::string_view kGamePrefix = "game ";

}  // namespace

void ControlsFile::Parse(std::string_view text) {
  SettingsDocument document;
  document.Parse(text, 0);
  for (const std::string& section : document.SectionNames()) {
    const bool all = section == kAll;
    if (!all && !section.starts_with(kGamePrefix)) continue;
    Own own;
    for (const HandheldButtonName& button : kHandheldButtons) {
      const std::string* value = document.Find(section, button.name);
      if (!value) continue;
      if (const auto binding = Controls::ParseBinding(*value)) own[button.button] = *binding;
    }
    if (all) {
      // Applied in button order, and Set takes keys from other buttons, so if up and fire1 both
      // claim w, fire1 ends up with it.
      for (auto& [button, binding] : own) all_.Set(button, binding);
    } else if (!own.empty()) {
      // A section without one valid binding is not stored, so HasOwn stays false for that game.
      games_[section.substr(kGamePrefix.size())] = own;
    }
  }
}

std::string ControlsFile::Serialize() const {
  // A document lists its newest section and key first: the file reads in
  // the order below when they are made last to first.
  SettingsDocument document;
  for (auto game = games_.rbegin(); game != games_.rend(); ++game)
    for (auto own = game->second.rbegin(); own != game->second.rend(); ++own)
      document.Set(std::string(kGamePrefix) + game->first, kHandheldButtons[own->first].name,
                   Controls::Text(own->second));
  // Testing before the decrement runs i from 7 down to 0 without the unsigned index wrapping.
  for (size_t i = std::size(kHandheldButtons); i-- > 0;)
    document.Set(kAll, kHandheldButtons[i].name, Controls::Text(all_.Of(kHandheldButtons[i].button)));
  return document.Serialize(0);
}

void ControlsFile::Load(const std::string& path) {
  if (const auto text = ReadWholeText(path)) Parse(*text);
}

bool ControlsFile::Save(const std::string& path, int* error) const {
  return WritePlayerFile(path, Serialize(), error);
}

Controls ControlsFile::ForGame(const std::string& id) const {
  Controls controls = all_;
  // Set may also empty a shared button: a game's fire1=z takes z from whichever button has it for
  // all games.
  if (const auto game = games_.find(id); game != games_.end())
    for (const auto& [button, binding] : game->second) controls.Set(button, binding);
  return controls;
}

void ControlsFile::SetForGame(const std::string& id, const Controls& controls) {
  Own own;
  // The comparison minds order, so the same keys listed differently count as the game's own.
  for (const HandheldButtonName& button : kHandheldButtons)
    if (!(controls.Of(button.button) == all_.Of(button.button))) own[button.button] = controls.Of(button.button);
  if (own.empty())
    games_.erase(id);
  else
    games_[id] = own;
}

}  // namespace zub
