#pragma once
// How the graphics functions turn three script components into a colour.
#include <cstdint>

#include "graphics/color.h"

namespace zub {

// Red and green keep their top 5 and 6 bits of the low byte; blue is shifted
// arithmetically without a mask, so a blue above 255 spills into the green
// bits and a negative blue sets the high bits, as scripts have always seen.
constexpr Color565 PackScriptColor(int32_t red, int32_t green, int32_t blue) {
  const uint32_t r = static_cast<uint32_t>(red) & 0xF8u, g = static_cast<uint32_t>(green) & 0xFCu;
  const uint32_t b = static_cast<uint32_t>(blue >> 3);
  return static_cast<Color565>(((r << 8) | (g << 3) | b) & 0xFFFFu);
}

}  // namespace zub
