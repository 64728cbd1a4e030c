/*
 * Turns archive image bytes into surfaces and back, and maps picture names to member names.
 * LoadImageMember extracts a member, checks its length and hands the bytes to ParseImageMember,
 * which builds the surface; failures come back with a cause. EncodeImageMember writes the same
 * layout, so its output parses back to the same visible pixels.
 */
#include "graphics/image_member.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/case_folding.h"

namespace zub {

std::unique_ptr<Surface> ParseImageMember(const uint8_t* data, size_t size) {
  if (!data || size < kImageHeaderSize) return nullptr;
  const uint32_t width = ReadLe32(data), height = ReadLe32(data + 4);
  // Larger values would turn negative in the casts below.
  if (width > INT32_MAX || height > INT32_MAX) return nullptr;
  auto surface = Surface::Create(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (!surface) return nullptr;
  // Pixels are stored little-endian; copy byte-wise so this holds on any host.
  const size_t capacity = static_cast<size_t>(surface->PitchBytes()) * surface->Height();
  // Stored rows are padded as the surface's are, so one run covers them all; the smaller size
  // bounds both read and write.
  const size_t bytes = std::min(size - kImageHeaderSize, capacity);
  const uint8_t* in = data + kImageHeaderSize;
  Color565* out = surface->Pixels();
  for (size_t i = 0; i + 1 < bytes; i += 2)
    out[i / 2] = static_cast<Color565>(in[i] | (in[i + 1] << 8));
  if (bytes % 2 != 0) out[bytes / 2] = in[bytes - 1];  // a last lone byte is the low half
  return surface;
}

std::vector<uint8_t> EncodeImageMember(const Surface& surface) {
  const size_t pitch = static_cast<size_t>(surface.PitchBytes());
  std::vector<uint8_t> bytes(kImageHeaderSize + pitch * surface.Height(), 0);
  WriteLe32(bytes.data(), static_cast<uint32_t>(surface.Width()));
  WriteLe32(bytes.data() + 4, static_cast<uint32_t>(surface.Height()));
  for (int32_t y = 0; y < surface.Height(); ++y) {
    uint8_t* out = bytes.data() + kImageHeaderSize + pitch * y;
    const Color565* row = surface.Row(y);
    // Stops at the width, not the pitch: at width 3 the pitch is 8, and bytes 6 and 7 of each row
    // keep their initial zeros.
    for (int32_t x = 0; x < surface.Width(); ++x) {
      out[2 * x] = static_cast<uint8_t>(row[x]);
      out[2 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
    }
  }
  return bytes;
}

Loaded<std::unique_ptr<Surface>> LoadImageMember(const GameArchive& archive, const std::string& member) {
  using Result = Loaded<std::unique_ptr<Surface>>;
  const MemberBytes data = archive.Extract(member);
  if (!data) return Result::Failed(data.cause);
  const std::string name = AsciiLowered(member);
  if (data->size() < kImageHeaderSize)
    return Result::Failed(name + " is no image: " + std::to_string(data->size()) + " bytes, fewer than its " +
                          std::to_string(kImageHeaderSize) + "-byte header");
  // The header is complete here, so null means a refused size, and the message can read both
  // fields.
  if (auto surface = ParseImageMember(data->data(), data->size())) return {std::move(surface), ""};
  return Result::Failed(name + " is an image of " + std::to_string(ReadLe32(data->data())) + " x " +
                        std::to_string(ReadLe32(data->data() + 4)) + " pixels, which cannot be made (at most " +
                        std::to_string(Surface::kMaxPixels) + " pixels, none empty)");
}

std::string ImageMemberName(const std::string& name) {
  const bool longer = name.size() > 3;
  // The dot stays: Hero.PNG gives Hero.img.
  if (longer && (EndsWithNoCase(name, ".png") || EndsWithNoCase(name, ".jpg")))
    return name.substr(0, name.size() - 3) + "img";
  if (longer && EndsWithNoCase(name, ".img")) return name;
  return name + ".img";
}

}  // namespace zub
