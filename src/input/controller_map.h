#pragma once
// Game controllers as the device's buttons: the d-pad and the left stick
// are the direction keys, A, B and X the three fire keys, Start is Return.
// Works on controller-neutral inputs so it runs without SDL.
#include <cstdint>
#include <map>
#include <vector>

#include "input/shell_event.h"

namespace zub {

enum class PadButton { kA, kB, kX, kStart, kUp, kDown, kLeft, kRight };

class ControllerMap {
 public:
  // The key code a button stands for.
  static int32_t KeyFor(PadButton button);

  // A button went down or up on controller `pad`.
  std::vector<ShellEvent> Button(int32_t pad, PadButton button, bool down);
  // The left stick moved (values -32768..32767). A direction is pressed past
  // half travel and released below a quarter, so a resting stick stays quiet.
  std::vector<ShellEvent> Stick(int32_t pad, bool vertical, int32_t value);
  // The controller went away: everything it held is released.
  std::vector<ShellEvent> Removed(int32_t pad);

 private:
  // How many sources (d-pad, stick, pads) hold each key down.
  void Press(int32_t key, std::vector<ShellEvent>& out);
  void Release(int32_t key, std::vector<ShellEvent>& out);

  std::map<int32_t, int> holders_;
  // (pad, source) -> the key that source holds down, 0 for none.
  std::map<std::pair<int32_t, int>, int32_t> held_;
};

}  // namespace zub
