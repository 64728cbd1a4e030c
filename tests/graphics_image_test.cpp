#include <gtest/gtest.h>

#include "graphics/image_member.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

// An image member of the given size whose pixel (x, y) is colour(x, y).
std::string MemberBytes(int w, int h, Color565 (*color)(int, int)) {
  auto s = Surface::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->Row(y)[x] = color(x, y);
  const auto bytes = EncodeImageMember(*s);
  return std::string(bytes.begin(), bytes.end());
}

// Adding 1 keeps the first pixel from being 0, which the tests read as an untouched screen pixel.
// Up to a width of 64 the values do not repeat: (1, 0) gives 2, and (3, 2) gives 1 + 128 + 3 =
// 132.
Color565 Gradient(int x, int y) { return static_cast<Color565>(1 + y * 64 + x); }

class GraphicsImages : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // a 32 x 16 strip: left block 0x1111 with a key pixel, right block gradient.
    dir.WriteArchive({Member("a.img", MemberBytes(4, 3, Gradient)),
                      Member("strip.img", MemberBytes(32, 16,
                                                      [](int x, int y) -> Color565 {
                                                        // The corner holds 0xF81F, the transparent colour,
                                                        // so a draw of the whole strip must leave that one
                                                        // place as it was.
                                                        if (x == 0 && y == 0) return 0xF81F;
                                                        return x < 16 ? 0x1111 : Gradient(x, y);
                                                      })),
                      Member("odd.img", MemberBytes(3, 2, Gradient))});
  }
  // Reads the back buffer itself and not the current render target, so it shows whether a draw
  // reached the screen.
  Color565 Screen(int x, int y) const { return display->BackBuffer().Row(y)[x]; }
  // Counts the pixels that are not black. A pixel drawn in colour 0 would be missed, which is why
  // the test images avoid that value.
  int ScreenChanged() const {
    int n = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) n += Screen(x, y) != 0;
    return n;
  }
};

TEST(ImageMemberFormat, NamesRowsAndAbsurdHeaders) {
  // A .png or .jpg ending is replaced by .img whatever its case, and an .img ending stays as
  // written. Another ending, or none, gets .img added, so a.bmp becomes a.bmp.img.
  struct Case {
    const char* name;
    const char* member;
  } names[] = {{"a.PNG", "a.img"}, {"a.jpg", "a.img"}, {"a.img", "a.img"}, {"a.IMG", "a.IMG"},
               {"a", "a.img"},     {"a.bmp", "a.bmp.img"}, {".png", ".img"}, {"png", "png.img"}};
  for (const Case& c : names) EXPECT_EQ(ImageMemberName(c.name), c.member) << c.name;

  // Width 3 and width 4 both have rows of 8 bytes.
  for (int w : {3, 4}) {
    auto s = Surface::Create(w, 2);
    s->Fill(0xABCD);
    const auto bytes = EncodeImageMember(*s);
    ASSERT_EQ(bytes.size(), 16u + 8u * 2u);
    auto back = ParseImageMember(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), w);
    // The last pixel of the second row would come out wrong if the reader took rows of width 3 to
    // be 6 bytes long, without the 2 bytes of padding.
    EXPECT_EQ(back->Row(1)[w - 1], 0xABCD);
    // The format carries no transparent colour: a parsed image starts with key -1, meaning none,
    // and gets its key when a script loads it.
    EXPECT_EQ(back->ColorKey(), -1);
  }
  // Builds a bare 16-byte header: width in the first four bytes and height in the next four,
  // lowest byte first, with the rest zero.
  auto header = [](uint32_t w, uint32_t h) {
    std::vector<uint8_t> b(16, 0);
    for (int i = 0; i < 4; ++i) {
      b[i] = static_cast<uint8_t>(w >> (8 * i));
      b[4 + i] = static_cast<uint8_t>(h >> (8 * i));
    }
    return b;
  };
  // These sizes must be refused before any memory is taken for them. Some turn negative when read
  // as signed numbers, and 70000 x 70000 is 4,900,000,000 pixels, more than 32 bits can count. A
  // width of zero is refused as well.
  for (auto [w, h] : {std::pair{0xFFFFFFFFu, 0xFFFFFFFFu}, {0x80000000u, 1u}, {8193u, 8192u}, {0u, 5u},
                      {70000u, 70000u}}) {
    const auto b = header(w, h);
    EXPECT_FALSE(ParseImageMember(b.data(), b.size())) << w << "x" << h;
  }
  // Fifteen bytes are one short of the header, so the size in it must not be used.
  EXPECT_FALSE(ParseImageMember(header(1, 1).data(), 15));
  // A short pixel block fills what it covers; a long one is cut.
  auto shortBlock = header(2, 2);
  // Five bytes arrive where a 2 x 2 image has eight. The first four fill row 0, and the fifth
  // becomes the low byte of the next pixel, giving 0x00BC. The last pixel stays 0.
  shortBlock.insert(shortBlock.end(), {0x34, 0x12, 0x78, 0x56, 0xBC});
  auto s = ParseImageMember(shortBlock.data(), shortBlock.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Row(0)[0], 0x1234);
  EXPECT_EQ(s->Row(0)[1], 0x5678);
  EXPECT_EQ(s->Row(1)[0], 0x00BC);
  EXPECT_EQ(s->Row(1)[1], 0);
  auto longBlock = header(1, 1);
  longBlock.resize(16 + 4000, 0xEE);
  ASSERT_TRUE(ParseImageMember(longBlock.data(), longBlock.size()));
}

