#pragma once
// The frame loop: owns the window (through a Shell), the Display and the key
// assignment, takes the shell's events and runs frames, and hands what
// happens to its client, the application object, one event at a time.
#include <memory>
#include <string>

#include "graphics/display.h"
#include "input/key_assignment.h"
#include "shell/shell.h"

namespace zub {

class FrameLoop {
 public:
  // What the loop runs.
  class Client {
   public:
    virtual ~Client() = default;
    // The window and the display exist; false ends the loop at once.
    virtual bool Started() = 0;
    // The loop ends (the window closed, or Shutdown): the display still exists.
    virtual void Ended() = 0;
    // One frame, while the game is active.
    virtual void Frame() = 0;
    // Every event that reaches the game, in order: focus, keys (never an
    // auto-repeat), the stylus, close (the loop then ends), reload; and the
    // player's mute. Input while inactive never reaches it.
    virtual void Event(const ShellEvent& event) = 0;
    // Asked by Tick before each frame; Main's loop paces itself in Frame.
    virtual bool FrameDue() { return true; }
  };

  FrameLoop(Shell& shell, Client& client) : shell_(shell), client_(client) {}
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // Runs the shell until the window is gone. Returns the process exit code:
  // 0, or -1 when the window or the display cannot be made.
  int Main();

  // The same loop for platforms that call the program once per display
  // refresh instead of letting it loop (the browser): Start opens the window
  // and starts the client, false when the game ended at once (`code` then
  // holds Main's result); each Tick handles the waiting events and then runs
  // one frame if the game is active and a frame is due. Tick returns false
  // once the game has ended.
  bool Start(int& code);
  bool Tick();

  // Ends the game at once: the client's Ended, then the display and the
  // window go.
  void Shutdown();

  Display* GetDisplay() { return display_.get(); }
  const KeyAssignment& Keys() const { return keys_; }
  Clock& GetClock() { return shell_.GetClock(); }
  Shell& GetShell() { return shell_; }
  bool Active() const { return active_; }
  // Shows the back buffer.
  void Present();

  // The window's title and the orientation asked for; once the window is
  // open, the orientation the display has.
  std::string title = "Game";
  int orientation = 0;

 private:
  bool Init();
  void Dispatch(const ShellEvent& event);

  Shell& shell_;
  Client& client_;
  std::unique_ptr<Display> display_;
  KeyAssignment keys_;
  bool active_ = false;
  bool windowOpen_ = false;
  bool quitPosted_ = false;
};

}  // namespace zub
