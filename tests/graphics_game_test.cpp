// A fixture game that draws every primitive and image form, packed with
// zubpack from a PNG and played by zub-headless; its screenshot is compared
// with pixels worked out here by hand.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

#include "graphics/color.h"
#include "graphics/image_import.h"
#include "graphics/image_member.h"
#include "platform/files.h"
#include "support/game_runner.h"

namespace zub::testing {
namespace {

// The sprite's colours: 8-bit values that survive the 565 packing.
Rgb888 SpriteRgb(int x, int y) {
  if (x == 0 && y == 0) return {0, 0, 0};  // the transparent colour (black)
  // Red is a multiple of 8 and green of 4, so the low bits dropped by 5-6-5 packing are already
  // zero. The corner x = 3, y = 3 gives 200, 196, 128.
  return {static_cast<uint8_t>(64 * x + 8), static_cast<uint8_t>(64 * y + 4), 0x80};
}
Color565 Sprite(int x, int y) {
  const Rgb888 c = SpriteRgb(x, y);
  return PackColor(c.r, c.g, c.b);
}

// Encodes a w by h picture row by row from a function of x and y, with 3 bytes a pixel and so w *
// 3 bytes a row.
std::vector<uint8_t> Png(int w, int h, Rgb888 (*pixel)(int, int)) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb888 c = pixel(x, y);
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  std::vector<uint8_t> out;
  // stb takes a plain C callback, so the lambda captures nothing and reaches the output vector
  // through the context pointer. It appends, so the data may come in more than one piece.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 3, rgb.data(), w * 3);
  return out;
}

// Returns 0 when the command succeeds; its output is discarded, so a failed step shows only as a
// status.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Each form has an area of its own on the screen, so a wrong pixel points to one call. A form that
// is moved or added must not overlap another, and the expected picture has to change with it.
constexpr const char* kMain = R"(
function onmainloop()
  clear(0, 0, 0)
  fillrect(0, 0, 10, 10, 255, 0, 0)
  rect(20, 0, 30, 10, 0, 255, 0)
  line(40, 0, 49, 9, 0, 0, 255)
  point(60, 5, 255, 255, 255)
  circle(80, 5, 2, 255, 255, 0)
  fillcircle(100, 10, 2, 0, 255, 255)
  fillpoly(255, 0, 255, 110, 0, 120, 0, 120, 10, 110, 10)
  poly(255, 255, 255, 130, 0, 134, 0, 134, 4)
  local s = loadimage("sprite.png")
  drawimage(s, 0, 20)
  drawimage(s, 10, 20, 2, 0, 4, 4)
  drawstretchimage(s, 0, 0, 4, 4, 20, 20, 28, 28)
  drawrotateimage(s, 42, 22, 90)
  local c = createimage(4, 4)
  imagecolor(c, 1, 1, 255, 255, 255)
  drawimage(c, 50, 20)
  drawrotatestretchimage(s, createimage(8, 8), 64, 24, 0, 0, 0, 4, 4)
  print(0, 40, "hi", 255, 255, 255)
  blending(128)
  fillrect(0, 60, 10, 70, 255, 255, 255)
  blending(255)
  quit()
end
)";

