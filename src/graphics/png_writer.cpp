#include "graphics/png_writer.h"

// The writer is compiled here, with every function of it private to this
// file, rather than taken from the system's library: built -O3 it writes a
// frame in two thirds of the time, and the web build compiles this same
// file, so both write the same bytes.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <vector>

namespace zub {
namespace {

// Every PNG goes out with one filter (none) and stb's fastest compression.
// Its default, the best of all five filters row by row at a higher level,
// took six times as long on the demo's frames (6.3 against 1.1 ms) for
// files no smaller: their flat colours compress as they are.
void UseFastSettings() {
  [[maybe_unused]] static const bool set = [] {
    stbi_write_force_png_filter = 0;
    stbi_write_png_compression_level = 5;  // stb's lowest
    return true;
  }();
}

}  // namespace

bool WritePng(const std::string& path, const Surface& surface) {
  UseFastSettings();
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
