// The kernels with AVX-512 (F, BW, VL): 32 pixels a vector, masked loads and
// stores for keys and row ends, permutes for scaled rows, gathers for turned
// ones, and blended fills through per-channel lookup tables.
#include <cstring>

#include "graphics/pixel_mix.h"
#include "graphics/raster_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything below is compiled for AVX-512; it runs only where the CPU has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
// GCC 12's AVX-512 intrinsics start from "undefined" vectors initialised
// from themselves, which this warning takes for a real use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zub {
namespace avx512_kernels {
namespace {

constexpr int kLanes = 32;
using V = __m512i;

// The first n lanes (n may be out of 0..32).
inline __mmask32 First32(int n) {
  return n >= 32 ? ~__mmask32{0} : n <= 0 ? __mmask32{0} : static_cast<__mmask32>((1u << n) - 1);
}
inline __mmask16 First16(int n) {
  return n >= 16  ? static_cast<__mmask16>(0xFFFF)
         : n <= 0 ? __mmask16{0}
                  : static_cast<__mmask16>((1u << n) - 1);
}

inline V Load(const Color565* p) { return _mm512_loadu_si512(p); }
inline void Store(Color565* p, V v) { _mm512_storeu_si512(p, v); }
inline V Splat(int v) { return _mm512_set1_epi16(static_cast<short>(v)); }
inline V LoadPart(const Color565* p, int n) { return _mm512_maskz_loadu_epi16(First32(n), p); }
inline void StorePart(Color565* p, V v, int n) { _mm512_mask_storeu_epi16(p, First32(n), v); }
inline V And(V a, V b) { return _mm512_and_si512(a, b); }
inline V Or(V a, V b) { return _mm512_or_si512(a, b); }
inline V Add(V a, V b) { return _mm512_add_epi16(a, b); }
inline V Mul(V a, V b) { return _mm512_mullo_epi16(a, b); }
template <int k>
inline V Shr(V a) {
  return _mm512_srli_epi16(a, k);
}
template <int k>
inline V Shl(V a) {
  return _mm512_slli_epi16(a, k);
}
inline V Above255(V a, V b) { return _mm512_maskz_mov_epi16(_mm512_cmpgt_epi16_mask(a, b), Splat(255)); }

using Drawn = __mmask32;
inline Drawn DrawnOf(V s, V key) { return _mm512_cmpneq_epi16_mask(s, key); }
inline void StoreDrawn(Color565* p, V v, Drawn m) { _mm512_mask_storeu_epi16(p, m, v); }
inline void StoreDrawnPart(Color565* p, V v, Drawn m, int n) {
  _mm512_mask_storeu_epi16(p, m & First32(n), v);
}

// The low halves of 32 32-bit values (two vectors), in order.
inline V Narrowed(__m512i first16, __m512i next16) {
  const V evens = _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30, 28, 26,
                                   24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
  return _mm512_permutex2var_epi16(first16, evens, next16);
}

// Gathers of 16 pixels by 32-bit reads, each of which takes the following
// pixel too (the surfaces' padding covers the last). Lanes past n read the
// first pixel instead, and groups of eight with nothing to read are skipped:
// on this class of processor that is cheaper than a masked gather.
inline __m256i GatherEight(const int* from, __m256i index, int n) {
  if (n <= 0) return _mm256_setzero_si256();
  if (n < 8) index = _mm256_maskz_mov_epi32(static_cast<__mmask8>((1u << n) - 1), index);
  return _mm256_i32gather_epi32(from, index, 2);
}
inline __m512i GatherSixteen(const Color565* base, __m512i index, int n) {
  const int* from = reinterpret_cast<const int*>(base);
  return _mm512_inserti64x4(_mm512_castsi256_si512(GatherEight(from, _mm512_castsi512_si256(index), n)),
                            GatherEight(from, _mm512_extracti64x4_epi64(index, 1), n - 8), 1);
}

// A scaled row. The columns run monotonically, so 32 neighbouring columns
// lie within 32 source pixels when scaling up, and within 64 when scaling
// down to no less than half: those come from one or two masked loads and a
// permute, the others from gathers.
inline void BuildScaledRow(Color565* out, const Color565* row, const int32_t* columns, int32_t n) {
  for (int32_t i = 0; i < n; i += kLanes) {
    const int left = n - i;
    const int32_t first = columns[i], last = columns[i + (left < kLanes ? left : kLanes) - 1];
    const int32_t lowest = first < last ? first : last;
    const int32_t spread = first < last ? last - first : first - last;
    const __m512i a = _mm512_maskz_loadu_epi32(First16(left), columns + i);
    const __m512i b = _mm512_maskz_loadu_epi32(First16(left - 16), columns + i + 16);
    if (spread < 64) {
      // Lanes past n get index 0 - lowest, of which the permutes use the low bits.
      const __m512i base = _mm512_set1_epi32(lowest);
      const V index = Narrowed(_mm512_sub_epi32(a, base), _mm512_sub_epi32(b, base));
      const V window = _mm512_maskz_loadu_epi16(First32(spread + 1), row + lowest);
      if (spread < 32) {
        Store(out + i, _mm512_permutexvar_epi16(index, window));
      } else {
        const V next = _mm512_maskz_loadu_epi16(First32(spread + 1 - 32), row + lowest + 32);
        Store(out + i, _mm512_permutex2var_epi16(window, index, next));
      }
    } else {
      Store(out + i, Narrowed(GatherSixteen(row, a, left), GatherSixteen(row, b, left - 16)));
    }
  }
}

// A turned row: the source offset of each lane is (v >> 16) stride + (u >> 16).
// (Permutes from the blocks of a small image the lanes fall in, in place of
// gathers, measured slower here.)
struct TurnedSource {
  const RotateJob& job;
  const TurnedSpan& span;
  __m512i rampU, rampV, stride;  // lane k of a sixteen: k du, k dv

