#pragma once
// Drawing into the overlay's RGBA picture: boxes of a colour (0xAARRGGBB)
// laid over what is drawn already, and text in the player's UI font.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/overlay.h"
#include "graphics/surface.h"
#include "shell/ui_font.h"

namespace zub {

class OverlayCanvas {
 public:
  explicit OverlayCanvas(OverlayPicture& picture) : p_(picture) {}

  void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, p_.width);
    bottom = std::min(bottom, p_.height);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) Blend(x, y, argb);
  }

  void Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) { Text(x, y, UiCharacters(text), rgb); }
  void Text(int32_t x, int32_t y, const std::vector<uint8_t>& text, uint32_t rgb) {
    for (const uint8_t code : text) {
      const UiGlyph& glyph = UiGlyphFor(code);
      for (int32_t row = 0; row < kUiGlyphHeight; ++row)
        for (int32_t col = 0; col < kUiGlyphWidth; ++col)
          if (glyph.rows[row] & (0x80 >> col)) Blend(x + col, y + row, 0xFF000000u | rgb);
      x += kUiGlyphWidth;
    }
  }

  // A picture, opaque, with its top left corner at x, y.
  void Picture(int32_t x, int32_t y, const Surface& picture) {
    for (int32_t row = 0; row < picture.Height(); ++row)
      for (int32_t col = 0; col < picture.Width(); ++col) {
        const Color565 c = picture.Row(row)[col];
        const uint32_t r = (c >> 11) * 255 / 31, g = ((c >> 5) & 63) * 255 / 63, b = (c & 31) * 255 / 31;
        Blend(x + col, y + row, 0xFF000000u | r << 16 | g << 8 | b);
      }
  }

 private:
  // Lays a colour over what is drawn already.
  void Blend(int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
    uint8_t* px = &p_.rgba[(static_cast<size_t>(y) * p_.width + x) * 4];
    const uint32_t a = argb >> 24, keep = 255 - a;
    const uint32_t under = px[3];
    const uint32_t alpha = a + under * keep / 255;
    if (alpha == 0) return;
    for (int c = 0; c < 3; ++c) {
      const uint32_t color = (argb >> (16 - 8 * c)) & 0xFF;
      px[c] = static_cast<uint8_t>((color * a + px[c] * under * keep / 255) / alpha);
    }
    px[3] = static_cast<uint8_t>(alpha);
  }

  OverlayPicture& p_;
};

}  // namespace zub
