// The kernels with AVX2: 16 pixels a vector, gathers by the processor.
#include <cstring>

#include "graphics/pixel_mix.h"
#include "graphics/raster_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything below is compiled for AVX2; it runs only where the CPU has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace zub {
namespace avx2_kernels {
namespace {

constexpr int kLanes = 16;
using V = __m256i;

inline V Load(const Color565* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(Color565* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
inline V Splat(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
inline V Add(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
template <int k>
inline V Shr(V a) {
  return _mm256_srli_epi16(a, k);
}
template <int k>
inline V Shl(V a) {
  return _mm256_slli_epi16(a, k);
}
inline V Above255(V a, V b) { return _mm256_and_si256(_mm256_cmpgt_epi16(a, b), Splat(255)); }

struct Drawn {
  V skipped;  // all ones where the source is the key
};
inline Drawn DrawnOf(V s, V key) { return {_mm256_cmpeq_epi16(s, key)}; }
inline V Kept(V out, V old, Drawn m) { return _mm256_blendv_epi8(out, old, m.skipped); }

// 16 32-bit values as 16-bit lanes, in order (values below 2^16).
inline V Narrowed(V first8, V next8) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(first8, next8), 0xD8);
}

// The low halves of 16 gathered 32-bit values: each gather reads the pixel
// after the one it wants too (the surfaces' padding covers the last).
inline V Gathered(const Color565* base, V first8, V next8) {
  const int* from = reinterpret_cast<const int*>(base);
  const V low = _mm256_set1_epi32(0xFFFF);
  return Narrowed(_mm256_and_si256(_mm256_i32gather_epi32(from, first8, 2), low),
                  _mm256_and_si256(_mm256_i32gather_epi32(from, next8, 2), low));
}

// The first n (0..8) of eight 32-bit lanes.
inline V LaneMask(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Pixels window[index[j]] for 16 indices below 16: byte shuffles work
// within 128-bit halves, so each half of the window is shuffled on its own
// and the lanes pick the half their index falls in.
inline V FromWindow(V window, V index) {
  const V pair = _mm256_slli_epi16(_mm256_and_si256(index, Splat(7)), 1);
  const V control = _mm256_add_epi16(_mm256_or_si256(pair, _mm256_slli_epi16(pair, 8)), Splat(0x0100));
  const V low = _mm256_shuffle_epi8(_mm256_permute2x128_si256(window, window, 0x00), control);
  const V high = _mm256_shuffle_epi8(_mm256_permute2x128_si256(window, window, 0x11), control);
  return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi16(index, Splat(7)));
}

// A scaled row. The columns run monotonically, so 16 neighbouring columns
// lie within 16 source pixels when scaling up; those come from one load
// (which may read 15 pixels past the row: the surfaces' padding covers it),
// the others from gathers.
inline void BuildScaledRow(Color565* out, const Color565* row, const int32_t* columns, int32_t n) {
  for (int32_t i = 0; i < n; i += kLanes) {
    const int left = n - i;
    const int32_t first = columns[i], last = columns[i + (left < kLanes ? left : kLanes) - 1];
    const int32_t lowest = first < last ? first : last;
    const V a = _mm256_maskload_epi32(columns + i, LaneMask(left));
    const V b = _mm256_maskload_epi32(columns + i + 8, LaneMask(left - 8));
    if (last - first < kLanes && first - last < kLanes) {
      const V base = _mm256_set1_epi32(lowest);
      // Lanes past n load index 0, which becomes negative: harmless, unstored.
      const V index = Narrowed(_mm256_max_epi32(_mm256_sub_epi32(a, base), _mm256_setzero_si256()),
                               _mm256_max_epi32(_mm256_sub_epi32(b, base), _mm256_setzero_si256()));
      Store(out + i, FromWindow(Load(row + lowest), index));
    } else {
      // Lanes past n gather column 0 of the row.
      Store(out + i, Gathered(row, a, b));
    }
  }
}

// A turned row: the source offset of each lane is (v >> 16) stride + (u >> 16).
struct TurnedSource {
  const RotateJob& job;
  const TurnedSpan& span;
  V rampU, rampV, stride;  // lane k of the first and second eight: k du, k dv

  TurnedSource(const RotateJob& j, const TurnedSpan& s) : job(j), span(s) {
    const V ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    rampU = _mm256_mullo_epi32(ramp, _mm256_set1_epi32(job.du));
    rampV = _mm256_mullo_epi32(ramp, _mm256_set1_epi32(job.dv));
    stride = _mm256_set1_epi32(job.stride);
  }
  V Offsets(int32_t i) const {
    const V u = _mm256_add_epi32(_mm256_set1_epi32(span.u + i * job.du), rampU);
    const V v = _mm256_add_epi32(_mm256_set1_epi32(span.v + i * job.dv), rampV);
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), stride), _mm256_srai_epi32(u, 16));
  }
  V At(int32_t i) const { return Gathered(job.pixels, Offsets(i), Offsets(i + 8)); }
  // Lanes past n take the image's first pixel: theirs may lie outside it.
  V Narrow(int n) const {
    return Gathered(job.pixels, _mm256_and_si256(Offsets(0), LaneMask(n)),
                    _mm256_and_si256(Offsets(8), LaneMask(n - 8)));
  }
  Color565 Pixel(int32_t i) const {
    const int32_t u = span.u + i * job.du, v = span.v + i * job.dv;
    return job.pixels[(v >> 16) * job.stride + (u >> 16)];
  }
};

// Sixteen 32-bit pixels from their halves, in order: the unpacks work
// within 128-bit halves, giving pixels 0-3 and 8-11, then 4-7 and 12-15.
inline void StoreWide(uint32_t* dst, V low, V high) {
  const V a = _mm256_unpacklo_epi16(low, high), b = _mm256_unpackhi_epi16(low, high);
  _mm256_storeu_si256(reinterpret_cast<V*>(dst), _mm256_permute2x128_si256(a, b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<V*>(dst + 8), _mm256_permute2x128_si256(a, b, 0x31));
}

constexpr int kDoubleLanes = 4;
#define ZUB_MASKED_PARTS 0
#include "graphics/raster_kernel_loops.inc"

const RasterKernels kTable = {SimdLevel::kAvx2, CopyRowsAny, BlendFillWith<FillMix>, StretchRowsAny,
                              RotateRowsAny, WidenRowsAny};

}  // namespace
}  // namespace avx2_kernels
}  // namespace zub

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const zub::RasterKernels* zub::Avx2Kernels() { return &avx2_kernels::kTable; }

#endif  // __x86_64__
