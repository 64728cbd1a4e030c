#pragma once
// An RGB565 pixel buffer. Rows run top to bottom; the pitch is 2 x width
// bytes, plus 2 when the width is odd, so every row starts 4-byte aligned.
// The buffer ends kPadPixels pixels after the last row, because the SIMD
// kernels read past the pixels they use: a gather reads 32 bits for each
// 16-bit pixel, so fetching the last pixel reads the one after it, and a
// scaled row loads 16 neighbouring pixels where it needs fewer.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/color.h"

namespace zub {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right, bottom exclusive
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// Intersection of two rectangles (empty when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);

class Surface {
 public:
  // Surfaces above this many pixels are refused, so absurd requests fail
  // instead of exhausting memory.
  static constexpr int64_t kMaxPixels = 8192LL * 8192LL;
  static constexpr int32_t kPadPixels = 16;

  // A new surface with undefined (here: zero) pixels and no colour key;
  // null when the size is not positive or too large, or memory runs out.
  static std::unique_ptr<Surface> Create(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t PitchBytes() const { return stride_ * 2; }
  int32_t Stride() const { return stride_; }  // pitch in pixels
  Rect Bounds() const { return {0, 0, width_, height_}; }

  int32_t ColorKey() const { return colorKey_; }  // -1 = none
  void SetColorKey(int32_t key) {
    colorKey_ = key;
    keyFree_ = false;
  }
  // True when no pixel is the colour key, so drawing the surface skips none
  // and is a plain copy. Learnt by NoteKeyFree (once, when an image is
  // loaded); a new key and every access that may write the pixels forget it.
  bool KeyFree() const { return keyFree_; }
  void NoteKeyFree();

  Color565* Row(int32_t y) {
    keyFree_ = false;
    return pixels_.data() + static_cast<size_t>(y) * stride_;
  }
  const Color565* Row(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * stride_;
  }
  // Every pixel set to `color` exactly (no blending, no clip).
  void Fill(Color565 color);

  Color565* Pixels() {
    keyFree_ = false;
    return pixels_.data();
  }
  const Color565* Pixels() const { return pixels_.data(); }

  // Use Create; this takes an already checked size and a buffer of
  // stride x height + kPadPixels pixels.
  Surface(int32_t width, int32_t height, int32_t stride, std::vector<Color565> pixels)
      : width_(width), height_(height), stride_(stride), pixels_(std::move(pixels)) {}

 private:

  int32_t width_;
  int32_t height_;
  int32_t stride_;
  int32_t colorKey_ = -1;
  bool keyFree_ = false;
  std::vector<Color565> pixels_;
};

// The surface `zoom` times as wide and high, each pixel a square of
// zoom x zoom (a screenshot at the window's zoom); null when too large.
std::unique_ptr<Surface> ZoomedCopy(const Surface& surface, int32_t zoom);

}  // namespace zub
