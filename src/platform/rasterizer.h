#pragma once
// The drawing context: a target surface, a clip rectangle and a blending
// level. Every drawing operation clips once per call and then works on row
// spans of the target.
#include <cstdint>

#include "platform/surface.h"

namespace zub {

class Rasterizer {
 public:
  explicit Rasterizer(Surface* target = nullptr);

  // Returns the previous target; the clip becomes the whole new target.
  Surface* SetRenderTarget(Surface* target);
  Surface* GetRenderTarget() const { return target_; }

  // clip := target bounds intersected with the rectangle.
  void SetClipRect(const Rect& rect);
  const Rect& GetClipRect() const { return clip_; }

  // Levels 252..255 are opaque; below that each channel moves from the
  // destination towards the source by level/256 (5 bits of the level for
  // red and blue, 6 for green).
  void SetBlending(uint8_t level) { blending_ = level; }
  uint8_t GetBlending() const { return blending_; }
  bool Opaque() const { return blending_ >= 252; }

  // Whole target, clip ignored, no blending.
  void Clear(Color565 color);

  void SetPixel(int32_t x, int32_t y, Color565 color);
  // The pixel of the target, or 0 outside it.
  Color565 GetPixel(int32_t x, int32_t y) const;

  void DrawHLine(int32_t x, int32_t y, int32_t length, Color565 color);
  void FillRect(const Rect& rect, Color565 color);

  // Top-left corner at (x, y); source rectangle null = the whole surface.
  // Source pixels equal to the source's colour key are skipped.
  void Blit(int32_t x, int32_t y, const Surface& source, const Rect* sourceRect = nullptr);

  // One blended or opaque pixel, for callers that compute pixels one by one.
  static Color565 Blend(Color565 dst, Color565 src, uint8_t level);

 protected:
  // Writes `count` pixels of `src` over `dst`, skipping `key` (-1 = none),
  // through the blending level.
  void WriteSpan(Color565* dst, const Color565* src, int32_t count, int32_t key) const;
  void FillSpan(Color565* dst, int32_t count, Color565 color) const;

  Surface* target_ = nullptr;
  Rect clip_{};
  uint8_t blending_ = 255;
};

}  // namespace zub
