/*
 * Picks the SIMD table for a level and widens RGB565 rows to 32-bit pixels; a null table from
 * KernelsFor can go straight to WidenRows, which then runs its scalar loop.
 */
#include "graphics/raster_kernels.h"

namespace zub {

const RasterKernels* KernelsFor(SimdLevel level) {
#if defined(__x86_64__)
  // Lowered first, because a table's instructions would fault on a CPU without them.
  switch (UsableSimdLevel(level)) {
    case SimdLevel::kSse2:
      return Sse2Kernels();
    case SimdLevel::kAvx2:
      return Avx2Kernels();
    case SimdLevel::kAvx512:
      return Avx512Kernels();
    case SimdLevel::kScalar:
      break;
  }
#else
  (void)level;
#endif
  return nullptr;
}

void WidenRows(const WidenJob& job, const RasterKernels* kernels) {
  if (kernels) {
    kernels->widen(job);
    return;
  }
  for (int32_t y = 0; y < job.height; ++y) {
    const Color565* src = job.src + y * job.srcStride;
    uint32_t* dst = job.dst + y * job.dstStride;
    for (int32_t x = 0; x < job.width; ++x) dst[x] = WidePixel(src[x], job.redLow);
  }
}

}  // namespace zub
