#pragma once
// The browser shell, on emscripten's html5.h: the back buffer is shown in
// the page's canvas (#screen; the page scales and letterboxes it) and the
// player's overlay in the canvas over it (#overlay), keys come as the
// platform's virtual-key codes, the mouse and touch are the stylus, and the
// page's focus and visibility make the game active. The frame loop is driven
// by the browser's animation frames (FrameLoop::Tick), so the clock is read but
// never slept on. The player's own keys are the desktop's
// (shell/player_key_table.h), but F11 (full screen) is the page's and F5 and
// F12 stay the browser's.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "shell/overlay.h"
#include "shell/player_keys.h"
#include "shell/shell.h"

namespace zub {

class WebShell : public Shell, private PlayerKeys::Actions {
 public:
  WebShell() = default;
  ~WebShell() override { DestroyWindow(); }
  WebShell(const WebShell&) = delete;
  WebShell& operator=(const WebShell&) = delete;

  bool CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) override;
  void DestroyWindow() override;
  bool PollEvent(ShellEvent& event) override;
  void Present(const Surface& backBuffer) override;
  void FatalError(const std::string& text, const std::string& title) override;
  Clock& GetClock() override { return clock_; }
  // A key of the page's on-screen controls (the platform's code), as the
  // keyboard's key of that code.
  void ControlKey(int32_t code, bool down);
  PauseMenu* Menu() override { return &playerKeys_.Menu(); }
  void ShowAgain() override { ShowOverlay(); }
  void SetOverlay(Overlay* overlay) override {
    overlay_ = overlay;
    playerKeys_.SetOverlay(overlay);
  }

 private:
  friend struct WebShellEvents;  // html5.h's callbacks

  // True when the key went to the game or the player (the page then does
  // nothing with it).
  bool Key(bool down, int32_t domKeyCode, bool repeat, bool control);
  // A stylus event at a point of the page.
  void Pen(ShellEvent::Kind kind, double clientX, double clientY);
  void CopyText(const std::string& text) override;
  void ToggleFullScreen() override;
  // A press at a point of the page: false when the player took it.
  bool ClickReachesGame(double clientX, double clientY);
  void ShowOverlay() override;
  void AddVibrationEntry();
  void Emit(const ShellEvent& event) { pending_.push_back(event); }
  void Emit(const std::vector<ShellEvent>& events) { pending_.insert(pending_.end(), events.begin(), events.end()); }

  bool open_ = false;
  bool vibrationEntry_ = false;  // the menu has the page's vibration entry
  int32_t width_ = 0, height_ = 0;  // back buffer
  int32_t naturalWidth_ = 0, naturalHeight_ = 0;
  int orientation_ = 0;
  bool penDown_ = false;
  long touch_ = -1;  // the identifier of the touch that is the stylus, -1 none
  Overlay* overlay_ = nullptr;
  // F5, F11 and F12 stay the browser's.
  PlayerKeys playerKeys_{*this, {.reload = false, .fullScreen = false, .screenshot = false, .releaseHeldKeys = true}};
  bool overlayOnPage_ = false;
  uint64_t overlayShown_ = 0;  // the overlay version on the page
  std::deque<ShellEvent> pending_;
  std::vector<uint8_t> rgba_;
  OverlayPicture overlayPicture_;
  RealClock clock_;
};

// A DOM keyCode to the platform's virtual-key code; 0 for keys the game does
// not get (as on the desktop: F11 is full screen, F12 is the browser's).
int32_t VirtualKeyFromDom(int32_t keyCode);

}  // namespace zub
