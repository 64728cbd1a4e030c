#pragma once
// One raw input event as a shell delivers it: activation, a key, the stylus,
// the window closing, or one of the player's own keys (reload, mute).
#include <cstdint>

namespace zub {

struct ShellEvent {
  enum Kind {
    kActivate, kDeactivate, kKeyDown, kKeyUp, kPenDown, kPenMove, kPenUp, kClose, kReload, kToggleMute,
    // One of the player's keys that works on the game's time and states:
    // `code` is its action (shell/player_key_table.h), `x` 1 when pressed and
    // 0 when let go, `y` a slot where the action takes one.
    kPlayerAction
  };
  Kind kind = kClose;
  int32_t code = 0;     // key code for kKeyDown / kKeyUp
  bool repeat = false;  // auto-repeat of a key that is down already
  int32_t x = 0, y = 0; // stylus point in the device's natural orientation
};

}  // namespace zub
