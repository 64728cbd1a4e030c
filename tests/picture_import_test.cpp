// Picture files of a game folder as a hostile game ships them: each is
// decoded only as the format its name says, and its size is checked against
// what an image holds and what its bytes can carry before anything is
// decoded.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub::testing {
namespace {

void Put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes, bool bigEndian = false) {
  if (out.size() < at + bytes) out.resize(at + bytes, 0);
  for (int i = 0; i < bytes; ++i) out[at + (bigEndian ? bytes - 1 - i : i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A true-colour TGA header announcing w x h pixels, cut to `size` bytes: the
// decoder reads the missing bytes (the rest of the header and every pixel)
// as zero.
std::vector<uint8_t> TgaHeader(uint16_t w, uint16_t h, size_t size) {
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2;  // uncompressed true colour
  Put(tga, 12, w, 2);
  Put(tga, 14, h, 2);
  tga[16] = 24;
  tga.resize(size);
  return tga;
}

// A PNG signature and header chunk (CRC not checked before decoding), then
// a few bytes standing in for the compressed rows.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Put(png, 16, w, 4, true);
  Put(png, 20, h, 4, true);
  png.insert(png.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});  // 8-bit RGB, CRC
  png.insert(png.end(), {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0, 0});
  return png;
}

// A PNG whose second chunk is a critical one of a name no decoder knows.
std::vector<uint8_t> PngWithUnknownChunk(const char (&type)[5]) {
  std::vector<uint8_t> png = PngHeader(4, 4);
  std::memcpy(png.data() + 37, type, 4);  // the chunk after the header's
  return png;
}

// A PNG whose data chunk announces `length` bytes and holds 2 (and its CRC).
std::vector<uint8_t> PngWithDataLength(uint32_t length) {
  std::vector<uint8_t> png = PngHeader(4, 4);
  Put(png, 33, length, 4, true);
  return png;
}

// The file and info headers of a 24-bit BMP of w x h pixels, and no pixels.
std::vector<uint8_t> BmpHeader(int32_t w, int32_t h) {
  std::vector<uint8_t> bmp = {'B', 'M'};
  Put(bmp, 10, 54, 4);  // pixel data offset
  Put(bmp, 14, 40, 4);  // info header size
  Put(bmp, 18, static_cast<uint32_t>(w), 4);
  Put(bmp, 22, static_cast<uint32_t>(h), 4);
  Put(bmp, 26, 1, 2);
  Put(bmp, 28, 24, 2);
  Put(bmp, 53, 0, 1);
  Put(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
  return bmp;
}

// A baseline JPEG that ends after its frame header.
std::vector<uint8_t> JpegHeader(uint16_t w, uint16_t h) {
  std::vector<uint8_t> jpg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8};
  Put(jpg, 7, h, 2, true);
  Put(jpg, 9, w, 2, true);
  jpg.insert(jpg.end(), {1, 1, 0x11, 0});
  return jpg;
}

// A JPEG whose Huffman table (the last one, AC 3) counts 16 codes of each
// length, 272 in all, before an 8 x 8 frame.
std::vector<uint8_t> JpegWithLongHuffmanTable() {
  std::vector<uint8_t> jpg = {0xFF, 0xD8, 0xFF, 0xC4, 0, 19, 0x13};
  jpg.insert(jpg.end(), 16, 17);
  const std::vector<uint8_t> frame = JpegHeader(8, 8);
  jpg.insert(jpg.end(), frame.begin() + 2, frame.end());
  return jpg;
}

// JPEG segments after the start-of-image marker of `jpg`.
std::vector<uint8_t> WithSegments(std::vector<uint8_t> jpg, const std::vector<uint8_t>& segments) {
  jpg.insert(jpg.begin() + 2, segments.begin(), segments.end());
  return jpg;
}

// An application segment holding bytes that read as a table segment of 512
// codes: data of the file that the decoder skips as a whole.
const std::vector<uint8_t> kAppLikeTable = {0xFF, 0xE1, 0, 23, 0xFF, 0xC4, 0, 19, 0x10, 32, 32, 32, 32, 32, 32, 32,
                                            32,   32,   32, 32, 32,   32,   32, 32, 32};

// After a scan header, a chain of table segments of 256 codes each, whose
// codes hide twelve more would-be segments apiece; each of those has one
// table that leads back onto the chain, so every one of them walks the rest
// of it: work that grows with the square of the file.
std::vector<uint8_t> JpegOfOverlappingTables() {
  std::vector<uint8_t> jpg = JpegHeader(8, 8);
  jpg.insert(jpg.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0});
  for (int period = 0; period < 400; ++period) {
    jpg.push_back(0x00);             // a table of class 0, id 0
    jpg.insert(jpg.end(), 16, 16);   // 256 codes
    for (int j = 0; j < 12; ++j) {   // among them, twelve segments
      jpg.insert(jpg.end(), {0xFF, 0xC4, 0xFF, 0xFF, 0x00});
      jpg.push_back(static_cast<uint8_t>(235 - 21 * j));  // codes up to the chain's next table
      jpg.insert(jpg.end(), 15, 0);
    }
    jpg.insert(jpg.end(), 4, 0);
  }
  return jpg;
}

