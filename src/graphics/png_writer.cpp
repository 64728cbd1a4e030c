#include "graphics/png_writer.h"

// The writer is compiled here, with every function of it private to this
// file, rather than taken from the system's library: the web build compiles
// this same file, so both write the same bytes.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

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

std::vector<uint8_t> RgbOf(const Surface& surface) {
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
  return rgb;
}

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(context);
  bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

bool WritePng(const std::string& path, const Surface& surface) {
  return WritePng(path, surface.Width(), surface.Height(), RgbOf(surface));
}

bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return false;
  UseFastSettings();
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

std::vector<uint8_t> PngBytes(const Surface& surface) {
  UseFastSettings();
  const std::vector<uint8_t> rgb = RgbOf(surface);
  std::vector<uint8_t> bytes;
  if (stbi_write_png_to_func(Append, &bytes, surface.Width(), surface.Height(), 3, rgb.data(), surface.Width() * 3) == 0)
    bytes.clear();
  return bytes;
}

}  // namespace zub