TEST_F(GraphicsImages, LoadMapsNamesAndChoosesSlots) {
  EXPECT_EQ(Number("loadimage('a.PNG')"), 0);
  EXPECT_EQ(Number("loadimage('a.jpg')"), 1);
  EXPECT_EQ(Number("loadimage(2, 'a')"), 2);
  EXPECT_TRUE(Logged("SYS LOADED IMAGE 2 - a.img"));
  EXPECT_TRUE(Logged("HOST 3 INF||LOADED IMAGE 2 - a.img"));
  Run("destroyimage(1)");
  EXPECT_EQ(Number("loadimage('a.img')"), 1);  // lowest free slot
  EXPECT_EQ(Number("imagewidth(1)"), 4);
  EXPECT_EQ(Number("imageheight(1)"), 3);
  EXPECT_EQ(Eval("loadimage('a.bmp')"), "false");
  EXPECT_TRUE(Logged("SYS CANNOT LOAD IMAGE 3"));
  EXPECT_TRUE(Logged("HOST 0 ERR||CANNOT LOAD IMAGE 3"));
  // The transparent colour is the key of every loaded image.
  EXPECT_EQ(Tables().images.Get(0)->ColorKey(), transparentColor);
}

TEST_F(GraphicsImages, TableGrowthAndBounds) {
  Run("loadimage(5, 'a')");
  EXPECT_TRUE(Logged("SYS REALLOCATE SURFACES FROM 0 TO 6"));
  EXPECT_TRUE(Logged("HOST 3 INF||REALLOCATE SURFACES FROM 0 TO 6"));
  ClearLog();
  Run("loadimage(3, 'a')");
  for (const auto& line : log) EXPECT_EQ(line.find("REALLOCATE"), std::string::npos) << line;
  EXPECT_EQ(Eval("loadimage(2000, 'a')"), "false");
  EXPECT_TRUE(Logged("SYS LOADIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000"));
  EXPECT_TRUE(Logged("HOST 0 ERR|LOADIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000"));
  EXPECT_EQ(Eval("loadimage(-1, 'a')"), "false");
  EXPECT_EQ(Eval("createimage(-1, 4, 4)"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR|CREATEIMAGE: OUTBOUND IMAGE INDEX -1 - MAX: 2000"));
  EXPECT_EQ(Eval("destroyimage(7)"), "true");
  EXPECT_EQ(Eval("destroyimage(2000)"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR||DESTROYIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000"));
  Run("createimage(1999, 1, 1)");
  EXPECT_EQ(Tables().images.Length(), 2000);
  // Every slot in use: the automatic form reports slot 2000.
  Run("for i = 0, 1999 do createimage(i, 1, 1) end");
  EXPECT_EQ(Eval("loadimage('a')"), "false");
  EXPECT_TRUE(Logged("SYS LOADIMAGE: OUTBOUND IMAGE INDEX 2000 - MAX: 2000"));
}

TEST_F(GraphicsImages, FailedLoadEmptiesTheSlot) {
  Run("loadimage(4, 'a')");
  // The earlier image is gone even though the new one could not be loaded, so a script cannot go
  // on drawing the old picture by mistake.
  EXPECT_EQ(Eval("loadimage(4, 'missing')"), "false");
  EXPECT_EQ(Number("imagewidth(4)"), 0);
  EXPECT_TRUE(Logged("HOST 0 ERR||IMAGEWIDTH: IMAGE INDEX NOT LOADED 4"));
  EXPECT_EQ(Number("imageheight(4)"), 0);
  EXPECT_TRUE(Logged("HOST 0 ERR|IMAGEHEIGHT: IMAGE INDEX NOT LOADED 4"));
}

TEST_F(GraphicsImages, CreateImage) {
  // A failed creation still returns the slot number, so the result does not tell a script whether
  // it worked; the slot stays empty and its width reads as 0. The first number in the message is
  // the slot plus one, as in "4 - 3" below.
  EXPECT_EQ(Number("createimage(0, 10)"), 0);
  EXPECT_TRUE(Logged("SYS UNABLE TO CREATE IMAGES 1 - 0"));
  EXPECT_TRUE(Logged("HOST 0 ERR||UNABLE TO CREATE IMAGES 1 - 0"));
  EXPECT_EQ(Number("imagewidth(0)"), 0);
  EXPECT_EQ(Number("createimage(3, 9000, 9000)"), 3);  // above the pixel bound
  EXPECT_TRUE(Logged("SYS UNABLE TO CREATE IMAGES 4 - 3"));
  // The product of these two sizes does not fit in 32 or even 61 bits, so the bound has to hold
  // without a wrapped multiplication letting it through.
  EXPECT_EQ(Number("createimage(3, 2147483647, 2147483647)"), 3);

  // Entirely the transparent colour, whatever the blending; draws as nothing.
  Run("blending(100) clipping(5, 5, 20, 20)");
  EXPECT_EQ(Number("createimage(6, 5)"), 0);
  // The script had set the clipping to 5, 5, 20, 20. After createimage it is the full screen
  // again, so scripts that clip must set it anew.
  EXPECT_EQ(Eval("clipping()"), "0");  // first of four numbers
  Run("l, t, r, b = clipping()");
  EXPECT_EQ(Number("r"), 240);
  EXPECT_EQ(Number("b"), 320);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(Number("imagecolor(0, " + std::to_string(x) + ", " + std::to_string(y) + ")"), transparentColor);
  // Blending is back at 255, so an unchanged screen is due to the transparent colour and not to a
  // faint draw.
  Run("blending(255) drawimage(0, 10, 10)");
  EXPECT_EQ(ScreenChanged(), 0);
  // Created outside a frame too: the image is made, nothing is drawn.
  RunOutsideFrame("createimage(8, 2, 2)");
  EXPECT_EQ(Number("imagewidth(8)"), 2);
}

TEST_F(GraphicsImages, RenderTargetAndItsRelease) {
  Run("createimage(3, 8, 8)");
  EXPECT_EQ(Eval("rendertarget(3)"), "true");
  Run("fillrect(0, 0, 2, 2, 255, 255, 255)");
  EXPECT_EQ(Number("imagecolor(3, 1, 1)"), 65535);
  EXPECT_EQ(ScreenChanged(), 0);
  Run("destroyimage(3)");
  EXPECT_TRUE(Logged("HOST 3 INF||RENDERTARGET RESET BECAUSE FREEIMAGE 3"));
  EXPECT_FALSE(Logged("SYS RENDERTARGET RESET BECAUSE FREEIMAGE 3"));
  Run("point(7, 7, 255, 255, 255)");
  EXPECT_EQ(Screen(7, 7), 0xFFFF);
  EXPECT_EQ(Tables().images.Target(), -1);

  EXPECT_EQ(Eval("rendertarget(3)"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR||TRYING SET RENDER TARGET 3"));
  EXPECT_EQ(Eval("rendertarget(-5)"), "false");
  Run("createimage(4, 4, 4) rendertarget(4)");
  EXPECT_EQ(Eval("rendertarget()"), "true");
  EXPECT_EQ(display->GetRenderTarget(), &display->BackBuffer());

  // Released outside a frame: only the host log hears of it, and the image
  // stays alive while the display may still point at it.
  Run("rendertarget(4)");
  ClearLog();
  RunOutsideFrame("destroyimage(4)");
  EXPECT_EQ(log, std::vector<std::string>{"HOST 0 ERR||CANNOT RESET RENDERTARGET BECAUSE SCREEN IS NOT SET!"});
  // At teardown likewise, for the slot still named.
  Run("createimage(5, 4, 4) rendertarget(5)");
  ClearLog();
  host.reset();
  EXPECT_EQ(log, std::vector<std::string>{"HOST 0 ERR||CANNOT RESET RENDERTARGET BECAUSE SCREEN IS NOT SET!"});
}

TEST_F(GraphicsImages, DrawImageForms) {
  Run("loadimage(0, 'strip')");
  // Only three and seven arguments are drawing forms. With 4, 5, 6 or 8 the call returns true and
  // draws nothing.
  for (const char* call : {"drawimage(0, 1, 1, 1)", "drawimage(0, 1, 1, 1, 1)", "drawimage(0, 1, 1, 1, 1, 1)",
                           "drawimage(0, 1, 1, 0, 0, 8, 8, 1)"})
    EXPECT_EQ(Eval(call), "true") << call;
  EXPECT_EQ(ScreenChanged(), 0);
  // An empty slot and an index out of range both give false, even when the position is left out.
  for (const char* call : {"drawimage(9, 1, 1)", "drawimage(-1, 1, 1, 0, 0, 1, 1)", "drawimage(2000)"})
    EXPECT_EQ(Eval(call), "false") << call;
  EXPECT_TRUE(Logged("HOST 0 ERR||TRYING TO DRAW AN IMAGE NOT LOADED! 9"));
  // The second 16 x 16 block of the strip.
  Run("drawimage(0, 100, 50, 16, 0, 32, 16)");
  // The source rectangle is left, top, right, bottom: 16 to 32 by 0 to 16 is 256 pixels, and none
  // of them is black or transparent.
  EXPECT_EQ(ScreenChanged(), 256);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Screen(100 + x, 50 + y), Gradient(16 + x, y));
  // The whole strip, skipping the key colour at its corner (transparent = 0xF81F).
  Run("drawimage(0, 0, 0)");
  EXPECT_EQ(Screen(0, 0), 0);
  EXPECT_EQ(Screen(1, 0), 0x1111);
  // Outside a frame: logged, false, nothing drawn.
  ClearLog();
  // The result is kept in the global r so that it can be read by a later call.
  RunOutsideFrame("r = drawimage(0, 0, 100)");
  EXPECT_EQ(Eval("r"), "false");
  EXPECT_TRUE(Logged("SYS DRAWIMAGE: SCREEN IS NOT SET!"));
  EXPECT_EQ(Screen(1, 100), 0);
}

TEST_F(GraphicsImages, ColorMaskAndImageColor) {
  Run("loadimage(0, 'a')");
  EXPECT_EQ(Eval("colormask(0, 248, 0, 248)"), "true");
  EXPECT_EQ(Tables().images.Get(0)->ColorKey(), 0xF81F);
  Run("colormask(0, 0, 0, 0) colormask(0, 255, 0, 255)");
  EXPECT_EQ(Tables().images.Get(0)->ColorKey(), 0xF81F);
  EXPECT_EQ(Eval("colormask(1, 1, 1, 1)"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR||TRYING TO COLORMASK AN IMAGE NOT LOADED! 1"));
  // Key = the colour of pixel (1, 0): only it is skipped.
  Run("colormask(0, 0, 0, 16)");  // 16 >> 3 = 2 = Gradient(1, 0)
  Run("drawimage(0, 10, 10)");
  EXPECT_EQ(ScreenChanged(), 11);
  EXPECT_EQ(Screen(11, 10), 0);

  EXPECT_EQ(Eval("imagecolor(0, 1, 1, 255, 255, 255)"), "true");
  EXPECT_EQ(Number("imagecolor(0, 1, 1)"), 65535);
  EXPECT_EQ(Number("imagecolor(0, 1, 1)"), Number("getcolor(255, 255, 255)"));
  EXPECT_EQ(Number("imagecolor(0, 4, 0)"), 0);  // outside: nothing read
  EXPECT_EQ(Eval("imagecolor(0, -1, 0, 1, 2, 3)"), "true");
  EXPECT_EQ(Number("imagecolor(7, 0, 0)"), 0);
  EXPECT_TRUE(Logged("HOST 0 ERR|IMAGECOLOR: IMAGE INDEX NOT LOADED 7"));
  // Odd width: the pixel written is the one drawn at that place.
  Run("loadimage(1, 'odd') imagecolor(1, 2, 1, 255, 0, 0) drawimage(1, 50, 60)");
  EXPECT_EQ(Screen(52, 61), 0xF800);
  EXPECT_EQ(Screen(51, 61), Gradient(1, 1));
  EXPECT_EQ(Screen(50, 62), 0);
}

// An image loaded without a key-coloured pixel draws as a plain copy; each
// way of writing into it (or of changing its key) must end that, or the
// pixel now of the key colour would be drawn.
TEST_F(GraphicsImages, KeyFreeImagesForgetItWhenWritten) {
  Run("loadimage(0, 'a')");
  ASSERT_TRUE(Tables().images.Get(0)->KeyFree());
  Run("drawimage(0, 10, 10)");
  EXPECT_EQ(ScreenChanged(), 12);
  Run("loadimage(1, 'strip')");  // has one key pixel
  EXPECT_FALSE(Tables().images.Get(1)->KeyFree());

  const struct {
    const char* what;
    const char* script;  // makes pixel (1, 1) of image 0 skipped
  } writes[] = {
      {"imagecolor", "imagecolor(0, 1, 1, 255, 0, 255)"},
      {"render target", "rendertarget(0) point(1, 1, 255, 0, 255) rendertarget()"},
      {"colormask", "colormask(0, 0, 8, 16)"},  // the colour of pixel (1, 1)
  };
  for (const auto& w : writes) {
    Run("loadimage(0, 'a') clear(0, 0, 0)");
    Run(w.script);
    EXPECT_FALSE(Tables().images.Get(0)->KeyFree()) << w.what;
    Run("drawimage(0, 10, 10)");
    EXPECT_EQ(Screen(11, 11), 0) << w.what;
    EXPECT_EQ(ScreenChanged(), 11) << w.what;
  }
}

TEST_F(GraphicsImages, StretchRotateAndRotateStretch) {
  Run("loadimage(0, 'a')");
  Run("drawstretchimage(0, 0, 0, 4, 3, 10, 10, 18, 16)");
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Screen(10 + x, 10 + y), Gradient(x / 2, y / 2));
  EXPECT_EQ(Eval("drawstretchimage(0, 0, 0, 4, 3, 5, 5, 5, 9)"), "true");  // zero width
  EXPECT_EQ(ScreenChanged(), 48);

  // -90 turns as 270; 450 as 90.
  auto screenAfter = [&](const std::string& lua) {
    display->BackBuffer().Fill(0);
    Run(lua);
    std::vector<Color565> pixels(display->BackBuffer().Pixels(),
                                 display->BackBuffer().Pixels() + 240 * 320);
    return pixels;
  };
  EXPECT_EQ(screenAfter("drawrotateimage(0, 100, 100, -90)"), screenAfter("drawrotateimage(0, 100, 100, 270)"));
  EXPECT_EQ(screenAfter("drawrotateimage(0, 100, 100, 450)"), screenAfter("drawrotateimage(0, 100, 100, 90)"));
  const auto unturned = screenAfter("drawrotateimage(0, 100, 100, 0)");
  EXPECT_EQ(unturned[98 * 240 + 98], Gradient(0, 0));  // centre (2, 1.5) on (100, 100)
  EXPECT_EQ(unturned[100 * 240 + 101], Gradient(3, 2));
  EXPECT_EQ(Eval("drawrotateimage(3, 0, 0, 0)"), "false");

  // Rotate-stretch: the scratch holds the stretched rectangle with the source's key.
  Run("createimage(1, 8, 6) colormask(0, 0, 0, 8)");  // key = Gradient(0, 0) = 1
  display->BackBuffer().Fill(0);
  Run("clipping(0, 0, 10, 10)");
  EXPECT_EQ(Eval("drawrotatestretchimage(0, 1, 60, 60, 0, 0, 0, 4, 3)"), "true");
  const Surface& scratch = *Tables().images.Get(1);
  EXPECT_EQ(scratch.ColorKey(), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(scratch.Row(y)[x], Gradient(x / 2, y / 2));
  Run("l, t, r, b = clipping()");
  EXPECT_EQ(Number("r"), 240);
  EXPECT_EQ(Screen(56, 57), 0);                  // the key's 2 x 2 block
  EXPECT_EQ(Screen(58, 57), Gradient(1, 0));
  EXPECT_EQ(Eval("drawrotatestretchimage(0, 9, 60, 60, 0, 0, 0, 4, 3)"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR||TRYING TO DRAW AN IMAGE NOT LOADED! 9"));
}

}  // namespace
}  // namespace zub::testing