TEST(GraphicsGame, ScreenshotShowsEveryForm) {
  TempDir source, game;
  source.Write("main.zub", std::string(kMain));
  source.Write("sprite.png", Png(4, 4, SpriteRgb));
  ASSERT_EQ(Shell(std::string(ZUB_PACK_PATH) + " pack " + source.Path() + " -o " + game.File("zub.dat")), 0);
  const std::string shot = game.File("shot.png");
  ASSERT_EQ(Shell(std::string(ZUB_HEADLESS_PATH) + " --frames 5 --screenshot " + shot + " " + game.Path()), 0);
  int w = 0, h = 0;
  const std::vector<Color565> got = ReadPng(shot, w, h);
  // The size is asserted before anything else because the comparison indexes both pictures as y *
  // 240 + x.
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);

  // Starts all black, as clear(0, 0, 0) leaves the screen, so a stray pixel outside the forms
  // counts as wrong too.
  std::vector<Color565> want(240 * 320, 0);
  auto set = [&](int x, int y, Color565 c) { want[y * 240 + x] = c; };
  // A filled rectangle leaves out its right and bottom edges: 0 to 10 covers pixels 0 to 9.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) set(x, y, 0xF800);
  // The outline does reach column 30 and row 10, but k stops at 9, so the corner (30, 10) is
  // expected to stay black. The line includes both of its ends, 40 to 49.
  for (int k = 0; k < 10; ++k) {
    set(20 + k, 0, 0x07E0), set(20 + k, 10, 0x07E0), set(20, k, 0x07E0), set(30, k, 0x07E0);
    set(40 + k, k, 0x001F);
  }
  set(60, 5, 0xFFFF);
  // An outline of radius 2 has 12 pixels around (80, 5); the diagonal corners, such as 2 right and
  // 2 down, are not among them.
  for (auto [dx, dy] : {std::pair{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1},
                        {0, 2}, {0, -2}, {2, 0}, {-2, 0}})
    set(80 + dx, 5 + dy, 0xFFE0);
  // The filled circle is not symmetrical: its rows 8 to 11 hold 2, 3, 4 and 3 pixels, and row 12
  // holds none.
  for (auto [x, y] : {std::pair{99, 8}, {100, 8}, {98, 9}, {99, 9}, {100, 9}, {98, 11}, {99, 11}, {100, 11},
                      {98, 10}, {99, 10}, {100, 10}, {101, 10}})
    set(x, y, 0x07FF);
  // The filled polygon follows the filled rectangle's rule, so column 120 and row 10 stay empty.
  for (int y = 0; y < 10; ++y)
    for (int x = 110; x < 120; ++x) set(x, y, 0xF81F);
  for (int k = 0; k < 4; ++k) set(130 + k, 0, 0xFFFF), set(134, k, 0xFFFF);
  // The side from the last point back to the first: the script gives three corners and poly closes
  // the shape itself. This diagonal also supplies the corner (134, 4).
  for (int k = 0; k < 5; ++k) set(130 + k, k, 0xFFFF);
  // One pass over the 4 by 4 sprite places it three times. In the turned copy the source's top
  // right pixel, x = 3 and y = 0, lands at (40, 20).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      if (x == 0 && y == 0) continue;             // the key pixel
      set(x, 20 + y, Sprite(x, y));               // plain
      // Source column 2 lands at 8 + 2 = 10, the x the script asked for.
      if (x >= 2) set(8 + x, 20 + y, Sprite(x, y));  // source rectangle 2..4
      // turned a quarter counter-clockwise around (42, 22): the right edge on top
      set(40 + y, 23 - x, Sprite(x, y));
    }
  // At double size each source pixel fills a 2 by 2 block, so x = 5, y = 2 shows source pixel (2,
  // 1), and the transparent pixel leaves the first block black. The second copy is centred on (64,
  // 24) and so starts at (60, 20).
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x >= 2 || y >= 2) set(20 + x, 20 + y, Sprite(x / 2, y / 2)), set(60 + x, 20 + y, Sprite(x / 2, y / 2));
  set(51, 21, 0xFFFF);
  // One byte for each of the 7 rows of a letter, tested from the top bit down, so 0x80 is the
  // leftmost column.
  const uint8_t H[7] = {0x00, 0x90, 0x90, 0xF0, 0x90, 0x90, 0x00}, I[7] = {0, 0x80, 0x80, 0x80, 0x80, 0x80, 0};
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 4; ++col) {
      if (H[row] & (0x80 >> col)) set(col, 40 + row, 0xFFFF);
      // The second letter starts at column 5: four columns for the first and one between them.
      if (I[row] & (0x80 >> col)) set(5 + col, 40 + row, 0xFFFF);
    }
  // White's channels 31, 63 and 31 are halved and rounded down to 15, 31 and 15, which pack to
  // 0x7BEF.
  for (int y = 60; y < 70; ++y)
    for (int x = 0; x < 10; ++x) set(x, y, 0x7BEF);  // half of white over black

  // Every wrong pixel is counted, but only the first nine are printed, which keeps a badly broken
  // picture from flooding the log.
  int wrong = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x)
      if (got[y * 240 + x] != want[y * 240 + x] && ++wrong < 10)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << got[y * 240 + x] << ", expected "
                      << want[y * 240 + x];
  EXPECT_EQ(wrong, 0);
}

