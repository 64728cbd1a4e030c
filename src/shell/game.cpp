#include "shell/game.h"

namespace zub {

bool Game::Init() {
  active_ = true;
  if (!shell_.CreateWindow(title_, shell_.NaturalWidth(), shell_.NaturalHeight(), orientation_)) {
    shell_.FatalError("Window creation failed", "Fatal Error");
    return false;
  }
  windowOpen_ = true;
  display_ = Display::Create(shell_.NaturalWidth(), shell_.NaturalHeight(), orientation_);
  if (!display_) {
    shell_.FatalError("Game::Init() failed", "Fatal Error");
    return false;
  }
  orientation_ = display_->Orientation();
  keys_ = KeyAssignment{};
  return true;
}

bool Game::Start(int& code) {
  if (!Init()) {
    display_.reset();
    if (windowOpen_) shell_.DestroyWindow();
    windowOpen_ = false;
    code = -1;
    return false;
  }
  if (!OnInit()) {
    display_.reset();
    shell_.DestroyWindow();
    windowOpen_ = false;
    code = 0;
    return false;
  }
  return true;
}

bool Game::Tick() {
  ShellEvent event;
  while (!quitPosted_ && shell_.PollEvent(event)) Dispatch(event);
  if (!quitPosted_ && active_ && FrameDue()) OnFrame();
  return !quitPosted_;
}

int Game::Main() {
  if (int code = 0; !Start(code)) return code;
  ShellEvent event;
  while (!quitPosted_) {
    if (shell_.PollEvent(event)) {
      Dispatch(event);
    } else if (active_) {
      OnFrame();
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

void Game::Shutdown() {
  OnEnd();
  display_.reset();
  if (windowOpen_) shell_.DestroyWindow();
  windowOpen_ = false;
  // On the handheld the destroyed window posts the quit message and the loop
  // returns when it takes it; this flag stands for that message.
  quitPosted_ = true;
}

void Game::Present() {
  if (display_) shell_.Present(display_->BackBuffer());
}

void Game::Dispatch(const ShellEvent& incoming) {
  if (incoming.kind == ShellEvent::kToggleMute) {
    OnMuteToggled();  // the player's own: the game never sees it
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
      case ShellEvent::kToggleMute: return false;
    }
    return false;
  }();
  if (!taken) return;
  OnEventTaken(event);
  switch (event.kind) {
    case ShellEvent::kActivate:
      active_ = true;
      OnFocusGained();
      break;
    case ShellEvent::kDeactivate:
      active_ = false;
      OnFocusLost();
      break;
    case ShellEvent::kKeyDown: OnKeyPressed(event.code); break;
    case ShellEvent::kKeyUp: OnKeyReleased(event.code); break;
    case ShellEvent::kPenDown: OnPenDown(event.x, event.y); break;
    case ShellEvent::kPenMove: OnPenMove(event.x, event.y); break;
    case ShellEvent::kPenUp: OnPenUp(event.x, event.y); break;
    case ShellEvent::kClose: Shutdown(); break;
    case ShellEvent::kReload: OnReloadRequested(); break;
    case ShellEvent::kToggleMute: break;  // handled above
  }
}

}  // namespace zub
