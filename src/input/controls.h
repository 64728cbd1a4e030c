#pragma once
// The person's own keys and pad buttons for the handheld's eight buttons (the
// four directions, start and the three fire buttons): which keys of the
// keyboard and which buttons of a game controller press each. The game still
// sees the handheld's key codes, as the key assignment gives them; the
// controls only decide what the person presses for them, so a recording,
// which holds what the game saw, replays the same whatever the controls.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/key_assignment.h"

namespace zub {

// A game controller's buttons, in the order and with the names of SDL's
// controller database, then the left stick's four directions.
enum class PadButton : uint8_t {
  kA, kB, kX, kY, kBack, kGuide, kStart, kLeftStick, kRightStick, kLeftShoulder, kRightShoulder,
  kUp, kDown, kLeft, kRight, kMisc1, kPaddle1, kPaddle2, kPaddle3, kPaddle4, kTouchpad,
  kStickUp, kStickDown, kStickLeft, kStickRight,
};

struct PadButtonName {
  PadButton button;
  std::string_view name;   // as stored, "dpup"
  std::string_view label;  // as shown, "d-pad up"
};

inline constexpr PadButtonName kPadButtonNames[] = {
    {PadButton::kA, "a", "pad A"},
    {PadButton::kB, "b", "pad B"},
    {PadButton::kX, "x", "pad X"},
    {PadButton::kY, "y", "pad Y"},
    {PadButton::kBack, "back", "pad Back"},
    {PadButton::kGuide, "guide", "pad Guide"},
    {PadButton::kStart, "start", "pad Start"},
    {PadButton::kLeftStick, "leftstick", "left stick press"},
    {PadButton::kRightStick, "rightstick", "right stick press"},
    {PadButton::kLeftShoulder, "leftshoulder", "left shoulder"},
    {PadButton::kRightShoulder, "rightshoulder", "right shoulder"},
    {PadButton::kUp, "dpup", "d-pad up"},
    {PadButton::kDown, "dpdown", "d-pad down"},
    {PadButton::kLeft, "dpleft", "d-pad left"},
    {PadButton::kRight, "dpright", "d-pad right"},
    {PadButton::kMisc1, "misc1", "pad Misc"},
    {PadButton::kPaddle1, "paddle1", "paddle 1"},
    {PadButton::kPaddle2, "paddle2", "paddle 2"},
    {PadButton::kPaddle3, "paddle3", "paddle 3"},
    {PadButton::kPaddle4, "paddle4", "paddle 4"},
    {PadButton::kTouchpad, "touchpad", "touchpad"},
    {PadButton::kStickUp, "leftstick-up", "left stick up"},
    {PadButton::kStickDown, "leftstick-down", "left stick down"},
    {PadButton::kStickLeft, "leftstick-left", "left stick left"},
    {PadButton::kStickRight, "leftstick-right", "left stick right"},
};

std::optional<PadButton> PadButtonByName(std::string_view name);
const PadButtonName& NameOf(PadButton button);

using HandheldButton = KeyAssignment::Entry;

struct HandheldButtonName {
  HandheldButton button;
  std::string_view name;   // as stored
  std::string_view label;  // as shown
};

// The buttons the controls screen lists, in its order.
inline constexpr HandheldButtonName kHandheldButtons[] = {
    {KeyAssignment::kUp, "up", "Up"},           {KeyAssignment::kDown, "down", "Down"},
    {KeyAssignment::kLeft, "left", "Left"},     {KeyAssignment::kRight, "right", "Right"},
    {KeyAssignment::kStart, "start", "Start"},  {KeyAssignment::kFire1, "fire1", "Fire 1"},
    {KeyAssignment::kFire2, "fire2", "Fire 2"}, {KeyAssignment::kFire3, "fire3", "Fire 3"},
};

class Controls {
 public:
  struct Binding {
    std::vector<int32_t> keys;  // virtual-key codes (input/key_codes.h)
    std::vector<PadButton> pads;
    bool operator==(const Binding&) const = default;
  };

  // The keys of the handheld itself (the arrows, Return, Space, Ctrl,
  // Shift), and a pad's d-pad and left stick for the directions, A, B and X
  // for the fire buttons and Start for start.
  static Controls Defaults();

  const Binding& Of(HandheldButton button) const { return bindings_[button]; }
  void Set(HandheldButton button, Binding binding);
  // Makes `key` (or `pad`) press `button`, and no other button. (The
  // controls screen keeps the player's own keys out: they never reach games.)
  void Bind(HandheldButton button, int32_t key);
  void Bind(HandheldButton button, PadButton pad);

  std::optional<HandheldButton> ButtonOfKey(int32_t key) const;
  std::optional<HandheldButton> ButtonOfPad(PadButton pad) const;

  // The code a game gets for a key of the person: that of the handheld
  // button it presses, as the key assignment has it. A key bound to no
  // button reaches the game as itself, as it always did, except a key that
  // the handheld itself has (an arrow, after Up moved to W): that one
  // presses nothing, 0.
  int32_t GameCodeOfKey(int32_t key, const KeyAssignment& assignment) const;
  // The code of a pad button's handheld button; 0 for none.
  int32_t GameCodeOfPad(PadButton pad, const KeyAssignment& assignment) const;

  // A binding as text: key names and "pad:NAME" words, "up w pad:dpup".
  static std::string Text(const Binding& binding);
  // Nothing for a word that names no key or pad button.
  static std::optional<Binding> ParseBinding(std::string_view text);
  // What the controls screen shows for a binding: "Up arrow, W, d-pad up";
  // "none" for an empty one.
  static std::string Label(const Binding& binding);

  bool operator==(const Controls&) const = default;

 private:
  std::array<Binding, 8> bindings_;
};

}  // namespace zub
