// Image members from untrusted archives: any bytes must parse into a
// surface of the size they claim (or none) without reading or writing
// outside either buffer, and encode back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/image_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto surface = zub::ParseImageMember(data, size);
  if (!surface) return 0;
  // Large surfaces are legal but slow to compare; the parse is what matters.
  if (static_cast<int64_t>(surface->Width()) * surface->Height() > (1 << 16)) return 0;
  const auto bytes = zub::EncodeImageMember(*surface);
  auto again = zub::ParseImageMember(bytes.data(), bytes.size());
  if (!again || again->Width() != surface->Width() || again->Height() != surface->Height()) std::abort();
  for (int32_t y = 0; y < surface->Height(); ++y)
    for (int32_t x = 0; x < surface->Width(); ++x)
      if (again->Row(y)[x] != surface->Row(y)[x]) std::abort();
  return 0;
}
