// Bitmap fonts: glyphs located from the marker row, direct and coloured
// drawing checked pixel by pixel against the fixture images, measuring, the
// messages, and fonts outliving the image they were cut from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "tiles/bitmap_font.h"

namespace zub::testing {
namespace {

constexpr Color565 kKey = 0xF81F;  // the fixture's transparent colour
constexpr Color565 kMarker = 0x0001;
constexpr Color565 kBackground = 0x1234;

// Glyph pixels below the marker rows: varied colours with a few holes in the
// key colour.
Color565 Body(int x, int y) {
  if ((x + y) % 4 == 0) return kKey;
  return static_cast<Color565>(0x0841 * ((x * 7 + y * 3) % 13 + 1));
}

// An image whose row 0 follows `markers` ('.' separator, anything else a
// marker pixel), row 1 is separator and the rows below hold Body pixels.
std::shared_ptr<Surface> FontImage(const std::string& markers, int height) {
  const int width = static_cast<int>(markers.size());
  std::shared_ptr<Surface> image(Surface::Create(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image->Row(y)[x] = y == 0 ? (markers[x] == '.' ? kKey : kMarker) : y == 1 ? kKey : Body(x, y);
  image->SetColorKey(kKey);  // what the image table gives every image
  return image;
}

class GfxFontTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    display->Clear(kBackground);
  }
  std::shared_ptr<Surface> PutImage(int slot, const std::string& markers, int height = 6) {
    auto image = FontImage(markers, height);
    Tables().images.Put(slot, image);
    return image;
  }
  Color565 Screen(int x, int y) const { return display->BackBuffer().Row(y)[x]; }

  // Expects the glyph columns [from, to) of `image` drawn direct at (x, y).
  void ExpectDirectGlyph(const Surface& image, int from, int to, int x, int y) {
    for (int j = 2; j < image.Height(); ++j)
      for (int i = from; i < to; ++i) {
        const Color565 p = image.Row(j)[i];
        EXPECT_EQ(Screen(x + i - from, y + j - 2), p == kKey ? kBackground : p)
            << "glyph column " << i << " row " << j;
      }
  }
  // Counts the screen pixels that are not the background.
  int Drawn() const {
    int count = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) count += Screen(x, y) != kBackground;
    return count;
  }
};

// Separator, three markers, two separators, two markers, separator: A takes
// columns 1..3, B columns 6..7.
const std::string kAB = ".MMM..MM.";

TEST_F(GfxFontTest, LocatesGlyphsAndMeasuresText) {
  PutImage(0, kAB);
  EXPECT_EQ(Number("loadgfxfont(0, 'AB', 2)"), 0);
  EXPECT_TRUE(Logged("SYS CACHED FONTDIRECT"));
  EXPECT_TRUE(Logged("SYS CREATED GFXFONT 0"));
  EXPECT_TRUE(Logged("HOST 3 INF||CREATED GFXFONT 0"));
  struct Case {
    std::string text;
    double width;
  } cases[] = {
      {"A", 3}, {"B", 2}, {"AB", 7}, {"AC", 5}, {"", 0}, {"\xff", 0}, {"A\xff" "A", 10},
  };
  for (const Case& c : cases) {
    lua_pushlstring(host->Lua(), c.text.data(), c.text.size());
    lua_setglobal(host->Lua(), "t");
    EXPECT_EQ(Number("gfxtextwidth(0, t)"), c.width) << c.text;
  }
}

TEST_F(GfxFontTest, MarkerRunsEdgeCases) {
  // A run reaching the right edge is no glyph.
  PutImage(0, ".MM.MM");
  EXPECT_EQ(Number("loadgfxfont(0, 'AB', 0)"), 0);
  EXPECT_EQ(Number("gfxtextwidth(0, 'A')"), 2);
  EXPECT_EQ(Number("gfxtextwidth(0, 'B')"), 0);
  // More runs than characters, more characters than runs.
  PutImage(1, ".M.MM.MMM.");
  EXPECT_EQ(Number("loadgfxfont(1, 1, 'X', 0)"), 1);
  EXPECT_EQ(Number("gfxtextwidth(1, 'X')"), 1);
  EXPECT_EQ(Number("loadgfxfont(2, 1, 'XYZW', 0)"), 2);
  EXPECT_EQ(Number("gfxtextwidth(2, 'W')"), 0);
  // A character 255 in the string takes a run without giving a glyph.
  Run("loadgfxfont(3, 1, '\\255Q', 0)");
  EXPECT_EQ(Number("gfxtextwidth(3, 'Q')"), 2);
  EXPECT_EQ(Number("gfxtextwidth(3, '\\255')"), 0);
  // Numbers are read as their text; a percent sign is an ordinary character.
  Run("loadgfxfont(4, 1, 12, 1)");
  EXPECT_EQ(Number("gfxtextwidth(4, 21)"), 4);  // 2 + 1 + 1
  Run("loadgfxfont(5, 1, '%sd', 1)");
  EXPECT_EQ(Number("gfxtextwidth(5, '%s%d')"), 1 + 2 + 1 + 3 + 3);
  // An image too low for glyph rows gives a font without glyphs.
  PutImage(2, ".MM.", 2);
  EXPECT_EQ(Number("loadgfxfont(6, 2, 'A', 0)"), 6);
  EXPECT_EQ(Number("gfxtextwidth(6, 'AA')"), 0);
}

TEST_F(GfxFontTest, SpacingIsTheLowByte) {
  PutImage(0, kAB);
  Run("loadgfxfont(0, 0, 'AB', -1)  loadgfxfont(1, 0, 'AB', 256)  loadgfxfont(2, 0, 'AB', 258.9)");
  EXPECT_EQ(Number("gfxtextwidth(0, 'AA')"), 3 + 255 + 3);
  EXPECT_EQ(Number("gfxtextwidth(1, 'AA')"), 6);
  EXPECT_EQ(Number("gfxtextwidth(2, 'AA')"), 3 + 2 + 3);
}

TEST_F(GfxFontTest, DirectDrawingBlitsTheGlyphColumns) {
  auto image = PutImage(0, kAB);
  Run("loadgfxfont(0, 'AB', 2)  r = {drawgfxtext(0, 10, 20, 'AB\\255A')}");
  EXPECT_EQ(Number("#r"), 0);  // no value
  ExpectDirectGlyph(*image, 1, 4, 10, 20);
  ExpectDirectGlyph(*image, 6, 8, 15, 20);
  // 255 adds only the spacing: A again at 10 + 3 + 2 + 2 + 2 + 0 + 2.
  ExpectDirectGlyph(*image, 1, 4, 21, 20);
  int expected = 0;
  for (int j = 2; j < 6; ++j) {
    for (int i = 1; i < 4; ++i) expected += 2 * (image->Row(j)[i] != kKey);
    for (int i = 6; i < 8; ++i) expected += image->Row(j)[i] != kKey;
  }
  EXPECT_EQ(Drawn(), expected);
  // Six arguments draw direct too.
  display->Clear(kBackground);
  Run("drawgfxtext(0, 0, 0, 'B', 255, 0)");
  ExpectDirectGlyph(*image, 6, 8, 0, 0);
}

TEST_F(GfxFontTest, RepeatedCharacterDirectTakesLastRunColouredTheFirst) {
  auto image = PutImage(0, ".M.MM.MMM.");
  Run("loadgfxfont(0, 'ABA', 0)  drawgfxtext(0, 0, 0, 'A')");
  EXPECT_EQ(Number("gfxtextwidth(0, 'A')"), 3);
  ExpectDirectGlyph(*image, 6, 9, 0, 0);
  display->Clear(kBackground);
  Run("drawgfxtext(0, 0, 0, 'AA', 255, 255, 255)");
  // The first run is one column wide, so the second A stands at x = 1.
  for (int j = 2; j < 6; ++j)
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(Screen(i, j - 2), image->Row(j)[1] == kKey ? kBackground : 0xFFFF) << i << "," << j;
  EXPECT_EQ(Screen(2, 0), kBackground);
  EXPECT_EQ(Screen(2, 1), kBackground);
}

TEST_F(GfxFontTest, ColouredDrawingPaintsEveryGlyphPixel) {
  auto image = PutImage(0, kAB);
  Run("loadgfxfont(0, 'AB', 1)  drawgfxtext(0, 30, 40, 'BA', 300, 0, 255)");
  const Color565 k = PackColor(44, 0, 255);
  for (int j = 2; j < 6; ++j) {
    for (int i = 6; i < 8; ++i)
      EXPECT_EQ(Screen(30 + i - 6, 40 + j - 2), image->Row(j)[i] == kKey ? kBackground : k);
    for (int i = 1; i < 4; ++i)
      EXPECT_EQ(Screen(33 + i - 1, 40 + j - 2), image->Row(j)[i] == kKey ? kBackground : k);
  }
  EXPECT_TRUE(Logged("SYS CACHED COLOR: " + std::to_string(k)));
}

TEST_F(GfxFontTest, ColourCacheIsBuiltOnceAndResetsTheClip) {
  PutImage(0, kAB);
  Run("loadgfxfont(0, 'AB', 0)");
  display->SetClipRect({100, 100, 110, 110});
  Run("drawgfxtext(0, 0, 0, 'A', 256, 0, 0)");
  // The cache is built before the first glyph is drawn: the text shows
  // outside the clip that the script had set.
  EXPECT_EQ(display->GetClipRect().right, 240);
  EXPECT_EQ(display->GetClipRect().bottom, 320);
  EXPECT_EQ(display->GetClipRect().left, 0);
  EXPECT_NE(Drawn(), 0);
  Run("drawgfxtext(0, 50, 0, 'AB', 0, 0, 0)  drawgfxtext(0, 50, 20, 'B', 0, 0, 0)");
  int built = 0;
  for (const std::string& line : log) built += line.rfind("SYS CACHED COLOR:", 0) == 0;
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(Logged("SYS CACHED COLOR: 0"));
  // A second colour builds its own cache; a text of 255s builds none.
  Run("drawgfxtext(0, 0, 60, '\\255', 0, 255, 0)  drawgfxtext(0, 0, 60, 'A', 0, 0, 255)");
  EXPECT_FALSE(Logged("SYS CACHED COLOR: " + std::to_string(PackColor(0, 255, 0))));
  EXPECT_TRUE(Logged("SYS CACHED COLOR: " + std::to_string(PackColor(0, 0, 255))));
}

TEST_F(GfxFontTest, CacheIsBuiltExactlyAndDrawnThroughBlending) {
  auto image = PutImage(0, kAB);
  Tables().render.blending = 128;
  display->SetBlending(128);
  Run("loadgfxfont(0, 'AB', 0)  drawgfxtext(0, 0, 0, 'B', 255, 255, 255)");
  EXPECT_EQ(display->GetBlending(), 128);
  const Color565 mixed = Rasterizer::Blend(kBackground, 0xFFFF, 128);
  ASSERT_NE(mixed, 0xFFFF);
  for (int j = 2; j < 6; ++j)
    for (int i = 6; i < 8; ++i)
      EXPECT_EQ(Screen(i - 6, j - 2), image->Row(j)[i] == kKey ? kBackground : mixed);
}

TEST_F(GfxFontTest, Messages) {
  PutImage(0, kAB);
  ClearLog();
  Run("r1 = loadgfxfont(2000, 'AB', 0)  r2 = loadgfxfont(7, 'AB', 0)");
  EXPECT_EQ(Eval("r1"), "false");
  EXPECT_EQ(Eval("r2"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR||LoadGfxFont surface 2000 not exists!"));
  EXPECT_TRUE(Logged("HOST 0 ERR||LoadGfxFont surface 7 not exists!"));
  EXPECT_EQ(Tables().fonts.Length(), 0);
  for (const std::string& line : log) EXPECT_NE(line.rfind("SYS ", 0), 0u) << line;

  // The image test comes before the slot test.
  ClearLog();
  EXPECT_EQ(Eval("loadgfxfont(20, 2000, 'A', 0)"), "false");
  EXPECT_EQ(log, std::vector<std::string>{"HOST 0 ERR||LoadGfxFont surface 2000 not exists!"});

  ClearLog();
  EXPECT_EQ(Eval("loadgfxfont(15, 0, 'A', 0)"), "false");
  EXPECT_EQ(Eval("loadgfxfont(-1, 0, 'A', 0)"), "false");
  EXPECT_TRUE(Logged("SYS LOADGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"));
  EXPECT_TRUE(Logged("HOST 0 ERR|LOADGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"));
  EXPECT_TRUE(Logged("SYS LOADGFXFONT: OUTBOUND FONT INDEX -1 - MAX: 15"));

  ClearLog();
  EXPECT_EQ(Number("loadgfxfont(3, 0, 'A', 0)"), 3);
  EXPECT_TRUE(Logged("SYS REALLOCATE GFXFONT FROM 0 TO 4"));
  EXPECT_TRUE(Logged("HOST 3 INF||REALLOCATE GFXFONT FROM 0 TO 4"));
  ClearLog();
  EXPECT_EQ(Number("loadgfxfont(1, 0, 'A', 0)"), 1);
  EXPECT_EQ(Number("loadgfxfont(0, 'A', 0)"), 0);
  EXPECT_EQ(Number("loadgfxfont(0, 'A', 0)"), 2);
  for (const std::string& line : log) EXPECT_EQ(line.find("REALLOCATE"), std::string::npos);
  Run("for i = 4, 14 do loadgfxfont(0, 'A', 0) end");
  ClearLog();
  EXPECT_EQ(Eval("loadgfxfont(0, 'A', 0)"), "false");
  EXPECT_TRUE(Logged("SYS LOADGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"));

  ClearLog();
  EXPECT_EQ(Eval("destroygfxfont(15)"), "false");
  EXPECT_TRUE(Logged("SYS DESTROYGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"));
  EXPECT_TRUE(Logged("HOST 0 ERR||DESTROYGFXFONT: OUTBOUND FONT INDEX 15 - MAX: 15"));
  EXPECT_EQ(Eval("destroygfxfont(4)"), "true");
  EXPECT_EQ(Eval("destroygfxfont(4)"), "true");  // free slot
  EXPECT_FALSE(Tables().fonts.InUse(4));

  ClearLog();
  EXPECT_EQ(Eval("drawgfxtext(4, 0, 0, 'A')"), "false");
  EXPECT_EQ(Eval("drawgfxtext(-3, 0, 0, 'A', 1, 2, 3)"), "false");
  EXPECT_EQ(Eval("gfxtextwidth(4, 'A')"), "false");
  EXPECT_EQ(Eval("gfxtextwidth(15, 'A')"), "false");
  EXPECT_TRUE(Logged("SYS TRYING TO DRAW A GFXFONT NOT LOADED! 4"));
  EXPECT_TRUE(Logged("HOST 0 ERR||TRYING TO DRAW A GFXFONT NOT LOADED! -3"));
  EXPECT_TRUE(Logged("SYS TRYING TO GETWIDTH FROM A GFXFONT NOT LOADED! 4"));
  EXPECT_TRUE(Logged("HOST 0 ERR||TRYING TO GETWIDTH FROM A GFXFONT NOT LOADED! 15"));
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(GfxFontTest, ReloadingAFontSlotReplacesTheFont) {
  PutImage(0, kAB);
  PutImage(1, ".M.");
  Run("loadgfxfont(0, 0, 'AB', 0)  loadgfxfont(0, 1, 'A', 0)");
  EXPECT_EQ(Number("gfxtextwidth(0, 'A')"), 1);
  EXPECT_EQ(Number("gfxtextwidth(0, 'B')"), 0);
}

TEST_F(GfxFontTest, DrawingOutsideAFrameFailsWithoutDrawing) {
  PutImage(0, kAB);
  Run("loadgfxfont(0, 'AB', 0)");
  RunOutsideFrame("r1 = drawgfxtext(0, 0, 0, 'AB')  r2 = drawgfxtext(0, 0, 0, 'AB', 1, 2, 3)"
                  "  w = gfxtextwidth(0, 'AB')");
  EXPECT_EQ(Eval("r1"), "false");
  EXPECT_EQ(Eval("r2"), "false");
  EXPECT_EQ(Number("w"), 5);
  EXPECT_TRUE(Logged("SYS DRAWGFXTEXT: SCREEN IS NOT SET!"));
  EXPECT_TRUE(Logged("HOST 0 ERR||DRAWGFXTEXT: SCREEN IS NOT SET!"));
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(GfxFontTest, FontOutlivesItsImageSlot) {
  auto image = PutImage(0, kAB);
  const std::vector<Color565> original(image->Pixels(),
                                       image->Pixels() + image->Stride() * image->Height());
  Run("loadgfxfont(0, 'AB', 0)  loadgfxfont(0, 'AB', 0)  drawgfxtext(1, 0, 0, 'A', 9, 9, 9)");
  // Destroy the slot, then reload it with another picture: the fonts go on
  // drawing the image they were cut from.
  Tables().images.Release(0);
  image.reset();
  PutImage(0, ".MMMMMMMMMM.");
  Tables().images.Release(0);
  auto copy = FontImage(kAB, 6);
  ASSERT_TRUE(std::equal(original.begin(), original.end(), copy->Pixels()));
  Run("drawgfxtext(0, 0, 0, 'A')  drawgfxtext(1, 0, 10, 'AB', 9, 9, 9)"
      "  drawgfxtext(0, 0, 20, 'B', 1, 1, 1)");
  ExpectDirectGlyph(*copy, 1, 4, 0, 0);
  EXPECT_EQ(Number("gfxtextwidth(1, 'AB')"), 5);
  EXPECT_EQ(Screen(0, 10), PackColor(9, 9, 9));
  EXPECT_TRUE(Logged("SYS CACHED COLOR: " + std::to_string(PackColor(1, 1, 1))));
  EXPECT_EQ(Eval("loadgfxfont(2, 0, 'AB', 0)"), "false");  // the slot itself is empty
  // Teardown releases the fonts after the image table entry is long gone.
}

TEST(GfxFontClass, RunsBeyondSixteenBitColumnsAreNoGlyphs) {
  // A run wider than 16-bit edges can hold would wrap to a wrong glyph.
  const int width = 65541;
  std::shared_ptr<Surface> image(Surface::Create(width, 3));
  for (int x = 0; x < width; ++x) image->Row(0)[x] = x == 0 || x == width - 1 ? kKey : kMarker;
  auto font = GfxFont::Create(image, "A", kKey, 0);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->GlyphWidth('A'), 0);
  EXPECT_FALSE(font->HasGlyph('A'));
}

}  // namespace
}  // namespace zub::testing
