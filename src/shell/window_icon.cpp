#include "shell/window_icon.h"

#include <algorithm>

namespace zub {

OverlayPicture WindowIcon() {
  constexpr int kSize = 32;
  OverlayPicture icon;
  icon.width = icon.height = kSize;
  icon.rgba.assign(kSize * kSize * 4, 0);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* px = &icon.rgba[(y * kSize + x) * 4];
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = 255;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // A tile with rounded corners, lighter at the top.
      const int dx = std::max({3 - x, x - (kSize - 4), 0}), dy = std::max({3 - y, y - (kSize - 4), 0});
      if (dx * dx + dy * dy > 9) continue;
      put(x, y, static_cast<uint8_t>(20 + y), static_cast<uint8_t>(40 + y * 2), static_cast<uint8_t>(150 + y * 2));
    }
  }
  // The Z: two bars joined by a diagonal, four pixels thick.
  for (int x = 7; x < 25; ++x)
    for (int t = 0; t < 4; ++t) {
      put(x, 7 + t, 255, 220, 60);
      put(x, 21 + t, 255, 220, 60);
    }
  for (int y = 11; y < 21; ++y) {
    const int x = 24 - (y - 11) * 17 / 9;
    for (int t = -2; t < 2; ++t)
      if (x + t >= 7 && x + t < 25) put(x + t, y, 255, 220, 60);
  }
  // A small star at the top right.
  for (int d = -2; d <= 2; ++d) {
    put(27 + d, 4, 255, 255, 255);
    put(27, 4 + d, 255, 255, 255);
  }
  return icon;
}

}  // namespace zub
