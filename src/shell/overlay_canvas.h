#pragma once
// Drawing into the overlay's RGBA picture: rows and boxes of a colour
// (0xAARRGGBB, written as they are, not blended) and text in the built-in
// font.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "graphics/glyph_cache.h"
#include "shell/overlay.h"

namespace zub {

class OverlayCanvas {
 public:
  explicit OverlayCanvas(OverlayPicture& picture) : p_(picture) {}

  void Fill(int32_t top, int32_t bottom, uint32_t argb) {
    top = std::max(top, 0);
    bottom = std::min(bottom, p_.height);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < p_.width; ++x) Put(x, y, argb);
  }

  // A rectangle of `width` x `height` at x, y.
  void Box(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
    for (int32_t row = std::max(y, 0); row < std::min(y + height, p_.height); ++row)
      for (int32_t col = std::max(x, 0); col < std::min(x + width, p_.width); ++col) Put(col, row, argb);
  }

  void Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) {
    for (char ch : text) {
      const Glyph* glyph = BuiltinGlyphFor(ch);
      if (glyph)
        for (int32_t row = 0; row < kGlyphHeight; ++row)
          for (int32_t col = 0; col < glyph->width; ++col)
            if (glyph->rows[row] & (0x80 >> col)) Put(x + col, y + row, 0xFF000000u | rgb);
      x += BuiltinAdvance(glyph);
    }
  }

 private:
  void Put(int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
    uint8_t* px = &p_.rgba[(static_cast<size_t>(y) * p_.width + x) * 4];
    px[0] = static_cast<uint8_t>(argb >> 16);
    px[1] = static_cast<uint8_t>(argb >> 8);
    px[2] = static_cast<uint8_t>(argb);
    px[3] = static_cast<uint8_t>(argb >> 24);
  }

  OverlayPicture& p_;
};


}  // namespace zub
