#pragma once
// Drawing into the overlay's RGBA picture: boxes of a colour (0xAARRGGBB)
// laid over what is drawn already, and text in the player's UI font.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/overlay.h"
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

  // `picture` scaled (nearest pixel, aspect kept) to fit a box of `width`
  // by `height` whose top centre is at (x, y).
  void Picture(int32_t x, int32_t y, int32_t width, int32_t height, const OverlayPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return;
    const double scale =
        std::min(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
    const int32_t w = std::max(1, static_cast<int32_t>(picture.width * scale));
    const int32_t h = std::max(1, static_cast<int32_t>(picture.height * scale));
    const int32_t left = x - w / 2;
    for (int32_t row = 0; row < h; ++row) {
      const int32_t sy = row * picture.height / h;
      for (int32_t col = 0; col < w; ++col) {
        const uint8_t* px = &picture.rgba[(static_cast<size_t>(sy) * picture.width + col * picture.width / w) * 4];
        Blend(left + col, y + row, static_cast<uint32_t>(px[3]) << 24 | px[0] << 16 | px[1] << 8 | px[2]);
      }
    }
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
