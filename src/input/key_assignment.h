#pragma once
#include <array>
#include <cstdint>

#include "input/key_codes.h"

namespace zub {

// The shell's sixteen key codes: up, down, left, right, start, fire 1 to 3,
// then eight further application buttons (0 when absent). The desktop has no
// game-key service, so start and fire are Return, Space, Ctrl and Shift.
struct KeyAssignment {
  enum Entry { kUp, kDown, kLeft, kRight, kStart, kFire1, kFire2, kFire3 };
  std::array<int16_t, 16> codes{KeyCode("up"),     KeyCode("down"),  KeyCode("left"), KeyCode("right"),
                                KeyCode("return"), KeyCode("space"), KeyCode("ctrl"), KeyCode("shift")};

  int16_t operator[](Entry e) const { return codes[e]; }
};

}  // namespace zub
