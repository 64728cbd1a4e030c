// Tile grids: slot choice, cells, fills, scrolling, drawing checked pixel by
// pixel against a model computed from the grid's definition, the messages,
// and grids outliving the image they were made from.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/host_fixture.h"
#include "tiles/tile_grid.h"

namespace zub::testing {
namespace {

constexpr Color565 kKey = 0xF81F;  // the fixture's transparent colour
// No pixel of the strips used here has this colour, so finding it on screen means nothing was
// drawn there.
constexpr Color565 kBackground = 0x1234;

// A strip of tiles: distinct colours per pixel with a few key holes.
std::shared_ptr<Surface> StripImage(int width, int height, int seed = 0) {
  // In each row one column in five is a hole: with seed 0, row 0 has them at x = 0, 5, 10 and row
  // 1 at x = 3, 8, 13. Colours stay distinct while the width is at most 64, and the seed changes
  // both the holes and the colours.
  std::shared_ptr<Surface> image(Surface::Create(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image->Row(y)[x] = (x * 3 + y + seed) % 5 == 0
                             ? kKey
                             : static_cast<Color565>(0x1000 + seed * 0x100 + y * 64 + x);
  image->SetColorKey(kKey);
  return image;
}

class GameGridTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    display->Clear(kBackground);
  }
  // The table and the caller share the same surface, so a test can compare the screen with the
  // image it stored. Holding the result also keeps the surface alive after the slot is released.
  std::shared_ptr<Surface> PutImage(int slot, int width, int height, int seed = 0) {
    auto image = StripImage(width, height, seed);
    Tables().images.Put(slot, image);
    return image;
  }
  // The slot must hold a grid, since the pointer is dereferenced unchecked.
  GameGrid& Grid(int slot) { return *Tables().grids.Get(slot); }
  Color565 Screen(int x, int y) const { return display->BackBuffer().Row(y)[x]; }

  struct View {
    int x, y, w, h;
  };
  // What the screen must show after drawing `grid` (tiles tw x th of
  // `image`, scrolled to wx, wy) through `view` over the background.
  void ExpectDrawn(const Surface& image, const GameGrid& grid, int tw, int th, int wx, int wy,
                   View view) {
    // The whole screen is checked, not just the view, so a tile that spills over the viewport's
    // edge is caught as well.
    for (int py = 0; py < 320; ++py)
      for (int px = 0; px < 240; ++px) {
        Color565 expected = kBackground;
        const bool inView =
            px >= view.x && px < view.x + view.w && py >= view.y && py < view.y + view.h;
        // Grid coordinates are worked out in 64 bits. With the view at x = 20 and the world at -5,
        // screen column 20 maps to gx = -5 and column 25 to the grid's first column.
        const int64_t gx = int64_t{px} - view.x + wx, gy = int64_t{py} - view.y + wy;
        // Negative positions must be ruled out before dividing: -1 / 4 truncates to 0 and would
        // wrongly show column 0 to the left of the grid.
        if (inView && gx >= 0 && gy >= 0) {
          const int64_t c = gx / tw, r = gy / th;
          // The view may reach past the last column or row; Cell then has to answer a negative
          // tile, which leaves the background.
          const int tile = grid.Cell(static_cast<int>(c), static_cast<int>(r));
          // Tiles lie side by side in one row of the strip. With tiles 4 wide and an image 10
          // wide, tile 2 starts at 8, so its columns 0 and 1 are visible and columns 2 and 3 fall
          // outside.
          const int64_t ix = int64_t{tile} * tw + gx % tw, iy = gy % th;
          if (tile >= 0 && ix < image.Width() && iy < image.Height()) {
            const Color565 p = image.Row(static_cast<int>(iy))[ix];
            if (p != kKey) expected = p;
          }
        }
        ASSERT_EQ(Screen(px, py), expected) << "pixel " << px << "," << py;
      }
  }
};

TEST_F(GameGridTest, ChoosesSlotsAndStartsEmpty) {
  PutImage(0, 16, 16);
  ClearLog();
  // The six-argument form names the grid slot first, then image, columns, rows, tile width and
  // tile height. The five-argument form leaves the slot out and takes the lowest free one.
  EXPECT_EQ(Number("creategrid(4, 0, 3, 2, 8, 8)"), 4);
  EXPECT_TRUE(Logged("SYS REALLOCATE GAMEGRIDS FROM 0 TO 5"));
  EXPECT_TRUE(Logged("HOST 3 INF||REALLOCATE GAMEGRIDS FROM 0 TO 5"));
  EXPECT_TRUE(Logged("SYS CREATED GAMEGRID 4 - 3, 2"));
  EXPECT_TRUE(Logged("HOST 3 INF||CREATED GAMEGRID 4 - 3, 2"));
  // The text joins -1, -1, 0 and 0: two empty cells and a world position at the origin.
  EXPECT_EQ(Eval("gridcell(4, 0, 0) .. gridcell(4, 2, 1) .. gridworldx(4) .. gridworldy(4)"),
            "-1-100");
  EXPECT_EQ(Number("creategrid(0, 2, 2, 8, 8)"), 0);
  EXPECT_EQ(Number("creategrid(0, 2, 2, 8, 8)"), 1);
  Run("destroygrid(0)");
  EXPECT_EQ(Number("creategrid(0, 2, 2, 8, 8)"), 0);
  // Recreating a used slot replaces its grid.
  Run("gridcell(1, 0, 0, 7)  creategrid(1, 0, 5, 5, 8, 8)");
  EXPECT_EQ(Number("gridcell(1, 0, 0)"), -1);
  EXPECT_EQ(Grid(1).Columns(), 5);
}

TEST_F(GameGridTest, CreationMessages) {
  PutImage(0, 16, 16);
  ClearLog();
  // Grid slot 12 is out of range too, but the image is looked up first, so its message is the only
  // one logged.
  EXPECT_EQ(Eval("creategrid(12, 3000, 1, 1, 1, 1)"), "false");
  EXPECT_EQ(log, std::vector<std::string>{"HOST 0 ERR||GameGrid surface 3000 not exists!"});
  ClearLog();
  // With five arguments the first number is the image, so 5 is reported as the missing surface.
  EXPECT_EQ(Eval("creategrid(5, 1, 1, 1, 1)"), "false");
  EXPECT_EQ(log, std::vector<std::string>{"HOST 0 ERR||GameGrid surface 5 not exists!"});
  ClearLog();
  EXPECT_EQ(Eval("creategrid(10, 0, 1, 1, 1, 1)"), "false");
  EXPECT_EQ(Eval("creategrid(-1, 0, 1, 1, 1, 1)"), "false");
  EXPECT_TRUE(Logged("SYS CREATEINDEX: OUTBOUND GRID INDEX 10 - MAX: 10"));
  EXPECT_TRUE(Logged("HOST 0 ERR|CREATEINDEX: OUTBOUND GRID INDEX 10 - MAX: 10"));
  EXPECT_TRUE(Logged("SYS CREATEINDEX: OUTBOUND GRID INDEX -1 - MAX: 10"));
  // A refused index must not enlarge the table.
  EXPECT_EQ(Tables().grids.Length(), 0);
  Run("for i = 0, 9 do creategrid(0, 1, 1, 1, 1) end");
  ClearLog();
  EXPECT_EQ(Eval("creategrid(0, 1, 1, 1, 1)"), "false");
  EXPECT_TRUE(Logged("SYS CREATEINDEX: OUTBOUND GRID INDEX 10 - MAX: 10"));

  // Sizes below 1 and grids beyond the cell bound are refused.
  Run("for i = 0, 9 do destroygrid(i) end");
  // 4001 x 4001 is 16,008,001 cells, over the bound, while another test creates 2000 x 2000. The
  // last entry's product does not fit 32 bits, so the check must not be fooled by a wrapped value.
  const char* refused[] = {
      "creategrid(0, 0, 0, 1, 1, 1)",       "creategrid(0, 0, 1, -3, 1, 1)",
      "creategrid(0, 0, 1, 1, 0, 1)",       "creategrid(0, 0, 1, 1, 1, -1)",
      "creategrid(0, 0, 4001, 4001, 1, 1)", "creategrid(0, 0, 2147483647, 2147483647, 1, 1)",
  };
  for (const char* call : refused) {
    ClearLog();
    EXPECT_EQ(Eval(call), "false") << call;
    EXPECT_TRUE(Logged("SYS CANNOT CREATE GAMEGRID 0")) << call;
    EXPECT_TRUE(Logged("HOST 0 ERR||CANNOT CREATE GAMEGRID 0")) << call;
    EXPECT_FALSE(Tables().grids.InUse(0));
  }
}

TEST_F(GameGridTest, CellsInsideAndOutside) {
  PutImage(0, 16, 16);
  Run("creategrid(0, 10, 8, 4, 4)");
  ClearLog();
  EXPECT_EQ(Number("gridcell(0, 10, 0)"), -1);
  EXPECT_EQ(Number("gridcell(0, 0, -1)"), -1);
  EXPECT_EQ(Eval("gridcell(0, 3, 9, 5)"), "false");
  // The message gives the row before the column, the reverse of the call's order.
  EXPECT_TRUE(Logged("SYS CANNOT SET CELL INDEX 9, 3 - 5"));
  EXPECT_TRUE(Logged("HOST 0 ERR||CANNOT SET CELL INDEX 9, 3 - 5"));
  EXPECT_EQ(Eval("gridcell(0, 9, 7, 123456)"), "true");
  EXPECT_EQ(Eval("gridcell(0, 2, 1, -2)"), "true");
  EXPECT_EQ(Number("gridcell(0, 9, 7)"), 123456);
  EXPECT_EQ(Number("gridcell(0, 2, 1)"), -2);
  EXPECT_EQ(Number("gridcell(0, 1, 2)"), -1);  // column and row are not swapped
  // Any count but three writes; missing values read as 0.
  EXPECT_EQ(Eval("gridcell(0, 4, 4, 6, 99)"), "true");
  EXPECT_EQ(Number("gridcell(0, 4, 4)"), 6);
  // Two arguments are a write as well: column 1, with row and tile both read as 0.
  EXPECT_EQ(Eval("gridcell(0, 1)"), "true");
  EXPECT_EQ(Number("gridcell(0, 1, 0)"), 0);
}

TEST_F(GameGridTest, FillBounds) {
  PutImage(0, 16, 16);
  // A start outside the grid counts as 0, so 5, 10, 6, 4 fills columns 5 to 6 and rows 0 to 4,
  // whereas an end of 100 fills nothing. Missing bounds after the first read as 0: a lone 0 fills
  // just cell (0, 0), and a lone 3 lies beyond its end and fills none.
  struct Case {
    const char* args;  // after the grid and the tile
    int x0, y0, x1, y1;  // the cells expected filled; x0 > x1 = none
  } cases[] = {
      {"", 0, 0, 9, 9},
      {", 2, 2, 100, 3", 1, 0, 0, 0},
      {", -1, 0, 3, 3", 0, 0, 3, 3},
      {", 0", 0, 0, 0, 0},
      {", 3", 1, 0, 0, 0},
      {", 2, 3, 5, 7", 2, 3, 5, 7},
      {", 9, 9, 9, 9", 9, 9, 9, 9},
      {", 5, 10, 6, 4", 5, 0, 6, 4},
      {", 3, 3, 1, 5", 1, 0, 0, 0},
      {", 0, 5, 3, 2", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh grid for each case brings every cell back to -1, so leftovers from the previous fill
    // cannot count.
    Run("destroygrid(0)  creategrid(0, 0, 10, 10, 4, 4)");
    EXPECT_EQ(Eval(std::string("fillgrid(0, 7") + c.args + ")"), "true") << c.args;
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 10; ++y) {
        const bool filled = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        ASSERT_EQ(Grid(0).Cell(x, y), filled ? 7 : -1) << c.args << " cell " << x << "," << y;
      }
  }
}

TEST_F(GameGridTest, ScrollingRecomputesByTruncatingDivision) {
  PutImage(0, 16, 16);
  Run("creategrid(0, 4, 4, 16, 8)");
  // Division rounds toward zero and the offset takes the sign of the position: with tiles 16 wide,
  // -20 gives column -1 and offset -4, where rounding down would give -2 and 12. The lowest int is
  // written as a subtraction because 2147483648 does not fit an int literal.
  struct Case {
    int world, column, offset;
  } cases[] = {{20, 1, 4}, {-20, -1, -4}, {16, 1, 0}, {-16, -1, 0}, {15, 0, 15}, {0, 0, 0},
               {2147483647, 134217727, 15}, {-2147483647 - 1, -134217728, 0}};
  for (const Case& c : cases) {
    Run("gridworldx(0, " + std::to_string(c.world) + ")  gridworldy(0, " +
        std::to_string(c.world) + ")");
    EXPECT_EQ(Number("gridworldx(0)"), c.world);
    EXPECT_EQ(Grid(0).FirstColumn(), c.column) << c.world;
    EXPECT_EQ(Grid(0).OffsetX(), c.offset) << c.world;
    // Rows use the tile height of 8, so the same world value splits differently here: 20 gives row
    // 2 and offset 4.
    EXPECT_EQ(Grid(0).FirstRow(), c.world / 8);
    EXPECT_EQ(Grid(0).OffsetY(), c.world % 8);
  }
  // Setting a position returns no value at all, not even true, which select('#') shows as a count
  // of 0. The calls still take effect, as the read below confirms.
  EXPECT_EQ(Number("select('#', gridworldx(0, 5))"), 0);
  EXPECT_EQ(Number("select('#', gridworldy(0, 5))"), 0);
  EXPECT_EQ(Number("gridworldy(0)"), 5);
}

TEST_F(GameGridTest, MissingGridsAndDestroying) {
  PutImage(0, 16, 16);
  Run("creategrid(2, 0, 1, 1, 1, 1)");
  // Only slot 2 holds a grid. Indexes outside the table and empty slots inside it must give the
  // same message.
  const char* calls[] = {"gridcell(12, 0, 0)", "gridcell(3, 0, 0, 1)", "fillgrid(-1, 1)",
                         "fillgrid(3, 1, 0, 0, 0, 0)", "drawgrid(12, 0, 0, 10, 10)",
                         "gridworldx(12)", "gridworldx(12, 3)", "gridworldy(10)",
                         "gridworldy(0, 3)"};
  for (const char* call : calls) {
    ClearLog();
    EXPECT_EQ(Eval(call), "false") << call;
    // The expected index is cut out of the call's own text: everything between the opening bracket
    // and the first comma or closing bracket, so gridworldx(12, 3) yields 12.
    const std::string index = std::string(call).substr(std::string(call).find('(') + 1);
    const std::string n = index.substr(0, index.find_first_of(",)"));
    EXPECT_TRUE(Logged("SYS GAMEGRID INDEX " + n + " NOT EXISTS!")) << call;
    EXPECT_TRUE(Logged("HOST 0 ERR||GAMEGRID INDEX " + n + " NOT EXISTS!")) << call;
  }
  ClearLog();
  EXPECT_EQ(Eval("destroygrid(10)"), "false");
  EXPECT_TRUE(Logged("SYS DESTROYGRID: OUTBOUND GRIDS INDEX 10 - MAX: 10"));
  EXPECT_TRUE(Logged("HOST 0 ERR||DESTROYGRID: OUTBOUND GRIDS INDEX 10 - MAX: 10"));
  EXPECT_EQ(Eval("destroygrid(-1)"), "false");
  // Destroying an empty slot succeeds as long as its index is in range.
  EXPECT_EQ(Eval("destroygrid(7)"), "true");
  EXPECT_EQ(Eval("destroygrid(2)"), "true");
  EXPECT_FALSE(Tables().grids.InUse(2));
  EXPECT_EQ(Eval("gridcell(2, 0, 0)"), "false");
}

TEST_F(GameGridTest, DrawsAScrolledGridThroughTheViewport) {
  // Tiles 4 x 3; the strip holds two whole tiles and half of a third, so
  // tile 2 is cut to two columns and tile 3 lies outside the image.
  auto image = PutImage(0, 10, 5);
  // The formula spreads tiles -1 to 3 over the cells, so empty, whole, cut and outside tiles all
  // occur. The extra -2 checks that other negative values are empty too.
  Run("creategrid(0, 0, 6, 5, 4, 3)"
      "  for x = 0, 5 do for y = 0, 4 do gridcell(0, x, y, (x + 2 * y) % 5 - 1) end end"
      "  gridcell(0, 3, 2, -2)");
  // The grid covers 24 x 15 pixels. World 25, 15 therefore lies past its end and world -100 puts
  // it to the right of a view 20 wide, so both draw nothing, as does the view of width 0. Others
  // overhang the screen's top left or bottom right corner.
  struct Case {
    int wx, wy;
    View view;
  } cases[] = {
      {0, 0, {20, 30, 40, 40}},     {6, 2, {20, 30, 13, 9}},     {-5, -7, {20, 30, 30, 30}},
      {-20, 4, {0, 0, 24, 15}},     {3, -1, {-2, -3, 12, 10}},   {25, 15, {100, 100, 5, 5}},
      {1, 1, {230, 310, 50, 50}},   {-100, 0, {10, 10, 20, 20}}, {0, 0, {10, 10, 0, 7}},
  };
  for (const Case& c : cases) {
    // Tiles of the previous case would otherwise remain and be compared with this one's model.
    display->Clear(kBackground);
    display->SetClipRect({0, 0, 5, 5});  // replaced by the viewport, then put back
    Run("gridworldx(0, " + std::to_string(c.wx) + ")  gridworldy(0, " + std::to_string(c.wy) +
        ")  assert(drawgrid(0, " + std::to_string(c.view.x) + ", " + std::to_string(c.view.y) +
        ", " + std::to_string(c.view.w) + ", " + std::to_string(c.view.h) + ") == true)");
    SCOPED_TRACE("world " + std::to_string(c.wx) + "," + std::to_string(c.wy) + " view " +
                 std::to_string(c.view.x) + "," + std::to_string(c.view.y));
    ExpectDrawn(*image, Grid(0), 4, 3, c.wx, c.wy, c.view);
    EXPECT_EQ(display->GetClipRect().right, 5);
    EXPECT_EQ(display->GetClipRect().bottom, 5);
  }
}

TEST_F(GameGridTest, TilesTallerThanTheImageAreCut) {
  auto image = PutImage(0, 6, 2);
  // Tiles are 4 x 5 but the image is 6 x 2: tile 0 shows two rows, tile 1 only columns 4 and 5 of
  // the image, and tile 9 would start at column 36 and shows nothing.
  Run("creategrid(0, 0, 3, 2, 4, 5)  fillgrid(0, 1)  gridcell(0, 0, 0, 0)  gridcell(0, 2, 1, 9)"
      "  drawgrid(0, 7, 9, 100, 100)");
  ExpectDrawn(*image, Grid(0), 4, 5, 0, 0, {7, 9, 100, 100});
}

TEST_F(GameGridTest, DrawingUsesBlendingAndTheRenderTarget) {
  auto image = PutImage(0, 4, 4);
  Run("creategrid(0, 0, 1, 1, 4, 4)  fillgrid(0, 0)");
  auto offscreen = Surface::Create(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) offscreen->Row(y)[x] = kBackground;
  display->SetRenderTarget(offscreen.get());
  display->SetBlending(128);
  Run("drawgrid(0, 2, 2, 8, 8)");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The grid is drawn at (2, 2), so image pixel (x, y) lands two further each way. Holes must
      // keep the plain background, not a blend with the key colour.
      const Color565 p = image->Row(y)[x];
      EXPECT_EQ(offscreen->Row(y + 2)[x + 2],
                p == kKey ? kBackground : Rasterizer::Blend(kBackground, p, 128));
    }
  EXPECT_EQ(Screen(2, 2), kBackground);
  // The display must stop pointing at the offscreen surface before that local is destroyed at the
  // end of the test.
  display->SetRenderTarget(nullptr);
}

TEST_F(GameGridTest, HugeViewportsVisitOnlyVisibleCells) {
  PutImage(0, 2, 2);
  // Tiles of one pixel make the number of cells in view as large as it can be for the screen.
  Run("creategrid(0, 0, 2000, 2000, 1, 1)  fillgrid(0, 0)");
  const auto start = std::chrono::steady_clock::now();
  // The first call puts the grid two billion pixels to the right of the view. In the second the
  // view ends at -2147483648 + 2147483647 = -1, just left of the screen, so sums of position and
  // size must not wrap.
  Run("gridworldx(0, -2000000000)  drawgrid(0, 0, 0, 2147483647, 2147483647)"
      "  gridworldx(0, 0)  gridworldy(0, -2147483648)  drawgrid(0, -2147483648, 0, 2147483647, 9)"
      "  gridworldy(0, 0)  drawgrid(0, 0, 0, 2147483647, 2147483647)");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Only the last call shows tiles: every pixel is tile 0's top-left pixel.
  EXPECT_EQ(Screen(239, 319), Tables().images.Get(0)->Row(0)[0] == kKey
                                  ? kBackground
                                  : Tables().images.Get(0)->Row(0)[0]);
  EXPECT_EQ(display->GetClipRect().right, 240);
}

TEST_F(GameGridTest, DrawingOutsideAFrameFailsWithoutDrawing) {
  PutImage(0, 8, 8);
  Run("creategrid(0, 0, 2, 2, 4, 4)  fillgrid(0, 0)");
  ClearLog();
  // Only drawing needs a frame; reading a cell still works outside one and returns the 0 that
  // fillgrid stored.
  RunOutsideFrame("r = drawgrid(0, 0, 0, 100, 100)  c = gridcell(0, 0, 0)");
  EXPECT_EQ(Eval("r"), "false");
  EXPECT_EQ(Number("c"), 0);
  EXPECT_TRUE(Logged("SYS DRAWGRID: SCREEN IS NOT SET!"));
  EXPECT_TRUE(Logged("HOST 0 ERR||DRAWGRID: SCREEN IS NOT SET!"));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Screen(x, y), kBackground);
}

TEST_F(GameGridTest, GridOutlivesItsImageSlot) {
  auto image = PutImage(3, 8, 4);
  Run("creategrid(0, 3, 3, 3, 4, 4)  fillgrid(0, 1)  gridcell(0, 0, 0, 0)");
  // Destroy the slot and reload it with another strip: the grid keeps
  // drawing the strip it was made from.
  Tables().images.Release(3);
  // With the slot released and this reference dropped, the test no longer holds the first strip,
  // so only the grid's own share can keep it usable.
  image.reset();
  PutImage(3, 2, 2, 7);
  Tables().images.Release(3);
  Run("drawgrid(0, 0, 0, 240, 320)");
  // The same size and seed rebuild the first strip pixel for pixel. The strip put in the slot
  // later has seed 7 and different colours, so drawing from it would not match.
  auto copy = StripImage(8, 4);
  ExpectDrawn(*copy, Grid(0), 4, 4, 0, 0, {0, 0, 240, 320});
  EXPECT_EQ(Eval("creategrid(1, 3, 1, 1, 1, 1)"), "false");  // the slot itself is empty
}

}  // namespace
}  // namespace zub::testing
