#pragma once
// What a window system gives the game shell: a window that shows the back
// buffer, raw input events, a clock and a way to tell the user of a fatal
// error. There are four: the desktop's (backends/sdl), the browser's
// (backends/web), the headless runner's (backends/headless) and the desktop
// shell replaying a session (session/scripted_shell.h).
#include <cstdint>
#include <string>

#include "graphics/surface.h"
#include "input/shell_event.h"
#include "platform/clock.h"
#include "platform/game_files.h"

namespace zub {

class Overlay;
class PauseMenu;

// How the desktop window is shown; kept in zub.ini between runs.
struct WindowPreferences {
  int scale = 0;  // integer zoom of the window, 0 = the largest that fits
  bool fullscreen = false;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Opens the window for a back buffer of the given size.
  virtual bool CreateWindow(const std::string& title, int32_t width, int32_t height,
                            int orientation) = 0;
  virtual void DestroyWindow() = 0;
  // Takes one waiting event; false when none waits.
  virtual bool PollEvent(ShellEvent& event) = 0;
  virtual void Present(const Surface& backBuffer) = 0;
  virtual void FatalError(const std::string& text, const std::string& title) = 0;
  // The natural drawing size of the device.
  virtual int32_t NaturalWidth() const { return 240; }
  virtual int32_t NaturalHeight() const { return 320; }
  virtual Clock& GetClock() = 0;
  // Window preferences: set before the window opens, read when it closes.
  virtual void SetWindowPreferences(const WindowPreferences&) {}
  virtual WindowPreferences GetWindowPreferences() const { return {}; }
  // The player's overlay, drawn over the game's picture where the shell has
  // a screen; the shown frames never contain it.
  virtual void SetOverlay(Overlay*) {}
  // The files of the game being played, where the player's own files
  // (screenshots) go beside the game's; null when there is none.
  virtual void SetGameFiles(GameFiles*) {}
  // Called now and then while a script step runs far too long: keeps the
  // window alive (redraws it, keeps the game's events for later) and tells
  // whether the person asked to stop the script.
  virtual bool StopRequestedWhileBusy() { return false; }
  // The pause menu, where the shell has one, for the entries of features of
  // the frame loop's client (save states, rewind).
  virtual PauseMenu* Menu() { return nullptr; }
  // Goes on as if `framesShown` frames had been shown, for a game loaded
  // from a save state of that frame (a shell that numbers its frames and
  // plays timed events goes on from there).
  virtual void ResumeAt(uint32_t) {}
  // Shows the last frame again with the overlay as it is now, where the
  // overlay changed, while no frames run but the game is not inactive
  // (frame by frame); no new frame.
  virtual void ShowAgain() {}
  // Waits while the game is inactive: `ms` on the clock, or less where an
  // event of the window comes first.
  virtual void WaitWhileInactive(uint32_t ms) { GetClock().SleepMs(ms); }
};

}  // namespace zub
