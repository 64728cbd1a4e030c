#pragma once
// The game shell: owns the window (through a Shell), the Display and the key
// assignment, runs the message loop and calls the game back.
#include <memory>
#include <string>

#include "graphics/display.h"
#include "input/key_assignment.h"
#include "shell/shell.h"

namespace zub {

class Game {
 public:
  explicit Game(Shell& shell) : shell_(shell) {}
  virtual ~Game() = default;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Runs the shell until the window is gone. Returns the process exit code:
  // 0, or -1 when the window or the display cannot be made.
  int Main();

  // Ends the game at once: OnEnd, then the display and the window go.
  void Shutdown();

  Display* GetDisplay() { return display_.get(); }
  const KeyAssignment& Keys() const { return keys_; }
  Clock& GetClock() { return shell_.GetClock(); }
  bool Active() const { return active_; }

 protected:
  virtual void OnFocusLost() = 0;
  virtual void OnFocusGained() = 0;
  virtual bool OnInit() = 0;
  virtual void OnEnd() = 0;
  virtual void OnFrame() = 0;
  virtual void OnKeyPressed(int32_t code) = 0;
  virtual void OnKeyReleased(int32_t code) = 0;
  virtual void OnPenDown(int32_t x, int32_t y) = 0;
  virtual void OnPenMove(int32_t x, int32_t y) = 0;
  virtual void OnPenUp(int32_t x, int32_t y) = 0;
  // The player's own keys.
  virtual void OnReloadRequested() {}
  virtual void OnMuteToggled() {}
  // Every event that reaches the game, just before it is handled (a reload
  // among them): auto-repeats, input while inactive and the player's other
  // keys never reach it.
  virtual void OnEventTaken(const ShellEvent&) {}

  Shell& GetShell() { return shell_; }
  // Shows the back buffer.
  void Present();

  std::string title_ = "Game";
  int orientation_ = 0;

 private:
  bool Init();
  void Dispatch(const ShellEvent& event);

  Shell& shell_;
  std::unique_ptr<Display> display_;
  KeyAssignment keys_;
  bool active_ = false;
  bool windowOpen_ = false;
  bool quitPosted_ = false;
};

}  // namespace zub
