#pragma once
// The shell's drawing context: a rasterizer whose default target is the back
// buffer. Orientation codes 1 and 3 swap the natural width and height.
#include <functional>
#include <memory>

#include "graphics/rasterizer.h"

namespace zub {

// Turns a point of the back buffer back into the device's natural-orientation
// coordinates. Code 2 is the half turn, 3 the quarter turn clockwise and 1
// the quarter turn counter-clockwise.
void BufferToDevice(int orientation, int32_t naturalWidth, int32_t naturalHeight, int32_t& x,
                    int32_t& y);

// The back buffer's width and height for the device's natural ones: codes 1
// and 3 swap them.
struct BufferSize {
  int32_t width = 0, height = 0;
};
BufferSize OrientedSize(int orientation, int32_t naturalWidth, int32_t naturalHeight);

class Display : public Rasterizer {
 public:
  // Null when the back buffer cannot be made.
  static std::unique_ptr<Display> Create(int32_t naturalWidth, int32_t naturalHeight,
                                         int orientation);

  int Orientation() const { return orientation_; }
  Surface& BackBuffer() { return *backBuffer_; }
  const Surface& BackBuffer() const { return *backBuffer_; }

  // Makes the back buffer the drawing target.
  void BeginFrame() { SetRenderTarget(nullptr); }
  // A null target means the back buffer.
  Surface* SetRenderTarget(Surface* target);

  explicit Display(std::unique_ptr<Surface> backBuffer, int orientation);

 private:
  std::unique_ptr<Surface> backBuffer_;
  int orientation_;
};

}  // namespace zub
