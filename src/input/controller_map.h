#pragma once
// Game controllers as the handheld's buttons, by the person's controls
// (input/controls.h): by default the d-pad and the left stick are the
// directions, A, B and X the three fire buttons, Start is start. A button is
// down while any of its sources holds it (keys of the keyboard too, which
// Key takes), so pressing it with two never lets it go early. Works on
// controller-neutral inputs so it runs without SDL.
#include <cstdint>
#include <map>
#include <vector>

#include "input/controls.h"
#include "input/key_assignment.h"
#include "input/shell_event.h"

namespace zub {

class ControllerMap {
 public:
  // The controls the pads go by from now on; what is held stays held until
  // released.
  void SetControls(const Controls& controls) { controls_ = controls; }

  // A button went down or up on controller `pad`.
  std::vector<ShellEvent> Button(int32_t pad, PadButton button, bool down);
  // The left stick moved (values -32768..32767). A direction is pressed past
  // half travel and released below a quarter, so a resting stick stays quiet.
  std::vector<ShellEvent> Stick(int32_t pad, bool vertical, int32_t value);
  // The controller went away: everything it held is released.
  std::vector<ShellEvent> Removed(int32_t pad);
  // A key of the keyboard that presses the game's `code` went down or up.
  std::vector<ShellEvent> Key(int32_t key, int32_t code, bool down);

 private:
  // Holds or lets go of a pad's source; the key it pressed is kept, so its
  // release matches its press.
  void Hold(int32_t pad, PadButton source, bool down, std::vector<ShellEvent>& out);
  void Hold(std::pair<int32_t, int32_t> source, int32_t code, bool down, std::vector<ShellEvent>& out);
  // How many sources (d-pad, stick, pads) hold each key down.
  void Press(int32_t key, std::vector<ShellEvent>& out);
  void Release(int32_t key, std::vector<ShellEvent>& out);

  Controls controls_ = Controls::Defaults();
  KeyAssignment assignment_;  // the desktop's: the handheld's own codes
  std::map<int32_t, int> holders_;
  // (pad, source) -> the key that source holds down, 0 for none; the
  // keyboard is pad kKeyboard, its sources the keys.
  static constexpr int32_t kKeyboard = -1;
  std::map<std::pair<int32_t, int32_t>, int32_t> held_;
};

}  // namespace zub
