#pragma once
// The blend of one RGB565 pixel over another, channel by channel.
#include <cstdint>

#include "graphics/color.h"

namespace zub {

// Weights already reduced to the level's top bits: rbWeight = level & 0xF8
// for red and blue, gWeight = level & 0xFC for green. Each channel becomes
// dst + (src - dst) * weight / 256, divided toward zero, which keeps the mix
// symmetric: mixing a towards b and the mirrored colours the other way give
// mirrored results.
inline Color565 MixPixel(uint32_t dst, uint32_t src, int32_t rbWeight, int32_t gWeight) {
  const int32_t dr = static_cast<int32_t>(dst >> 11), dg = static_cast<int32_t>((dst >> 5) & 0x3F),
                db = static_cast<int32_t>(dst & 0x1F);
  const int32_t sr = static_cast<int32_t>(src >> 11), sg = static_cast<int32_t>((src >> 5) & 0x3F),
                sb = static_cast<int32_t>(src & 0x1F);
  const int32_t r = dr + (sr - dr) * rbWeight / 256;
  const int32_t g = dg + (sg - dg) * gWeight / 256;
  const int32_t b = db + (sb - db) * rbWeight / 256;
  return static_cast<Color565>((r << 11) | (g << 5) | b);
}

}  // namespace zub
