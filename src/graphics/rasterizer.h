#pragma once
// The drawing context: a target surface, a clip rectangle and a blending
// level. Every drawing operation clips once per call and then works on row
// spans of the target, so the cost of a call follows what it can draw on the
// target, not the size of what it asks for.
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "graphics/raster_kernels.h"
#include "graphics/surface.h"

namespace zub {

struct Point {
  int32_t x = 0, y = 0;
};

// Fills, blits, stretches and rotations run through the SIMD kernels of the
// process's level (StartupSimdLevel) and give exactly what the scalar code
// gives; the scalar code runs at the scalar level and whenever a blit's
// source is its own target.
class Rasterizer {
 public:
  explicit Rasterizer(Surface* target = nullptr);
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Another level for this rasterizer (tests, benchmarks); a level the CPU
  // lacks gives the best it has.
  void UseSimdLevel(SimdLevel level);
  SimdLevel GetSimdLevel() const;

  // Returns the previous target; the clip becomes the whole new target.
  Surface* SetRenderTarget(Surface* target);
  Surface* GetRenderTarget() const { return target_; }

  // clip := target bounds intersected with the rectangle.
  void SetClipRect(const Rect& rect);
  const Rect& GetClipRect() const { return clip_; }

  // Levels 252..255 are opaque; below that each channel becomes
  // dst + (src - dst) * level / 256 (division toward zero), with the level's
  // top 5 bits for red and blue and its top 6 bits for green.
  void SetBlending(uint8_t level) { blending_ = level; }
  uint8_t GetBlending() const { return blending_; }
  bool Opaque() const { return blending_ >= 252; }

  // Whole target, clip ignored, through the blending level.
  void Clear(Color565 color);

  // Skipped outside the target or the clip.
  void SetPixel(int32_t x, int32_t y, Color565 color);
  // The pixel of the target, or 0 outside it.
  Color565 GetPixel(int32_t x, int32_t y) const;

  // Pixels x .. x + length - 1 of row y (nothing when length <= 0).
  void DrawHLine(int32_t x, int32_t y, int32_t length, Color565 color);
  // The same run drawn `times` times over: with blending each pixel is mixed
  // that often (a pixel stops changing after at most 64 mixes).
  void DrawHLineRepeated(int64_t x, int64_t y, int64_t length, Color565 color, int64_t times);
  // Pixels y .. y + length - 1 of column x.
  void DrawVLine(int32_t x, int32_t y, int32_t length, Color565 color);
  void FillRect(const Rect& rect, Color565 color);
  // Rows top and bottom over columns left .. right - 1, columns left and
  // right over rows top .. bottom - 1: four runs, corner (right, bottom) unset.
  void DrawRect(const Rect& rect, Color565 color);

  // Axis-parallel lines run from the smaller end over |difference| pixels,
  // so the far end is not drawn. Sloped lines are drawn between both ends
  // with Bresenham's rule, always stepped from the end with the smaller
  // major coordinate, so swapping the ends draws the same pixels.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color565 color);
  // Midpoint circle outline; every pixel of it written once.
  void DrawCircle(int32_t cx, int32_t cy, int32_t radius, Color565 color);
  // The filled circle built from horizontal runs (see rasterizer.cpp).
  void FillCircle(int32_t cx, int32_t cy, int32_t radius, Color565 color);
  // Lines from each point to the next, then from the first to the last.
  void DrawPolygon(std::span<const Point> points, Color565 color);
  // One point: a pixel; two: a line; more: even-odd scanline fill sampled at
  // pixel centres.
  void FillPolygon(std::span<const Point> points, Color565 color);

  // Top-left corner at (x, y); source rectangle null = the whole surface,
  // cut to the surface. Source pixels equal to the source's colour key are
  // skipped.
  void Blit(int32_t x, int32_t y, const Surface& source, const Rect* sourceRect = nullptr);
  // Nearest-neighbour scaling of the source rectangle (null = whole) onto the
  // destination rectangle, in 1/1024 steps; source positions outside the
  // surface are not drawn.
  void BlitStretch(const Rect& destination, const Surface& source, const Rect* sourceRect = nullptr);
  // The surface turned by `angle` radians (counter-clockwise on screen) with
  // its centre on (x, y), sampled in 16.16 fixed point.
  void BlitRotated(int32_t x, int32_t y, float angle, const Surface& source);
  // Stretches the source rectangle of `source` over the whole of `scratch`
  // (cleared to the source's colour key first, which it also takes), then
  // draws `scratch` rotated. The clip is the whole target afterwards.
  void BlitRotatedStretch(int32_t x, int32_t y, float angle, const Surface& source,
                          Surface& scratch, const Rect* sourceRect);

  // One blended or opaque pixel, for callers that compute pixels one by one.
  static Color565 Blend(Color565 dst, Color565 src, uint8_t level);

  // What the drawing calls did since the last TakeStats: the calls made (not
  // those one call makes for another), the pixels they covered after
  // clipping (key-coloured pixels skipped and the corners of a turned
  // image's square included) and, while timing is on, the time they took.
  struct Stats {
    uint64_t calls = 0, pixels = 0, nanoseconds = 0;
  };
  void SetTiming(bool on) { timing_ = on; }
  Stats TakeStats() { return std::exchange(stats_, Stats{}); }

 protected:
  // Writes `count` pixels of `src` over `dst`, skipping `key` (-1 = none),
  // through the blending level, pixel by pixel.
  void WriteSpan(Color565* dst, const Color565* src, int32_t count, int32_t key) const;
  void FillSpan(Color565* dst, int32_t count, Color565 color) const;

  Surface* target_ = nullptr;
  Rect clip_{};
  uint8_t blending_ = 255;

 private:
  class Drawing;  // counts and times one outermost drawing call
  struct TurnCache;
  // What BlitStretch has worked out before it draws.
  struct StretchGeometry {
    const Rect& destination;
    const Rect& area;  // the destination within the clip
    const Rect& src;
    int64_t sx, sy;    // source steps in 1/1024
  };
  // The part of the target a turned image may cover.
  struct TurnArea {
    int64_t left, right, top, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
  };
  TurnArea TurnAreaOf(int32_t x, int32_t y, const Surface& source) const;

  // An image with no key-coloured pixel draws as if it had no key.
  static int32_t KeyOf(const Surface& source) { return source.KeyFree() ? -1 : source.ColorKey(); }
  Ink InkOf(const Surface& source) const { return {KeyOf(source), blending_}; }
  // The kernels for drawing `source`, or null for the scalar code.
  const RasterKernels* KernelsToDraw(const Surface& source) const {
    return &source == target_ ? nullptr : kernels_;
  }
  // The SIMD forms of BlitStretch and BlitRotated; false when the sizes are
  // beyond what their 32-bit lanes hold (the scalar code draws those).
  bool StretchByKernel(const RasterKernels& kernels, const StretchGeometry& at, const Surface& source);
  bool RotateByKernel(const RasterKernels& kernels, const TurnArea& area, int32_t x, int32_t y, float angle,
                      const Surface& source);
  // The cosine and sine of `angle` times 1024, truncated.
  void TurnOf(float angle, int32_t& c, int32_t& s);

  const RasterKernels* kernels_ = nullptr;
  // Reused between calls, so drawing allocates nothing once warm.
  std::vector<int32_t> columns_;
  std::vector<const Color565*> rows_;
  std::vector<int32_t> bounds_;
  std::vector<Color565> scratch_;
  std::unique_ptr<TurnCache> turns_;
  mutable Stats stats_;
  int depth_ = 0;
  bool timing_ = false;
};

}  // namespace zub
