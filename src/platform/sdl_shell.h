#pragma once
// The desktop shell on SDL2: a resizable window that shows the back buffer
// letterboxed at an integer zoom, keys reported as the platform's
// virtual-key codes, the mouse as the stylus and game controllers as the
// device's buttons. F11 and Alt+Enter toggle full screen; F12 saves a
// screenshot into the game directory.
#include <deque>
#include <functional>
#include <memory>

#include "platform/controller_map.h"
#include "platform/shell.h"

namespace zub {

class SdlShell : public Shell {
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

  // Asked at every poll; true raises and restores the window.
  std::function<bool()> raiseRequested;
  // Where F12 screenshots go; empty: where the game's new files go
  // (the game directory, or its saves folder).
  std::string screenshotDirectory;

 private:
  struct Window;
  // Handles one SDL event; returns true when it produced shell events.
  bool Translate(const void* sdlEvent);
  void ToggleFullscreen();

  std::unique_ptr<Window> window_;
  RealClock clock_;
  WindowPreferences preferences_;
  int createdScale_ = 1;  // the zoom the window opened with
  ControllerMap controllers_;
  std::deque<ShellEvent> pending_;
  bool screenshotRequested_ = false;
};

// SDL key code to the platform's virtual-key code; 0 for keys it has none for.
int32_t VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace zub