TEST(GraphicsPack, PicturesBecomeImageMembersAndBack) {
  // Pure magenta stays 0xF81F; other colours keep their top bits.
  const std::vector<uint8_t> png = Png(3, 1, [](int x, int) -> Rgb888 {
    // The second colour lies below what packing keeps, red and blue under 8 and green under 4, so
    // it must come out as 0.
    return x == 0 ? Rgb888{255, 0, 255} : x == 1 ? Rgb888{7, 3, 7} : Rgb888{0x12, 0x34, 0x56};
  });
  auto picture = DecodePicture(PictureFormat::kPng, png.data(), png.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Row(0)[0], 0xF81F);
  EXPECT_EQ(picture->Row(0)[1], 0x0000);
  EXPECT_EQ(picture->Row(0)[2], PackColor(0x12, 0x34, 0x56));
  // Bytes that are no PNG must give no picture and a message.
  const uint8_t junk[] = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(DecodePicture(PictureFormat::kPng, junk, sizeof junk, &error));
  EXPECT_FALSE(error.empty());

  TempDir source, out;
  source.Write("Hero.PNG", png);
  source.Write("notes.txt", std::string("x"));
  // There is no main script among these files, which is why packing is asked for with --no-main.
  ASSERT_EQ(Shell(std::string(ZUB_PACK_PATH) + " pack " + source.Path() + " -o " + out.File("zub.dat") + " --no-main"),
            0);
  ASSERT_EQ(Shell(std::string(ZUB_PACK_PATH) + " extract " + out.File("zub.dat") + " -o " + out.File("raw")), 0);
  // Hero.PNG is stored as hero.img: the name in small letters and the ending changed with the
  // format.
  const auto member = ReadWholeFile(out.File("raw/hero.img"));
  ASSERT_TRUE(member);
  // A header of 16 bytes and one row: 3 pixels of 2 bytes make 6, filled up to 8.
  ASSERT_EQ(member->size(), 16u + 8u);  // width 3: rows of 8 bytes
  auto image = ParseImageMember(member->data(), member->size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Row(0)[0], 0xF81F);
  // With --png the image member is written as a picture in place of the raw member, while the text
  // file comes out under its own name.
  ASSERT_EQ(Shell(std::string(ZUB_PACK_PATH) + " extract " + out.File("zub.dat") + " -o " + out.File("png") +
                " --png"),
            0);
  EXPECT_TRUE(out.Exists("png/notes.txt"));
  EXPECT_FALSE(out.Exists("png/hero.img"));
  int w = 0, h = 0;
  const auto back = ReadPng(out.File("png/hero.png"), w, h);
  // Three pixels in all, so the padding of the stored row did not become part of the picture.
  ASSERT_EQ(back.size(), 3u);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(back[x], picture->Row(0)[x]);

  // Two files for one member are refused.
  source.Write("hero.img", std::string(16, '\0'));
  EXPECT_NE(Shell(std::string(ZUB_PACK_PATH) + " pack " + source.Path() + " -o " + out.File("two.dat") + " --no-main"),
            0);
}

}  // namespace
}  // namespace zub::testing
