#pragma once
// Key and stylus state that scripts poll: the last stylus point, how many
// frames the stylus and each key have been down (0 = up).
#include <array>
#include <cstdint>

#include "input/key_assignment.h"

namespace zub {

struct InputState {
  static constexpr int kKeyCount = 255;

  const KeyAssignment* keys = nullptr;
  int32_t penX = -1;
  int32_t penY = -1;
  uint32_t penFrames = 0;
  std::array<uint16_t, kKeyCount> keyFrames{};

  void PenDown(int32_t x, int32_t y) {
    penX = x;
    penY = y;
    penFrames = 1;
  }
  void PenMove(int32_t x, int32_t y) {
    penX = x;
    penY = y;
  }
  void PenUp() {
    penX = -1;
    penY = -1;
    penFrames = 0;
  }
  void KeyDown(int32_t code) {
    if (code >= 0 && code < kKeyCount) keyFrames[code] = 1;
  }
  void KeyUp(int32_t code) {
    if (code >= 0 && code < kKeyCount) keyFrames[code] = 0;
  }
  // End of a frame step: every running counter moves on (16 bits, wrapping).
  void Advance() {
    for (uint16_t& frames : keyFrames)
      if (frames != 0) ++frames;
    if (penFrames != 0) ++penFrames;
  }
};

}  // namespace zub
