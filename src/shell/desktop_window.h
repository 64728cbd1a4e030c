#pragma once
// A shell with a desktop window, as the desktop player drives it around the
// games (desktop/desktop_player.h): the player's keys and menu, the person's
// controls, files dropped on the window, screenshots and how the window was
// closed.
#include <functional>
#include <optional>
#include <string>

#include "input/controls.h"
#include "shell/player_keys.h"
#include "shell/shell.h"

namespace zub {

class DesktopWindow : public Shell {
 public:
  // The player's keys and menu, for the program's own screens.
  virtual PlayerKeys& Keys() = 0;
  // The person's keys and pad buttons for the handheld's.
  virtual void SetControls(const Controls& controls) = 0;
  // A file of more game controller mappings (SDL's gamecontrollerdb.txt),
  // read when the window opens.
  virtual void SetControllerMappings(const std::string& file) = 0;
  // Asked with the path of a file or folder dropped on the window: true when
  // it is taken, and the window then closes as when the person closes it.
  virtual void SetDropHandler(std::function<bool(const std::string& path)> handler) = 0;
  // Told after each F12 screenshot is saved, with the frame and its file.
  virtual void SetScreenshotHandler(std::function<void(const Surface& frame, const std::string& path)> handler) = 0;
  // Where F12 screenshots go; empty: where the game's new files go.
  virtual void SetScreenshotDirectory(const std::string& directory) = 0;
  // Asked at every poll; true raises and restores the window.
  virtual void SetRaiseRequest(std::function<bool()> requested) = 0;
  // Asked at every poll; true reloads the game, as F5 does.
  virtual void SetReloadRequest(std::function<bool()> due) = 0;
  // The integer zoom the picture is shown at now (1 when smaller).
  virtual int WindowZoom() const = 0;
  // Saves `frame` as DIR/screenshot-NNNN.png with the lowest free number:
  // its path, or nothing (and why, in `cause`).
  virtual std::optional<std::string> SaveScreenshotIn(const Surface& frame, const std::string& directory,
                                                      std::string* cause) = 0;
  // True once after the person closed the window (its close button, a stop
  // signal, the menu's Quit, a drop taken), not when the game ended itself.
  virtual bool TakeCloseAsked() = 0;
};

}  // namespace zub
