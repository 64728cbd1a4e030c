#pragma once
// The desktop shell on SDL2: a resizable window that shows the back buffer
// letterboxed at an integer zoom (scaled down to fit a window smaller than
// the picture), with the player's overlay over it; keys reported as the
// platform's virtual-key codes, the mouse as the stylus and game controllers
// as the device's buttons. The player's own keys (shell/player_key_table.h)
// never reach the game; F12 saves a screenshot into the game directory (or
// its saves folder). SIGINT and SIGTERM close the window.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "input/controller_map.h"
#include "input/controls.h"
#include "shell/player_keys.h"
#include "shell/shell.h"

namespace zub {

class SdlShell : public Shell, private PlayerKeys::Actions {
 public:
  SdlShell();
  ~SdlShell() override;

  bool CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) override;
  void DestroyWindow() override;
  bool PollEvent(ShellEvent& event) override;
  void Present(const Surface& backBuffer) override;
  void FatalError(const std::string& text, const std::string& title) override;
  Clock& GetClock() override { return clock_; }
  void SetWindowPreferences(const WindowPreferences& preferences) override { preferences_ = preferences; }
  WindowPreferences GetWindowPreferences() const override;
  void SetOverlay(Overlay* overlay) override {
    overlay_ = overlay;
    playerKeys_.SetOverlay(overlay);
  }
  bool StopRequestedWhileBusy() override;
  void SetGameFiles(GameFiles* files) override { gameFiles_ = files; }
  void WaitWhileInactive(uint32_t ms) override;

  // The person's keys and pad buttons for the handheld's (the defaults
  // until set); what is held stays held until released.
  void SetControls(const Controls& controls) {
    controls_ = controls;
    controllers_.SetControls(controls);
  }
  // A file of more game controller mappings, in the format of SDL's
  // controller database (gamecontrollerdb.txt), added to SDL's own when the
  // window opens; nothing when empty or missing.
  std::string controllerMappings;

  // A file or folder dropped on the window, with its path; true when it is
  // taken (a game to play next): the window then closes as when the person
  // closes it, and the program plays what was dropped.
  std::function<bool(const std::string& path)> dropped;

  // Asked at every poll; true raises and restores the window.
  std::function<bool()> raiseRequested;
  // Where F12 screenshots go; empty: where the game's new files go (the
  // game directory, or its saves folder), and none without a game.
  std::string screenshotDirectory;

  // Where the game picture lies in a window's drawing area of the given size.
  struct Placement {
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  static Placement Place(int32_t pictureWidth, int32_t pictureHeight, int32_t areaWidth, int32_t areaHeight);

 private:
  struct Window;
  // Handles one SDL event.
  void Translate(const void* sdlEvent);
  // The mouse as the stylus, and the game controllers as the buttons.
  void Pointer(const void* sdlEvent);
  void Controller(const void* sdlEvent);
  void Emit(const std::vector<ShellEvent>& events) { pending_.insert(pending_.end(), events.begin(), events.end()); }
  void ToggleFullScreen() override;
  void RequestScreenshot() override;
  void SaveScreenshot(const Surface& frame);
  void CopyText(const std::string& text) override;
  void ShowOverlay() override { Redraw(); }
  // Shows the last frame and the overlay again.
  void Redraw();

  std::unique_ptr<Window> window_;
  RealClock clock_;
  WindowPreferences preferences_;
  int createdScale_ = 1;  // the zoom the window opened with
  ControllerMap controllers_;
  Controls controls_ = Controls::Defaults();
  std::deque<ShellEvent> pending_;
  bool screenshotRequested_ = false;
  GameFiles* gameFiles_ = nullptr;
  const Surface* lastFrame_ = nullptr;  // the back buffer last shown
  Overlay* overlay_ = nullptr;
  uint64_t overlayShown_ = ~0ull;  // the overlay version in the window
  PlayerKeys playerKeys_{*this};
  uint32_t signalsSeen_ = 0;
  uint32_t escHeldSince_ = 0;  // while a stuck script runs
  bool swallowClick_ = false;  // the release of a click that hid an error
};

// SDL key code to the platform's virtual-key code; 0 for keys it has none for.
int32_t VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace zub
