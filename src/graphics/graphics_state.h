#pragma once
// The image table and the render state that scripts set.
#include <cstdint>
#include <memory>

#include "platform/slot_table.h"
#include "platform/surface.h"

namespace zub {

struct GraphicsState {
  static constexpr int kImageCapacity = 2000;
  // Images are shared so that fonts and grids made from an image keep their
  // surface alive when the script destroys or reloads the slot.
  SlotTable<Surface, kImageCapacity, std::shared_ptr<Surface>> images;
  int32_t renderTargetImage = -1;  // -1 = the screen
  uint8_t blending = 255;
};

}  // namespace zub
