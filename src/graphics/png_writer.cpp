/*
 * Converts a surface row by row into a tightly packed RGB buffer, without the row padding, and
 * hands it to stb_image_write; a zero result from there becomes false.
 */
#include "graphics/png_writer.h"

#include <stb_image_write.h>

#include <vector>

namespace zub {

bool WritePng(const std::string& path, const Surface& surface) {
  const int32_t w = surface.Width(), h = surface.Height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  uint8_t* out = rgb.data();
  for (int32_t y = 0; y < h; ++y) {
    const Color565* row = surface.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const Rgb888 c = ExpandColor(row[x]);
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
    }
  }
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

}  // namespace zub