enum class Kind { kPng, kBmp, kJpg };

// A real picture file of w x h pixels written by stb's encoder: x * 8 red,
// y * 8 green, blue 0x80; or black all over with `flat`.
std::vector<uint8_t> Encoded(Kind kind, int w, int h, bool flat = false) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgb.insert(rgb.end(), {static_cast<uint8_t>(flat ? 0 : x * 8), static_cast<uint8_t>(flat ? 0 : y * 8),
                             static_cast<uint8_t>(flat ? 0 : 0x80)});
  std::vector<uint8_t> out;
  stbi_write_func* sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  switch (kind) {
    case Kind::kPng: stbi_write_png_to_func(sink, &out, w, h, 3, rgb.data(), w * 3); break;
    case Kind::kBmp: stbi_write_bmp_to_func(sink, &out, w, h, 3, rgb.data()); break;
    case Kind::kJpg: stbi_write_jpg_to_func(sink, &out, w, h, 3, rgb.data(), 90); break;
  }
  return out;
}

// A bottom-up BMP of 24-bit pixels stored top row first, as a negative
// height says.
std::vector<uint8_t> TopDown(std::vector<uint8_t> bmp, int w, int h) {
  const size_t stride = (w * 3 + 3) / 4 * 4, pixels = ReadLe32(bmp.data() + 10);
  std::vector<uint8_t> rows(bmp.begin() + pixels, bmp.begin() + pixels + stride * h);
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.begin() + (h - 1 - y) * stride, stride, bmp.begin() + pixels + y * stride);
  Put(bmp, 22, static_cast<uint32_t>(-h), 4);
  return bmp;
}

