#pragma once
// The rasterizer's inner loops in SIMD form, one table per instruction-set
// level. Each kernel gives, pixel for pixel, what the rasterizer's scalar
// code gives for the same work; the scalar code stays the reference and the
// fallback (the scalar level has no table). Kernels assume that what they
// read and what they write do not overlap: an image drawn onto itself takes
// the scalar path.
#include <cstddef>
#include <cstdint>

#include "graphics/color.h"
#include "graphics/simd_level.h"

namespace zub {

// How pixels are written: `key` (-1 = none) is the source value skipped,
// `level` the blending level (252 and above: opaque).
struct Ink {
  int32_t key = -1;
  uint8_t level = 255;
  bool Opaque() const { return level >= 252; }
};

// Rows of `width` pixels of `src` drawn onto those of `dst`. A source stride
// of 0 draws the same row onto every row.
struct CopyJob {
  Color565* dst;
  ptrdiff_t dstStride;
  const Color565* src;
  ptrdiff_t srcStride;
  int32_t width, height;
};

// A nearest-neighbour scale: destination row r (r < height) at
// dst + r * dstStride takes, for i < width, rows[r][columns[i]]; a null row
// is not drawn. `scratch` holds width + kScratchSlack pixels.
struct StretchJob {
  Color565* dst;
  ptrdiff_t dstStride;
  const Color565* const* rows;
  const int32_t* columns;
  int32_t width, height;
  Color565* scratch;
  static constexpr int32_t kScratchSlack = 64;
};

// A turned image drawn over a `width` x `rows` area of the target whose
// top-left pixel is `dst`: the pixel k steps right and r rows down takes the
// source pixel at (u0 + k du + r rowDu, v0 + k dv + r rowDv) in 16.16 fixed
// point, if that lies inside the image (0 <= u < uLimit, 0 <= v < vLimit).
struct RotateJob {
  const Color565* pixels;  // the source's first row
  int32_t stride;          // its pitch in pixels
  Color565* dst;
  ptrdiff_t dstStride;
  int32_t width, rows;
  int64_t u0, v0;
  int32_t du, dv, rowDu, rowDv;  // |du|, |dv| <= 65536
  int64_t uLimit, vLimit;        // below 2^31
  int32_t* bounds;               // 2 x (rows + kRowSlack)
  static constexpr int32_t kRowSlack = 8;
};

// One row of it: pixel i of `count` at dst[i] takes the source pixel at
// (u + i du, v + i dv), every one of which lies inside the image.
struct TurnedSpan {
  Color565* dst;
  int32_t u, v, count;
};

// Rows of `width` RGB565 pixels widened to 32-bit pixels of 8-bit channels
// by bit replication (as ExpandColor does), alpha 255: red in bits 16-23
// and blue in bits 0-7, or with `redLow` the other way round.
struct WidenJob {
  uint32_t* dst;
  ptrdiff_t dstStride;  // in pixels
  const Color565* src;
  ptrdiff_t srcStride;
  int32_t width, height;
  bool redLow;
};

// One pixel of it.
constexpr uint32_t WidePixel(Color565 c, bool redLow) {
  const Rgb888 e = ExpandColor(c);
  const uint32_t high = redLow ? e.b : e.r, low = redLow ? e.r : e.b;
  return 0xFF000000u | (high << 16) | (static_cast<uint32_t>(e.g) << 8) | low;
}

struct RasterKernels {
  SimdLevel level;
  // Opaque or blended, keyed or not; an opaque copy without key is a plain copy.
  void (*copy)(const CopyJob& job, Ink ink);
  // A `width` x `height` block set to `color` through blending `level` < 252.
  void (*blendFill)(Color565* dst, ptrdiff_t stride, int32_t width, int32_t height, Color565 color,
                    uint8_t level);
  void (*stretch)(const StretchJob& job, Ink ink);
  void (*rotate)(const RotateJob& job, Ink ink);
  void (*widen)(const WidenJob& job);
};

// The job done with a level's table, or pixel by pixel (the reference) when
// `kernels` is null.
void WidenRows(const WidenJob& job, const RasterKernels* kernels);

// The table of the level, or of the CPU's best when that is lower; null
// for the scalar level (and on every level where the build targets no x86-64).
const RasterKernels* KernelsFor(SimdLevel level);

// The tables themselves, defined where the build targets x86-64; call them
// only for a level the CPU has.
const RasterKernels* Sse2Kernels();
const RasterKernels* Avx2Kernels();
const RasterKernels* Avx512Kernels();

}  // namespace zub
