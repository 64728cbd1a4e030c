#include "graphics/image_import.h"

// stb_image compiled here, with its PNG, JPEG and BMP loaders only: no other
// format can be reached from a picture file, and fuzzing instruments it with
// the rest of the code.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <climits>
#include <cstring>

#include "base/byte_order.h"
#include "base/case_folding.h"
#include "graphics/image_member.h"

namespace zub {
namespace {

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng: return "PNG";
    case PictureFormat::kJpeg: return "JPEG";
    case PictureFormat::kBmp: return "BMP";
  }
  return "";
}

// The loaders' signatures exclude each other, so bytes that begin with the
// named format's signature reach that format's loader and no other.
bool HasSignature(PictureFormat format, const uint8_t* data, size_t size) {
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  switch (format) {
    case PictureFormat::kPng: return size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0;
    case PictureFormat::kJpeg: return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    case PictureFormat::kBmp: return size >= 2 && data[0] == 'B' && data[1] == 'M';
  }
  return false;
}

// Whether `size` bytes can hold the pixels of a w x h picture: a decoder
// reads missing bytes as zero, so a short header could otherwise make it
// decode (and allocate) a picture of any size it announces.
bool BytesCanCarry(PictureFormat format, const uint8_t* data, size_t size, int64_t w, int64_t h) {
  const auto bytes = static_cast<int64_t>(size);
  switch (format) {
    case PictureFormat::kPng: {
      if (size < 26) return false;  // up to the header's colour type
      // Deflate expands at most 1032 times; the filtered rows it must make
      // are one filter byte and the row's bits each.
      static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
      const int depth = data[24], type = data[25];
      const int channels = type < 7 ? kChannels[type] : 0;
      const int64_t row = 1 + (w * channels * depth + 7) / 8;
      return row * h <= 1032 * bytes;
    }
    case PictureFormat::kJpeg:
      // Every 8 x 8 block of the full-resolution component takes at least
      // one bit (its first DC code) in any scan order.
      return (w + 7) / 8 * ((h + 7) / 8) <= 8 * bytes;
    case PictureFormat::kBmp: {
      if (size < 30) return false;  // up to the info header's bit count
      // Stored rows of 32-bit words, after the file header (14 bytes) and
      // the info header; the decoder takes no compressed rows.
      const int64_t infoSize = ReadLe32(data + 14);
      const int64_t bits = infoSize == 12 ? ReadLe16(data + 24) : ReadLe16(data + 28);
      const int64_t row = (w * bits + 31) / 32 * 4;
      return row * h <= bytes - 14 - infoSize;
    }
  }
  return false;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const std::string& name) {
  static const struct {
    const char* extension;
    PictureFormat format;
  } kExtensions[] = {{".png", PictureFormat::kPng},
                     {".jpg", PictureFormat::kJpeg},
                     {".jpeg", PictureFormat::kJpeg},
                     {".bmp", PictureFormat::kBmp}};
  for (const auto& e : kExtensions)
    if (name.size() > std::strlen(e.extension) && EndsWithNoCase(name, e.extension)) return e.format;
  return std::nullopt;
}

std::unique_ptr<Surface> DecodePicture(PictureFormat format, const uint8_t* data, size_t size,
                                       std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (!data || size == 0 || size > INT_MAX) return fail("empty or oversized file");
  if (!HasSignature(format, data, size)) return fail(std::string("not a ") + FormatName(format) + " picture");
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
    return fail(stbi_failure_reason() ? stbi_failure_reason() : "not a picture");
  if (format == PictureFormat::kBmp && h < 0 && h != INT_MIN) h = -h;  // rows stored top row first
  const std::string pixels = std::to_string(w) + " x " + std::to_string(h) + " pixels";
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > Surface::kMaxPixels)
    return fail(pixels + " are more than an image can hold (" + std::to_string(Surface::kMaxPixels) + ")");
  if (!BytesCanCarry(format, data, size, w, h))
    return fail(pixels + " cannot be carried in " + std::to_string(size) + " bytes");
  stbi_uc* rgb = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 3);
  if (!rgb) return fail(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
  auto surface = Surface::Create(w, h);
  if (surface) {
    for (int y = 0; y < h; ++y) {
      const stbi_uc* in = rgb + static_cast<size_t>(y) * w * 3;
      Color565* out = surface->Row(y);
      for (int x = 0; x < w; ++x, in += 3) out[x] = PackColor(in[0], in[1], in[2]);
    }
  }
  stbi_image_free(rgb);
  if (!surface) return fail("out of memory");
  return surface;
}

bool ConvertPictureMember(std::string& member, std::vector<uint8_t>& bytes, std::string& error) {
  const auto format = PictureFormatOf(member);
  if (!format) return true;
  const auto picture = DecodePicture(*format, bytes.data(), bytes.size(), &error);
  if (!picture) return false;
  bytes = EncodeImageMember(*picture);
  member = member.substr(0, member.rfind('.')) + ".img";
  return true;
}

}  // namespace zub