  TurnedSource(const RotateJob& j, const TurnedSpan& s) : job(j), span(s) {
    const __m512i ramp = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    rampU = _mm512_mullo_epi32(ramp, _mm512_set1_epi32(job.du));
    rampV = _mm512_mullo_epi32(ramp, _mm512_set1_epi32(job.dv));
    stride = _mm512_set1_epi32(job.stride);
  }
  // Lanes past the span wrap around harmlessly; they are not read.
  int32_t UOf(int32_t i) const { return static_cast<int32_t>(span.u + int64_t{i} * job.du); }
  int32_t VOf(int32_t i) const { return static_cast<int32_t>(span.v + int64_t{i} * job.dv); }
  __m512i Offsets(int32_t i) const {
    const __m512i u = _mm512_add_epi32(_mm512_set1_epi32(UOf(i)), rampU);
    const __m512i v = _mm512_add_epi32(_mm512_set1_epi32(VOf(i)), rampV);
    return _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srai_epi32(v, 16), stride), _mm512_srai_epi32(u, 16));
  }
  V Part(int32_t i, int n) const {
    return Narrowed(GatherSixteen(job.pixels, Offsets(i), n),
                    GatherSixteen(job.pixels, Offsets(i + 16), n - 16));
  }
  V At(int32_t i) const { return Part(i, kLanes); }
  Color565 Pixel(int32_t i) const { return job.pixels[(VOf(i) >> 16) * job.stride + (UOf(i) >> 16)]; }
};

// 32 32-bit pixels from their halves, in order: the unpacks work within
// 128-bit quarters, giving pixels 0-3, 8-11, 16-19, 24-27 and then the
// four after each; the two are interleaved quarter by quarter.
inline void StoreWide(uint32_t* dst, V low, V high) {
  const V a = _mm512_unpacklo_epi16(low, high), b = _mm512_unpackhi_epi16(low, high);
  const V first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  _mm512_storeu_si512(dst, _mm512_permutex2var_epi64(a, first, b));
  _mm512_storeu_si512(dst + 16, _mm512_permutex2var_epi64(a, second, b));
}

constexpr int kDoubleLanes = 8;
#define ZUB_MASKED_PARTS 1
#include "graphics/raster_kernel_loops.inc"

// A blended fill by lookup: the mixed value of every value of a channel
// (32 for red and blue, 64 for green), shifted into place, picked by the
// channel bits of each pixel.
struct FillTable {
  V red, greenLow, greenHigh, blue;

  FillTable(Color565 color, uint8_t level) {
    const FillMix mix(color, level);
    const V low = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                   12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    // Channel values placed as a pixel's fields, so one mix gives the entry
    // of every channel at once; green's upper half comes from a second mix.
    const V mixedLow = mix(Or(Or(Shl<11>(low), Shl<5>(low)), low));
    const V mixedHigh = mix(Shl<5>(Add(low, Splat(32))));
    red = And(mixedLow, Splat(0xF800));
    blue = And(mixedLow, Splat(0x001F));
    greenLow = And(mixedLow, Splat(0x07E0));
    greenHigh = And(mixedHigh, Splat(0x07E0));
  }
  // The permutes read only the low 5 (6 for green) bits of each index.
  V operator()(V d) const {
    const V r = _mm512_permutexvar_epi16(Shr<11>(d), red);
    const V g = _mm512_permutex2var_epi16(greenLow, Shr<5>(d), greenHigh);
    const V b = _mm512_permutexvar_epi16(d, blue);
    return Or(Or(r, g), b);
  }
};

const RasterKernels kTable = {SimdLevel::kAvx512, CopyRowsAny, BlendFillWith<FillTable>, StretchRowsAny,
                              RotateRowsAny, WidenRowsAny};

}  // namespace
}  // namespace avx512_kernels
}  // namespace zub

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

const zub::RasterKernels* zub::Avx512Kernels() { return &avx512_kernels::kTable; }

#endif  // __x86_64__
