/*
 * Picks the kernel table after UsableSimdLevel has settled the level, so the switch tests that
 * result, not the caller's request.
 */
#include "graphics/raster_kernels.h"

namespace zub {

const RasterKernels* KernelsFor(SimdLevel level) {
#if defined(__x86_64__)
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

}  // namespace zub
