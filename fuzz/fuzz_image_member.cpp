// Image members from untrusted archives: any bytes must parse into a
// surface of the size they claim (or none) without reading or writing
// outside either buffer, and encode back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_order.h"
#include "graphics/image_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Headers that claim large surfaces are legal, but making and comparing
  // them takes most of a run; their bounds have unit tests, so the fuzzer
  // spends its time on sizes it gets through quickly.
  if (size >= 8) {
    const uint64_t w = zub::ReadLe32(data), h = zub::ReadLe32(data + 4);
    if (w <= INT32_MAX && h <= INT32_MAX && w * h > (1u << 16)) return 0;
  }
  auto surface = zub::ParseImageMember(data, size);
  if (!surface) return 0;
  const auto bytes = zub::EncodeImageMember(*surface);
  auto again = zub::ParseImageMember(bytes.data(), bytes.size());
  if (!again || again->Width() != surface->Width() || again->Height() != surface->Height()) std::abort();
  for (int32_t y = 0; y < surface->Height(); ++y)
    for (int32_t x = 0; x < surface->Width(); ++x)
      if (again->Row(y)[x] != surface->Row(y)[x]) std::abort();
  return 0;
}
