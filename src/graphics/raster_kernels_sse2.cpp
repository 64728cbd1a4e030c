// The kernels with SSE2, which every x86-64 processor has: 8 pixels a vector,
// gathers done one pixel at a time.
#include <cstring>

#include "graphics/pixel_mix.h"
#include "graphics/raster_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

namespace zub {
namespace sse2_kernels {
namespace {

constexpr int kLanes = 8;
using V = __m128i;

inline V Load(const Color565* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(Color565* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Splat(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
// A logical shift fills with zeros, so a red field with its top bit set stays positive: 0xF800
// shifted by 11 gives 31.
template <int k>
inline V Shr(V a) {
  return _mm_srli_epi16(a, k);
}
template <int k>
inline V Shl(V a) {
  return _mm_slli_epi16(a, k);
}
// The compare is signed; lanes where a exceeds b become 255, the others 0.
inline V Above255(V a, V b) { return _mm_and_si128(_mm_cmpgt_epi16(a, b), Splat(255)); }

struct Drawn {
  V skipped;  // all ones where the source is the key
};
inline Drawn DrawnOf(V s, V key) { return {_mm_cmpeq_epi16(s, key)}; }
// SSE2 has no blend instruction, so the mask picks old where it is set and out elsewhere.
inline V Kept(V out, V old, Drawn m) {
  return _mm_or_si128(_mm_and_si128(m.skipped, old), _mm_andnot_si128(m.skipped, out));
}

// Reads and writes exactly n pixels, one by one, so it touches nothing past the row's end.
inline void BuildScaledRow(Color565* out, const Color565* row, const int32_t* columns, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = row[columns[i]];
}

// A turned row, fetched a pixel at a time.
struct TurnedSource {
  // Both are references, so the job and the span must outlive this object.
  const RotateJob& job;
  const TurnedSpan& span;

  TurnedSource(const RotateJob& j, const TurnedSpan& s) : job(j), span(s) {}
  Color565 Pixel(int32_t i) const {
    const int32_t u = span.u + i * job.du, v = span.v + i * job.dv;
    return job.pixels[(v >> 16) * job.stride + (u >> 16)];
  }
  V At(int32_t i) const {
    alignas(16) Color565 lanes[kLanes];
    for (int k = 0; k < kLanes; ++k) lanes[k] = Pixel(i + k);
    return _mm_load_si128(reinterpret_cast<const V*>(lanes));
  }
  // Lanes past n stay zero: their pixels may lie outside the image.
  V Narrow(int n) const {
    alignas(16) Color565 lanes[kLanes] = {};
    for (int k = 0; k < n; ++k) lanes[k] = Pixel(k);
    return _mm_load_si128(reinterpret_cast<const V*>(lanes));
  }
};

// Eight 32-bit pixels from their halves, in order.
inline void StoreWide(uint32_t* dst, V low, V high) {
  _mm_storeu_si128(reinterpret_cast<V*>(dst), _mm_unpacklo_epi16(low, high));
  _mm_storeu_si128(reinterpret_cast<V*>(dst + 4), _mm_unpackhi_epi16(low, high));
}

constexpr int kDoubleLanes = 2;
#define ZUB_MASKED_PARTS 0
#include "graphics/raster_kernel_loops.inc"

const RasterKernels kTable = {SimdLevel::kSse2, CopyRowsAny, BlendFillWith<FillMix>, StretchRowsAny,
                              RotateRowsAny, WidenRowsAny};

}  // namespace
}  // namespace sse2_kernels

const RasterKernels* Sse2Kernels() { return &sse2_kernels::kTable; }

}  // namespace zub

#endif  // __x86_64__
