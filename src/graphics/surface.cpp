/*
 * Creates pixel buffers within a size limit, fills and enlarges them, and works out whether an
 * image contains its colour key. Any writable access to the pixels forgets that answer, so
 * NoteKeyFree has to run after the pixels and the key are final.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <new>

namespace zub {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that miss or only touch each other all give the same zero rectangle, never one with
  // a negative size.
  if (r.Empty()) return {0, 0, 0, 0};
  return r;
}

std::unique_ptr<Surface> Surface::Create(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (static_cast<int64_t>(width) * height > kMaxPixels) return nullptr;
  // Rounds up to an even count: width 5 gets stride 6, so a row takes 12 bytes.
  const int32_t stride = width + (width & 1);
  std::vector<Color565> pixels;
  try {
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height) + kPadPixels, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return std::make_unique<Surface>(width, height, stride, std::move(pixels));
}

void Surface::Fill(Color565 color) {
  keyFree_ = false;
  std::fill(pixels_.begin(), pixels_.end(), color);
}

void Surface::NoteKeyFree() {
  keyFree_ = false;
  if (colorKey_ < 0) return;
  const Color565 key = static_cast<Color565>(colorKey_);
  for (int32_t y = 0; y < height_; ++y) {
    const Color565* row = pixels_.data() + static_cast<size_t>(y) * stride_;
    // The spare column of an odd width is not searched, since it is never drawn.
    if (std::find(row, row + width_, key) != row + width_) return;
  }
  keyFree_ = true;
}

std::unique_ptr<Surface> ZoomedCopy(const Surface& surface, int32_t zoom) {
  if (zoom < 1) return nullptr;
  auto zoomed = Surface::Create(surface.Width() * zoom, surface.Height() * zoom);
  if (!zoomed) return nullptr;
  for (int32_t y = 0; y < zoomed->Height(); ++y) {
    const Color565* from = surface.Row(y / zoom);
    Color565* to = zoomed->Row(y);
    for (int32_t x = 0; x < zoomed->Width(); ++x) to[x] = from[x / zoom];
  }
  return zoomed;
}

}  // namespace zub
