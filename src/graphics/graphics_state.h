#pragma once
// The image table and the render state that scripts set.
#include <array>
#include <cstdint>
#include <memory>

#include "base/slot_table.h"
#include "graphics/glyph_cache.h"
#include "graphics/surface.h"

namespace zub {

// Angle i degrees in radians, single precision, i = 0..359.
std::array<float, 360> MakeAngleTable();

struct GraphicsState {
  static constexpr int kImageCapacity = 2000;
  // Images are shared so that fonts and grids made from an image keep their
  // surface alive when the script destroys or reloads the slot.
  SlotTable<Surface, kImageCapacity, std::shared_ptr<Surface>> images;
  int32_t renderTargetImage = -1;  // -1 = the screen
  // The image that rendertarget made the target, kept alive while the
  // display may still draw on it.
  std::shared_ptr<Surface> targetHold;
  uint8_t blending = 255;
  std::array<float, 360> angles = MakeAngleTable();
  GlyphCache font;  // the built-in font of print
};

}  // namespace zub
