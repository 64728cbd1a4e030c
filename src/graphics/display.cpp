/*
 * Relates the device's natural orientation to the turned back buffer and keeps that buffer as the
 * fallback drawing target. Create sizes it with OrientedSize. The constructor then makes it the
 * target, so drawing has a surface even before the first BeginFrame.
 */
#include "graphics/display.h"

namespace zub {

void BufferToDevice(int orientation, int32_t naturalWidth, int32_t naturalHeight, int32_t& x,
                    int32_t& y) {
  // Both results need the original point, so it is copied before x is overwritten. On a 240 x 320
  // device with code 3, buffer point (10, 20) becomes (219, 10).
  const int32_t bx = x, by = y;
  switch (orientation) {
    case 2:
      x = naturalWidth - 1 - bx;
      y = naturalHeight - 1 - by;
      break;
    case 3:  // picture turned clockwise: its top edge runs down the right side
      x = naturalWidth - 1 - by;
      y = bx;
      break;
    case 1:  // picture turned counter-clockwise
      x = by;
      y = naturalHeight - 1 - bx;
      break;
    default:
      break;
  }
}

BufferSize OrientedSize(int orientation, int32_t naturalWidth, int32_t naturalHeight) {
  const bool swapped = orientation == 1 || orientation == 3;
  return swapped ? BufferSize{naturalHeight, naturalWidth} : BufferSize{naturalWidth, naturalHeight};
}

std::unique_ptr<Display> Display::Create(int32_t naturalWidth, int32_t naturalHeight,
                                         int orientation) {
  const BufferSize size = OrientedSize(orientation, naturalWidth, naturalHeight);
  auto buffer = Surface::Create(size.width, size.height);
  if (!buffer) return nullptr;
  return std::make_unique<Display>(std::move(buffer), orientation);
}

Display::Display(std::unique_ptr<Surface> backBuffer, int orientation)
    : backBuffer_(std::move(backBuffer)), orientation_(orientation) {
  // The parameter has been moved from and is null here; the member holds the surface.
  Rasterizer::SetRenderTarget(backBuffer_.get());
}

Surface* Display::SetRenderTarget(Surface* target) {
  Surface* previous = Rasterizer::SetRenderTarget(target ? target : backBuffer_.get());
  // Null stands for the back buffer in both directions, so a caller can pass the result back to
  // restore the earlier target.
  return previous == backBuffer_.get() ? nullptr : previous;
}

}  // namespace zub
