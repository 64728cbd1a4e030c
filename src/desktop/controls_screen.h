#pragma once
// The controls screen, a page of the pause menu (F9, or Controls in the
// menu and the library): the handheld's eight buttons, each with the keys
// and pad buttons that press it. Choosing one waits for a key or a pad
// button, which then presses that button (and no other); Delete clears a
// button, Defaults brings back the handheld's own keys. The controls are for
// all games or, when a game is played, for that game alone; every change is
// kept at once in the controls file and applied to the shell.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input/controls_file.h"
#include "shell/pause_menu.h"

namespace zub {

class ControlsScreen {
 public:
  struct Options {
    std::string file;      // the controls file (controls.ini)
    std::string gameId;    // the game played (GameIdentity); empty: none
    std::string gameName;  // as shown
    // The controls in effect now, after each change.
    std::function<void(const Controls&)> apply;
  };

  ControlsScreen(PauseMenu& menu, Options options);

  // Shows the page over the menu's current one.
  void Open();
  // The controls in effect: the game's, or all games'.
  Controls InEffect() const;

 private:
  PauseMenu::Page MakePage();
  void Refresh();
  bool Key(int32_t code);
  bool Pad(PadButton button);
  // Changes what the chosen scope holds, keeps it and applies it.
  void Change(const std::function<void(Controls&)>& change);
  void Save();
  Controls Shown() const;

  PauseMenu& menu_;
  Options options_;
  ControlsFile file_;
  bool forGame_ = false;
  std::optional<HandheldButton> waiting_;  // for a key or a pad button
  std::string problem_;                    // why the last change was not kept
};

}  // namespace zub
