/*
 * Draws 16-bit 5-6-5 pixels into a surface that it never frees. SetRenderTarget and SetClipRect
 * keep clip_ inside the target's bounds, and empty when there is no target. FillRect and Blit cut
 * their rectangles to the clip once, then hand rows to FillSpan and WriteSpan, which check no
 * bounds themselves. Those two write pixels directly when the level is opaque and otherwise send
 * each one through Blend.
 */
#include "platform/rasterizer.h"

#include <algorithm>

namespace zub {
namespace {

// dst + (src - dst) * weight / 256 for one channel, division toward zero.
inline int32_t MixChannel(int32_t dst, int32_t src, int32_t weight) {
  // The weight stays below 256, so the result lies between dst and src and needs no clamp: at
  // weight 128, 31 towards 0 gives 31 - 15 = 16.
  return dst + (src - dst) * weight / 256;
}

}  // namespace

Rasterizer::Rasterizer(Surface* target) { SetRenderTarget(target); }

Surface* Rasterizer::SetRenderTarget(Surface* target) {
  Surface* previous = target_;
  target_ = target;
  // A clip set earlier is lost here, so SetClipRect has to follow a change of target.
  clip_ = target_ ? target_->Bounds() : Rect{};
  return previous;
}

void Rasterizer::SetClipRect(const Rect& rect) {
  clip_ = target_ ? Intersect(target_->Bounds(), rect) : Rect{};
}

Color565 Rasterizer::Blend(Color565 dst, Color565 src, uint8_t level) {
  if (level >= 252) return src;
  // Level 135 gives 128 for red and blue and 132 for green; levels below 4 leave dst unchanged.
  const int32_t rb = level & 0xF8, g = level & 0xFC;
  const int32_t r = MixChannel(dst >> 11, src >> 11, rb);
  const int32_t gr = MixChannel((dst >> 5) & 0x3F, (src >> 5) & 0x3F, g);
  const int32_t b = MixChannel(dst & 0x1F, src & 0x1F, rb);
  return static_cast<Color565>((r << 11) | (gr << 5) | b);
}

void Rasterizer::WriteSpan(Color565* dst, const Color565* src, int32_t count, int32_t key) const {
  if (Opaque()) {
    if (key < 0) {
      std::copy(src, src + count, dst);
      return;
    }
    // Narrowed only after the negative test, because -1 would otherwise become the valid colour
    // 0xFFFF.
    const Color565 k = static_cast<Color565>(key);
    for (int32_t i = 0; i < count; ++i)
      if (src[i] != k) dst[i] = src[i];
    return;
  }
  const uint8_t level = blending_;
  for (int32_t i = 0; i < count; ++i)
    if (key < 0 || src[i] != static_cast<Color565>(key)) dst[i] = Blend(dst[i], src[i], level);
}

void Rasterizer::FillSpan(Color565* dst, int32_t count, Color565 color) const {
  if (Opaque()) {
    std::fill(dst, dst + count, color);
    return;
  }
  const uint8_t level = blending_;
  for (int32_t i = 0; i < count; ++i) dst[i] = Blend(dst[i], color, level);
}

void Rasterizer::Clear(Color565 color) {
  if (!target_) return;
  for (int32_t y = 0; y < target_->Height(); ++y)
    std::fill(target_->Row(y), target_->Row(y) + target_->Width(), color);
}

void Rasterizer::SetPixel(int32_t x, int32_t y, Color565 color) {
  if (!target_ || x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
  Color565& p = target_->Row(y)[x];
  p = Blend(p, color, blending_);
}

Color565 Rasterizer::GetPixel(int32_t x, int32_t y) const {
  if (!target_ || x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height()) return 0;
  return target_->Row(y)[x];
}

void Rasterizer::DrawHLine(int32_t x, int32_t y, int32_t length, Color565 color) {
  if (length <= 0) return;
  // Added in 64 bits: x = 2147483000 with length 1000 would overflow, and is cut to INT32_MAX
  // instead.
  const int64_t right = static_cast<int64_t>(x) + length;
  FillRect({x, y, static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)), y + 1}, color);
}

void Rasterizer::FillRect(const Rect& rect, Color565 color) {
  if (!target_) return;
  const Rect r = Intersect(rect, clip_);
  if (r.Empty()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) FillSpan(target_->Row(y) + r.left, r.Width(), color);
}

void Rasterizer::Blit(int32_t x, int32_t y, const Surface& source, const Rect* sourceRect) {
  if (!target_) return;
  Rect src = sourceRect ? Intersect(*sourceRect, source.Bounds()) : source.Bounds();
  if (src.Empty()) return;
  // Destination rectangle in 64 bits so far-away positions cannot overflow.
  const int64_t dl = x, dt = y;
  const int64_t cl = std::max<int64_t>(dl, clip_.left), ct = std::max<int64_t>(dt, clip_.top);
  const int64_t cr = std::min<int64_t>(dl + src.Width(), clip_.right);
  const int64_t cb = std::min<int64_t>(dt + src.Height(), clip_.bottom);
  if (cr <= cl || cb <= ct) return;
  // What the clip cut off at the left and top is skipped in the source too: x = -10 with a
  // 32-pixel source and a clip from 0 starts 10 pixels in and draws 22.
  const int32_t sx = src.left + static_cast<int32_t>(cl - dl);
  const int32_t sy = src.top + static_cast<int32_t>(ct - dt);
  const int32_t width = static_cast<int32_t>(cr - cl);
  const int32_t key = source.ColorKey();
  for (int32_t row = 0; row < cb - ct; ++row) {
    WriteSpan(target_->Row(static_cast<int32_t>(ct) + row) + cl, source.Row(sy + row) + sx, width,
              key);
  }
}

}  // namespace zub
