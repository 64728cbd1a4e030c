#pragma once
// Everyone's controls as the player's config folder keeps them, in the
// format of settings files: the section [all] holds the bindings for all
// games, and a section [game ID] those of one game for the buttons it has
// of its own (ID as its saves folder is named, NAME-HASH). A button or a
// word the player does not know is left out when read.
//
//   [all]
//   up=up w pad:dpup pad:leftstick-up
//   [game rocks-1f3a9c0e]
//   fire1=z
#include <map>
#include <string>
#include <string_view>

#include "input/controls.h"

namespace zub {

class ControlsFile {
 public:
  void Parse(std::string_view text);
  std::string Serialize() const;

  // Reads the file (a missing or unreadable one leaves the defaults).
  void Load(const std::string& path);
  // Replaces the file in one step; false (with errno's code in `error`)
  // when it cannot be written.
  bool Save(const std::string& path, int* error = nullptr) const;

  const Controls& ForAll() const { return all_; }
  // All games' controls with the game's own buttons in place.
  Controls ForGame(const std::string& id) const;
  bool HasOwn(const std::string& id) const { return games_.count(id) != 0; }

  void SetForAll(const Controls& controls) { all_ = controls; }
  // Keeps the buttons where `controls` differs from all games'; a game
  // left with none of its own is forgotten.
  void SetForGame(const std::string& id, const Controls& controls);
  void ForgetGame(const std::string& id) { games_.erase(id); }

 private:
  using Own = std::map<HandheldButton, Controls::Binding>;
  Controls all_ = Controls::Defaults();
  std::map<std::string, Own> games_;
};

}  // namespace zub
