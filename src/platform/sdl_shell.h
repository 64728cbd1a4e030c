#pragma once
// The desktop shell on SDL2: a window showing the back buffer scaled by the
// largest integer factor that fits the desktop, keys reported as the
// platform's virtual-key codes and the mouse as the stylus.
#include <functional>
#include <memory>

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

  // Asked at every poll; true raises and restores the window.
  std::function<bool()> raiseRequested;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
  RealClock clock_;
};

// SDL key code to the platform's virtual-key code; 0 for keys it has none for.
int32_t VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace zub