TEST(PictureImport, RefusesBytesOfAnotherFormatAndSizesTheyCannotCarry) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"pic.png", TgaHeader(4112, 4112, 17), "not a PNG picture"},
      {"big.png", TgaHeader(8192, 8192, 18), "not a PNG picture"},
      {"photo.JPG", Encoded(Kind::kPng, 4, 4), "not a JPEG picture"},
      {"photo.jpeg", Encoded(Kind::kBmp, 4, 4), "not a JPEG picture"},
      {"icon.bmp", Encoded(Kind::kJpg, 4, 4), "not a BMP picture"},
      {"wide.png", PngHeader(8193, 8192), "8193 x 8192 pixels are more than an image can hold"},
      {"bomb.png", PngHeader(8192, 8192), "8192 x 8192 pixels cannot be carried in 47 bytes"},
      {"bomb.bmp", BmpHeader(4096, -4096), "4096 x 4096 pixels cannot be carried in 54 bytes"},
      {"bomb.jpg", JpegHeader(8192, 8192), "8192 x 8192 pixels cannot be carried in 15 bytes"},
      // The decoder names the chunk in its reason, bytes of the file: they
      // are shown as printable characters only, and a name that begins with
      // a NUL byte would leave the reason empty.
      {"chunk.png", PngWithUnknownChunk("\x1b[2J"), "?[2J PNG chunk not known"},
      {"nul.png", PngWithUnknownChunk("\0\0\0\0"), "cannot decode"},
      {"huffman.jpg", JpegWithLongHuffmanTable(), "a Huffman table of more than 256 codes"},
      {"tables.jpg", JpegOfOverlappingTables(), "more Huffman tables than the file can hold"},
      {"chunk-bomb.png", PngWithDataLength(0x7FFFFFF0), "a PNG chunk runs past the end of the file"},
      {"cut.png", PngWithDataLength(3), "a PNG chunk runs past the end of the file"},
  };
  for (const auto& c : cases) {
    std::string member = c.name, error;
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_FALSE(ConvertPictureMember(member, bytes, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(member, c.name) << "a refused picture keeps its name";
  }
}

TEST(PictureImport, RealPicturesOfEveryFormatConvert) {
  // Odd widths pad BMP rows; a picture of one colour is the most a
  // compressed format packs into few bytes.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int w, h;
    bool exact;  // lossless: the colours come back in their top bits
  } cases[] = {{"a.png", Encoded(Kind::kPng, 5, 3), 5, 3, true},
               {"b.bmp", Encoded(Kind::kBmp, 5, 3), 5, 3, true},
               {"c.BMP", Encoded(Kind::kBmp, 8, 2), 8, 2, true},
               {"top-down.bmp", TopDown(Encoded(Kind::kBmp, 5, 3), 5, 3), 5, 3, true},
               {"d.jpg", Encoded(Kind::kJpg, 17, 9), 17, 9, false},
               {"e.jpeg", Encoded(Kind::kJpg, 1, 1), 1, 1, false},
               {"app.jpg", WithSegments(Encoded(Kind::kJpg, 17, 9), kAppLikeTable), 17, 9, false},
               {"flat.png", Encoded(Kind::kPng, 2048, 2048, true), 2048, 2048, false},
               {"flat.jpg", Encoded(Kind::kJpg, 2048, 2048, true), 2048, 2048, false}};
  for (const auto& c : cases) {
    std::string member = c.name, error;
    std::vector<uint8_t> bytes = c.bytes;
    ASSERT_TRUE(ConvertPictureMember(member, bytes, error)) << c.name << ": " << error;
    EXPECT_EQ(member.substr(member.size() - 4), ".img") << c.name;
    const auto image = ParseImageMember(bytes.data(), bytes.size());
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->Width(), c.w) << c.name;
    EXPECT_EQ(image->Height(), c.h) << c.name;
    if (c.exact) {
      EXPECT_EQ(image->Row(0)[1], PackColor(8, 0, 0x80)) << c.name;
      EXPECT_EQ(image->Row(c.h - 1)[c.w - 1], PackColor((c.w - 1) * 8, (c.h - 1) * 8, 0x80)) << c.name;
    }
  }
}

TEST(PictureImport, AFolderOfPictureBombsIsRefusedNamingEachPicture) {
  TempDir game, out;
  game.Write("main.zub", std::string("function onmainloop() end"));
  game.Write("pic.png", TgaHeader(4112, 4112, 17));
  game.Write("big.png", TgaHeader(8192, 8192, 18));
  const std::vector<std::string> commands = {
      std::string(ZUB_HEADLESS_PATH) + " --frames 1 " + ShellQuote(game.Path()),
      std::string(ZUB_PACK_PATH) + " pack " + ShellQuote(game.Path()) + " -o " + ShellQuote(out.File("zub.dat"))};
  for (const std::string& command : commands) {
    const ProcessResult r = RunCommand(command);
    EXPECT_NE(r.code, 0) << command;
    for (const char* picture : {"pic.png: not a PNG picture", "big.png: not a PNG picture"})
      EXPECT_NE(r.Output().find(picture), std::string::npos) << command << "\n" << r.Output();
  }
  EXPECT_FALSE(out.Exists("zub.dat"));
}

}  // namespace
}  // namespace zub::testing
