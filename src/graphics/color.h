#pragma once
#include <cstdint>

namespace zub {

// 16-bit colour: red in bits 15-11, green in 10-5, blue in 4-0.
using Color565 = uint16_t;

// Packs three components; each is reduced to its low 8 bits first.
constexpr Color565 PackColor(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<Color565>(((red & 0xF8u) << 8) | ((green & 0xFCu) << 3) |
                               ((blue & 0xFFu) >> 3));
}

// 8-bit channels by bit replication, so the 16-bit value is recovered exactly.
struct Rgb888 {
  uint8_t r, g, b;
};
constexpr Rgb888 ExpandColor(Color565 c) {
  const uint32_t r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
  return {static_cast<uint8_t>((r5 << 3) | (r5 >> 2)),
          static_cast<uint8_t>((g6 << 2) | (g6 >> 4)),
          static_cast<uint8_t>((b5 << 3) | (b5 >> 2))};
}

}  // namespace zub
