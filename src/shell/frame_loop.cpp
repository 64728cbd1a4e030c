#include "shell/frame_loop.h"

namespace zub {

bool FrameLoop::Init() {
  active_ = true;
  if (!shell_.CreateWindow(title, shell_.NaturalWidth(), shell_.NaturalHeight(), orientation)) {
    shell_.FatalError("Window creation failed", "Fatal Error");
    return false;
  }
  windowOpen_ = true;
  display_ = Display::Create(shell_.NaturalWidth(), shell_.NaturalHeight(), orientation);
  if (!display_) {
    shell_.FatalError("FrameLoop::Init() failed", "Fatal Error");
    return false;
  }
  orientation = display_->Orientation();
  keys_ = KeyAssignment{};
  return true;
}

bool FrameLoop::Start(int& code) {
  if (!Init()) {
    display_.reset();
    if (windowOpen_) shell_.DestroyWindow();
    windowOpen_ = false;
    code = -1;
    return false;
  }
  if (!client_.Started()) {
    display_.reset();
    shell_.DestroyWindow();
    windowOpen_ = false;
    code = 0;
    return false;
  }
  return true;
}

bool FrameLoop::Tick() {
  ShellEvent event;
  while (!quitPosted_ && shell_.PollEvent(event)) Dispatch(event);
  if (!quitPosted_ && active_ && client_.FrameDue()) client_.Frame();
  return !quitPosted_;
}

int FrameLoop::Main() {
  if (int code = 0; !Start(code)) return code;
  ShellEvent event;
  while (!quitPosted_) {
    if (shell_.PollEvent(event)) {
      Dispatch(event);
    } else if (active_) {
      client_.Frame();
    } else {
      // An inactive window runs no frames: like the handheld's loop, this one
      // then polls its messages every half second, so a game in the
      // background uses no processor time (a shell may answer its own
      // screens, the pause menu, sooner).
      shell_.WaitWhileInactive(500);
    }
  }
  return 0;
}

void FrameLoop::Shutdown() {
  client_.Ended();
  display_.reset();
  if (windowOpen_) shell_.DestroyWindow();
  windowOpen_ = false;
  // On the handheld the destroyed window posts the quit message and the loop
  // returns when it takes it; this flag stands for that message.
  quitPosted_ = true;
}

void FrameLoop::Present() {
  if (display_) shell_.Present(display_->BackBuffer());
}

void FrameLoop::Dispatch(const ShellEvent& incoming) {
  if (incoming.kind == ShellEvent::kToggleMute || incoming.kind == ShellEvent::kPlayerAction) {
    client_.Event(incoming);  // the player's own: never the game's, so always taken
    return;
  }
  ShellEvent event = incoming;
  // Stylus coordinates travel as two unsigned 16-bit halves of one word.
  event.x &= 0xFFFF;
  event.y &= 0xFFFF;
  const bool taken = [&] {
    switch (event.kind) {
      case ShellEvent::kActivate: return !active_;
      case ShellEvent::kDeactivate: return active_;
      case ShellEvent::kKeyDown: return active_ && !event.repeat;
      case ShellEvent::kKeyUp:
      case ShellEvent::kPenDown:
      case ShellEvent::kPenMove:
      case ShellEvent::kPenUp: return active_;
      case ShellEvent::kClose:
      case ShellEvent::kReload: return true;
      case ShellEvent::kToggleMute:
      case ShellEvent::kPlayerAction: return false;
    }
    return false;
  }();
  if (!taken) return;
  if (event.kind == ShellEvent::kActivate) active_ = true;
  if (event.kind == ShellEvent::kDeactivate) active_ = false;
  client_.Event(event);
  if (event.kind == ShellEvent::kClose) Shutdown();
}

}  // namespace zub
