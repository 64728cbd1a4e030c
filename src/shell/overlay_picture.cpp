/*
 * Expands a 16-bit surface row by row into four-byte pixels, in a buffer sized before the copy.
 */
#include "shell/overlay_picture.h"

#include "graphics/surface.h"

namespace zub {

OverlayPicture PictureOf(const Surface& surface) {
  OverlayPicture picture;
  picture.width = surface.Width();
  picture.height = surface.Height();
  picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  for (int32_t y = 0; y < picture.height; ++y) {
    const Color565* row = surface.Row(y);
    uint8_t* px = &picture.rgba[static_cast<size_t>(y) * picture.width * 4];
    for (int32_t x = 0; x < picture.width; ++x, px += 4) {
      const uint16_t c = row[x];
      // The top five bits scale from 0..31 to 0..255: 31 gives 255 and 16 gives 4080 / 31 = 131,
      // rounded down.
      px[0] = static_cast<uint8_t>((c >> 11) * 255 / 31);
      px[1] = static_cast<uint8_t>(((c >> 5) & 63) * 255 / 63);
      px[2] = static_cast<uint8_t>((c & 31) * 255 / 31);
      px[3] = 255;
    }
  }
  return picture;
}

}  // namespace zub
