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
// Every allocation zeroed: the JPEG decoder leaves the Huffman tables that a
// file does not define as it found them, and a scan may use one.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) std::realloc(p, size)
#define STBI_FREE(p) std::free(p)
#include <cstdlib>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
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

// JPEG's Huffman tables. The decoder's table builder writes one entry per
// code into arrays of 256 without a check, so a table of more codes
// overflows them. Before the first scan the decoder walks the segments one
// after the other; after it, where the scan's data ends depends on decoding
// it, and any 0xFF 0xC4 pair may then be taken for a table segment.
class JpegTables {
 public:
  JpegTables(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Why the file is refused, or null.
  const char* Fault() {
    const size_t scan = WalkHeader();
    for (size_t p = scan; !fault_ && p + 1 < size_; ++p)
      if (data_[p] == 0xFF && data_[p + 1] == 0xC4) CheckSegment(p + 2);
    return fault_;
  }

 private:
  // Bytes past the end read as zero, as the decoder reads them.
  int At(size_t i) const { return i < size_ ? data_[i] : 0; }

  // The segments up to the first scan, checking each table segment; where
  // the first scan begins (or where the walk lost the segments' thread).
  size_t WalkHeader() {
    size_t p = 2;  // after the start-of-image marker
    while (!fault_ && p + 1 < size_ && data_[p] == 0xFF) {
      while (p + 1 < size_ && data_[p + 1] == 0xFF) ++p;  // fill bytes
      const int marker = At(p + 1);
      if (marker == 0xDA || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) return p;
      if (marker == 0xC4) CheckSegment(p + 2);
      p += 2 + (At(p + 2) << 8 | At(p + 3));
    }
    return std::min(p, size_);
  }

  // The tables of a segment whose length field is at `p`, read as the
  // decoder reads them. The work is bounded: a file made of overlapping
  // would-be segments could otherwise take time quadratic in its size.
  void CheckSegment(size_t p) {
    int left = (At(p) << 8 | At(p + 1)) - 2;
    p += 2;
    while (left > 0 && p < size_) {
      const int tableClass = At(p) >> 4, id = At(p) & 15;
      if (tableClass > 1 || id > 3) return;  // the decoder stops at this too
      int codes = 0;
      for (int i = 1; i <= 16; ++i) codes += At(p + i);
      if (codes > 256) {
        fault_ = "a Huffman table of more than 256 codes";
        return;
      }
      work_ += 17;
      if (work_ > 4 * size_ + 65536) {
        fault_ = "more Huffman tables than the file can hold";
        return;
      }
      p += 17 + codes;
      left -= 17 + codes;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t work_ = 0;
  const char* fault_ = nullptr;
};

// Whether every chunk of a PNG, up to its end chunk, lies within the file.
// The decoder allocates room for a data chunk's announced length before it
// reads the chunk, so a few bytes could otherwise announce gigabytes.
bool PngChunksFit(const uint8_t* data, size_t size) {
  for (size_t p = 8; p + 8 <= size;) {
    const size_t length = ReadBe32(data + p);
    if (length > size - p - 8 || size - p - 8 - length < 4) return false;  // data and CRC
    if (std::memcmp(data + p + 4, "IEND", 4) == 0) return true;
    p += 12 + length;
  }
  return true;  // cut short: the decoder stops where the bytes end
}

// A fault of the file's structure that the decoder would meet only after
// allocating or writing what it announces, or null.
const char* StructureFault(PictureFormat format, const uint8_t* data, size_t size) {
  if (format == PictureFormat::kPng && !PngChunksFit(data, size)) return "a PNG chunk runs past the end of the file";
  if (format == PictureFormat::kJpeg) return JpegTables(data, size).Fault();
  return nullptr;
}

// The decoder's reason for its last failure, fit to be printed: it can
// hold bytes of the file (an unknown chunk's name), which could be empty or
// control characters.
std::string DecoderReason() {
  std::string reason = stbi_failure_reason() ? stbi_failure_reason() : "";
  for (char& c : reason)
    if (c < 0x20 || c > 0x7E) c = '?';
  return reason.empty() ? "cannot decode" : reason;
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
  if (const char* fault = StructureFault(format, data, size)) return fail(fault);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return fail(DecoderReason());
  if (format == PictureFormat::kBmp && h < 0 && h != INT_MIN) h = -h;  // rows stored top row first
  const std::string pixels = std::to_string(w) + " x " + std::to_string(h) + " pixels";
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > Surface::kMaxPixels)
    return fail(pixels + " are more than an image can hold (" + std::to_string(Surface::kMaxPixels) + ")");
  if (!BytesCanCarry(format, data, size, w, h))
    return fail(pixels + " cannot be carried in " + std::to_string(size) + " bytes");
  stbi_uc* rgb = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 3);
  if (!rgb) return fail(DecoderReason());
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
