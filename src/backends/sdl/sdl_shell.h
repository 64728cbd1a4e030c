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
#include "shell/desktop_window.h"
#include "shell/player_keys.h"
#include "shell/shell.h"

namespace zub {

class SdlShell : public DesktopWindow, private PlayerKeys::Actions {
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
  PauseMenu* Menu() override { return &playerKeys_.Menu(); }
  void ShowAgain() override;
  void SetOverlay(Overlay* overlay) override {
    overlay_ = overlay;
    playerKeys_.SetOverlay(overlay);
  }
  bool StopRequestedWhileBusy() override;
  void SetGameFiles(GameFiles* files) override { gameFiles_ = files; }
  void WaitWhileInactive(uint32_t ms) override;

  // The desktop player's (desktop_window.h).
  PlayerKeys& Keys() override { return playerKeys_; }
  void SetControls(const Controls& controls) override {
    controls_ = controls;
    controllers_.SetControls(controls);
  }
  void SetControllerMappings(const std::string& file) override { controllerMappings_ = file; }
  void SetDropHandler(std::function<bool(const std::string&)> handler) override { dropped_ = std::move(handler); }
  void SetScreenshotHandler(std::function<void(const Surface&, const std::string&)> handler) override {
    screenshotSaved_ = std::move(handler);
  }
  void SetScreenshotDirectory(const std::string& directory) override { screenshotDirectory_ = directory; }
  void SetRaiseRequest(std::function<bool()> requested) override { raiseRequested_ = std::move(requested); }
  int WindowZoom() const override;
  std::optional<std::string> SaveScreenshotIn(const Surface& frame, const std::string& directory,
                                              std::string* cause) override;
  bool TakeCloseAsked() override {
    const bool asked = closeAsked_;
    closeAsked_ = false;
    return asked;
  }
  void SetReloadRequest(std::function<bool()> due) override { reloadDue_ = std::move(due); }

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
  bool swallowClick_ = false;
  bool closeAsked_ = false;
  std::string controllerMappings_;
  std::string screenshotDirectory_;
  std::function<bool(const std::string&)> dropped_;
  std::function<void(const Surface&, const std::string&)> screenshotSaved_;
  std::function<bool()> raiseRequested_;
  std::function<bool()> reloadDue_;  // the release of a click that hid an error
};

// SDL key code to the platform's virtual-key code; 0 for keys it has none for.
int32_t VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace zub
