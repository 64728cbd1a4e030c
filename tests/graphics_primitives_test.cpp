/*
 * Runs Lua drawing calls against the 240 x 320 back buffer and compares the exact sets of changed
 * pixels, covering colour packing, shapes, blending, clipping and text. Drawn wipes the buffer,
 * runs a script and leaves it to Changed to collect what differs from the background, while
 * GlyphPixels builds the expected set for text from the built-in glyph table. Blending level and
 * clip rectangle carry over from one script to the next within a test, so the order of the calls
 * matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "graphics/glyph_cache.h"
#include "graphics/rasterizer.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

using Pixels = std::set<std::pair<int, int>>;

class GraphicsPrimitives : public HostFixture {
 protected:
  Color565 Screen(int x, int y) const { return display->BackBuffer().Row(y)[x]; }
  // A pixel drawn in the background colour counts as untouched, because only the final contents
  // are compared.
  Pixels Changed(Color565 background = 0) const {
    Pixels out;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x)
        if (Screen(x, y) != background) out.insert({x, y});
    return out;
  }
  // The wipe writes to the surface itself, so a clip or blending level left by an earlier script
  // does not limit it, yet still applies to the script run here.
  Pixels Drawn(const std::string& lua) {
    display->BackBuffer().Fill(0);
    Run(lua);
    return Changed();
  }
};

// Channels are truncated to whole numbers and shifted, not clamped. Blue 256 gives 256 >> 3 = 32,
// which spills into the lowest green bit, and red 256 gives 32 << 11 = 65536, which is 0 once cut
// to 16 bits. For 7, 3, 7 the shifts by 3, 2 and 3 leave nothing.
TEST_F(GraphicsPrimitives, ColourPacking) {
  struct Case {
    const char* args;
    double value;
  } cases[] = {{"255, 255, 255", 65535}, {"255, 0, 0", 63488}, {"0, 255, 0", 2016}, {"0, 0, 255", 31},
               {"7, 3, 7", 0},           {"0, 0, 256", 32},    {"256, 0, 0", 0},    {"255.9, 0, 0", 63488},
               {"0, 0, 'x'", 0}};
  for (const Case& c : cases) EXPECT_EQ(Number(std::string("getcolor(") + c.args + ")"), c.value) << c.args;
}

TEST_F(GraphicsPrimitives, RectanglesLinesAndPoints) {
  EXPECT_EQ(Drawn("fillrect(0, 0, 10, 10, 255, 255, 255)").size(), 100u);
  // The outline reaches column 10 and row 10, unlike fillrect, which stops before them. With k
  // ending at 9, the corner (10, 10) is in none of the four runs and must stay undrawn.
  Pixels frame;
  for (int k = 0; k < 10; ++k) frame.insert({{k, 0}, {k, 10}, {0, k}, {10, k}});
  EXPECT_EQ(Drawn("rect(0, 0, 10, 10, 255, 255, 255)"), frame);
  EXPECT_TRUE(Drawn("line(5, 5, 5, 5, 255, 255, 255)").empty());
  // A horizontal line leaves out its end point, while the diagonal below includes it.
  EXPECT_EQ(Drawn("line(0, 0, 3, 0, 255, 255, 255)"), (Pixels{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Drawn("line(0, 0, 3, 3, 255, 255, 255)"), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(Drawn("point(3, 4, 255, 255, 255) point(-1, 0, 255, 255, 255) point(240, 0, 1, 1, 1)"),
            (Pixels{{3, 4}}));
  // The filled circle of radius 1 is a single row without its right end, so it does not cover the
  // four pixels that circle sets.
  EXPECT_EQ(Drawn("fillcircle(10, 10, 1, 255, 255, 255)"), (Pixels{{9, 10}, {10, 10}}));
  EXPECT_TRUE(Drawn("fillcircle(10, 10, 0, 255, 255, 255)").empty());
  EXPECT_EQ(Drawn("circle(10, 10, 1, 255, 255, 255)"), (Pixels{{10, 9}, {10, 11}, {9, 10}, {11, 10}}));
  EXPECT_TRUE(Drawn("poly(255, 255, 255)").empty());
  EXPECT_EQ(Drawn("fillpoly(255, 255, 255, 1, 1, 3, 3)"), (Pixels{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(Drawn("fillpoly(255, 255, 255, 1, 1, 3, 3, 9)"), (Pixels{{1, 1}, {2, 2}, {3, 3}}));  // odd tail ignored
  // A square with corners at 0 and 4 fills 4 x 4 pixels, not 5 x 5.
  EXPECT_EQ(Drawn("fillpoly(255, 255, 255, 0, 0, 4, 0, 4, 4, 0, 4)").size(), 16u);
  // poly: lines 0->1, 1->2 and first -> last.
  EXPECT_EQ(Drawn("poly(255, 255, 255, 0, 0, 4, 0, 4, 4)"),
            (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  // Huge requests cost what they can draw.
  EXPECT_EQ(Drawn("fillcircle(120, 160, 2^31, 255, 255, 255)").size(), 240u * 320u);
  // The 3000 vertices alternate between x = 2^31 and x = 0, so each edge between neighbours is
  // vastly wider than the screen.
  Run("local t = {255, 255, 255} for k = 1, 3000 do t[#t + 1] = (k % 2) * 2^31 t[#t + 1] = k end "
      "poly(unpack(t)) fillpoly(unpack(t))");
  // Outside a frame: logged, false, nothing drawn.
  display->BackBuffer().Fill(0);
  // The result goes into a Lua global so that Eval can read it after the call.
  RunOutsideFrame("r = fillrect(0, 0, 5, 5, 255, 255, 255)");
  EXPECT_EQ(Eval("r"), "false");
  EXPECT_TRUE(Logged("SYS FILLRECT: SCREEN IS NOT SET!"));
  EXPECT_TRUE(Changed().empty());
}

TEST_F(GraphicsPrimitives, BlendingAndClipping) {
  EXPECT_EQ(Number("blending()"), 255);
  Run("blending(128)");
  EXPECT_EQ(Number("blending()"), 128);
  Run("blending(300)");
  // The level is kept in eight bits: 300 - 256 = 44.
  EXPECT_EQ(Number("blending()"), 44);
  Run("blending(253)");
  display->BackBuffer().Fill(0x1234);
  Run("fillrect(0, 0, 1, 1, 255, 255, 255)");
  // At 253 the colour is already written unmixed, with no trace of 0x1234.
  EXPECT_EQ(Screen(0, 0), 0xFFFF);
  Run("blending(128) clear(255, 255, 255)");
  // The fillrect above touched only (0, 0), so this far corner still held 0x1234 when clear
  // blended white over it.
  EXPECT_EQ(Screen(239, 319), Rasterizer::Blend(0x1234, 0xFFFF, 128));
  // The level lasts across frames; set between frames it still applies.
  display->BeginFrame();
  RunOutsideFrame("blending(64)");
  EXPECT_EQ(display->GetBlending(), 64);
  Run("blending(255)");

  Run("clipping(10, 10, 5000, 5000)");
  Run("l, t, r, b = clipping()");
  EXPECT_EQ(Eval("l .. ',' .. t .. ',' .. r .. ',' .. b"), "10,10,240,320");
  display->BackBuffer().Fill(0);
  Run("clear(1, 2, 8)");  // clip ignored
  // Blue 8 packs to 1 while red 1 and green 2 shift away, which gives a background distinct from
  // 0.
  EXPECT_EQ(Screen(0, 0), 1);
  Run("fillrect(0, 0, 240, 320, 255, 255, 255)");
  EXPECT_EQ(Screen(9, 9), 1);
  EXPECT_EQ(Screen(10, 10), 0xFFFF);
  display->BeginFrame();
  Run("l, t, r, b = clipping()");
  // Starting a frame puts the clip back to the whole target.
  EXPECT_EQ(Eval("l .. ',' .. t .. ',' .. r .. ',' .. b"), "0,0,240,320");
  // An empty clip draws nothing and stays inside the target.
  Run("clipping(300, 300, 400, 400)");
  EXPECT_TRUE(Drawn("fillrect(0, 0, 240, 320, 1, 1, 1) circle(0, 0, 100, 1, 1, 1) line(0, 0, 239, 300, 1, 1, 1)"
                    " fillcircle(10, 10, 50, 1, 1, 1) fillpoly(1, 1, 1, 0, 0, 100, 0, 0, 100)")
                  .empty());
}

// The pixels a glyph of the font sets, at (x, y).
Pixels GlyphPixels(char c, int x, int y) {
  Pixels out;
  // The top bit of a row byte is its leftmost pixel, so 0x80 >> col tests column col. A character
  // without a glyph yields an empty set.
  for (const Glyph& g : BuiltinGlyphs())
    if (g.code == static_cast<uint8_t>(c))
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < g.width; ++col)
          if (g.rows[row] & (0x80 >> col)) out.insert({x + col, y + row});
  return out;
}

TEST_F(GraphicsPrimitives, PrintDrawsTheBuiltinFont) {
  const Pixels hello = Drawn("print(10, 20, 'hello', 255, 255, 255)");
  EXPECT_EQ(Drawn("print(10, 20, 'HELLO', 255, 255, 255)"), hello);
  // A at x, B at x + 5, the space advances 5, ~ and a line break advance 1.
  Pixels expected = GlyphPixels('A', 10, 20);
  for (auto p : GlyphPixels('B', 15, 20)) expected.insert(p);
  for (auto p : GlyphPixels('C', 25, 20)) expected.insert(p);
  // From x = 10 the advances are A 5, B 5, space 5, C 5, ~ 1 and line break 1, which puts D at 32
  // on the same row.
  for (auto p : GlyphPixels('D', 32, 20)) expected.insert(p);
  EXPECT_EQ(Drawn("print(10, 20, 'AB C~\\nD', 255, 255, 255)"), expected);
  // Formatting characters are drawn as they stand.
  Pixels percent = GlyphPixels('%', 0, 0);
  for (auto p : GlyphPixels('D', 6, 0)) percent.insert(p);
  EXPECT_EQ(Drawn("print(0, 0, '%d', 255, 255, 255)"), percent);
  EXPECT_EQ(Drawn("print(0, 0, 42, 255, 255, 255)"), [] {
    Pixels p = GlyphPixels('4', 0, 0);
    for (auto q : GlyphPixels('2', 5, 0)) p.insert(q);
    return p;
  }());
  EXPECT_EQ(Eval("print(0, 0, nil, 1, 1, 1)"), "true");

  // Magenta keeps its glyph pixels; the background (key 0xF800) is not drawn.
  EXPECT_EQ(Drawn("print(0, 0, 'M', 255, 0, 255)"), GlyphPixels('M', 0, 0));
  EXPECT_EQ(Screen(0, 1), 0xF81F);
  // A new colour under blending still shows no background.
  display->BackBuffer().Fill(0);
  Run("blending(128) print(0, 0, 'I', 0, 255, 0) blending(255)");
  EXPECT_EQ(Changed(), GlyphPixels('I', 0, 0));
  EXPECT_EQ(Screen(0, 1), Rasterizer::Blend(0, 0x07E0, 128));

  // One set per colour; building one resets the clip.
  const size_t sets = Tables().render.font.Count();
  Run("print(0, 0, 'A', 255, 255, 255) clipping(5, 5, 10, 10) print(0, 0, 'A', 255, 255, 255)");
  EXPECT_EQ(Tables().render.font.Count(), sets);
  Run("l, t, r, b = clipping()");
  EXPECT_EQ(Number("r"), 10);
  Run("print(0, 0, 'A', 200, 100, 50)");
  EXPECT_EQ(Tables().render.font.Count(), sets + 1);
  Run("l, t, r, b = clipping()");
  EXPECT_EQ(Number("r"), 240);

  // A long text is drawn whole: the 1500th character lands where it should.
  display->BackBuffer().Fill(0);
  Run("print(-2898, 100, string.rep('I', 1499) .. 'L', 255, 255, 255)");  // 1499 * 2 = 2998
  EXPECT_EQ(Changed(), [] {
    Pixels p;
    // Only k >= 1449 gives x >= 0, so fifty I's are expected at x = 0 to 98, followed by the L at
    // -2898 + 2998 = 100.
    for (int k = 0; k < 1499; ++k) {
      const int x = -2898 + 2 * k;
      if (x >= 0 && x < 240)
        for (auto q : GlyphPixels('I', x, 100)) p.insert(q);
    }
    for (auto q : GlyphPixels('L', 100, 100)) p.insert(q);
    return p;
  }());
  // Printing outside a frame fails; addconsole writes the system log only.
  RunOutsideFrame("r = print(0, 0, 'A', 1, 1, 1)");
  EXPECT_EQ(Eval("r"), "false");
  ClearLog();
  EXPECT_EQ(Eval("addconsole('100% %s')"), "true");
  EXPECT_EQ(log, std::vector<std::string>{"SYS 100% %s"});
}

TEST_F(GraphicsPrimitives, PrintIntoAnImage) {
  // The point comes after print and must still land in the image, so printing may not leave
  // another render target behind.
  Run("createimage(0, 40, 10) rendertarget(0) print(1, 1, 'T', 255, 255, 255) point(39, 9, 255, 255, 255)");
  EXPECT_TRUE(Changed().empty());
  for (auto [x, y] : GlyphPixels('T', 1, 1)) EXPECT_EQ(Number("imagecolor(0, " + std::to_string(x) + ", " + std::to_string(y) + ")"), 65535);
  EXPECT_EQ(Number("imagecolor(0, 39, 9)"), 65535);
  EXPECT_EQ(Number("imagecolor(0, 0, 0)"), transparentColor);
}

}  // namespace
}  // namespace zub::testing
