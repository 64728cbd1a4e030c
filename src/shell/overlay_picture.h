#pragma once
#include <cstdint>
#include <vector>

namespace zub {

class Surface;

// 4 bytes a pixel in the order red, green, blue, alpha; rows top to bottom.
struct OverlayPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

// A 16-bit picture (a game's frame, a thumbnail), opaque.
OverlayPicture PictureOf(const Surface& surface);

}  // namespace zub
