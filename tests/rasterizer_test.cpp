/*
 * Checks what Rasterizer draws on a Surface against pixels listed by hand or computed by simple
 * reference routines. A typical test makes a surface with Blank, draws through a Rasterizer built
 * on its raw pointer, and compares the set returned by Changed with the expected one. Line and
 * circle references ignore clipping and are cut by InRect afterwards, while the filled circle
 * reference clips and blends itself. A pixel set cannot show a pixel written twice, so where that
 * matters the tests turn on blending and compare colours.
 */
#include "graphics/rasterizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace zub {
namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr Color565 kInk = 0xFFFF;

std::unique_ptr<Surface> Blank(int w, int h, Color565 color = 0) {
  auto s = Surface::Create(w, h);
  s->Fill(color);
  return s;
}

// Every pixel of the surface that differs from `background`.
Pixels Changed(const Surface& s, Color565 background = 0) {
  Pixels out;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Row(y)[x] != background) out.insert({x, y});
  return out;
}

Pixels InRect(const Pixels& pixels, const Rect& r) {
  Pixels out;
  for (auto [x, y] : pixels)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) out.insert({x, y});
  return out;
}

double Seconds(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Channels as numbers: the blend written out channel by channel.
int MixedChannel(int d, int s, int weight) { return d + (s - d) * weight / 256; }

// Expected values are built from channels of 5, 6 and 5 bits. White onto black at level 16 gives
// red 31 * 16 / 256 = 1 and green 63 * 16 / 256 = 3. Black onto white at 128 gives red 31 - 3968 /
// 256 = 31 - 15 = 16, because the division drops the fraction.
TEST(RasterizerBlend, FollowsTheChannelFormula) {
  struct Case {
    Color565 dst, src;
    int level;
    Color565 expected;
  } cases[] = {
      {0x0000, 0xFFFF, 128, (15 << 11) | (31 << 5) | 15},
      {0xFFFF, 0x0000, 128, (16 << 11) | (32 << 5) | 16},  // toward zero, not down
      {0x0000, 0xFFFF, 64, (7 << 11) | (15 << 5) | 7},
      {0x0000, 0xFFFF, 7, 0x0000},                         // weights 0 and 4: no step
      {0x0000, 0xFFFF, 16, (1 << 11) | (3 << 5) | 1},
      {0x1234, 0xABCD, 252, 0xABCD},
      {0x1234, 0xABCD, 255, 0xABCD},
      {0x1234, 0xABCD, 0, 0x1234},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rasterizer::Blend(c.dst, c.src, static_cast<uint8_t>(c.level)), c.expected)
        << c.dst << " " << c.src << " " << c.level;
  // Every level below 252 against the channel formula, on a few colours.
  for (int level = 0; level < 252; ++level) {
    const Color565 d = 0x8A51, s = 0x13EC;
    // Each weight keeps as many top bits of the level as its channel has: level 100 weighs red and
    // blue with 96, green with 100.
    const int rb = level & 0xF8, g = level & 0xFC;
    const Color565 expected = static_cast<Color565>(
        (MixedChannel(d >> 11, s >> 11, rb) << 11) |
        (MixedChannel((d >> 5) & 63, (s >> 5) & 63, g) << 5) | MixedChannel(d & 31, s & 31, rb));
    ASSERT_EQ(Rasterizer::Blend(d, s, static_cast<uint8_t>(level)), expected) << level;
  }
}

TEST(RasterizerBlend, SpansMatchThePixelBlend) {
  // Fill, keyed blit and clear go through the same mix as Blend.
  auto target = Blank(37, 3, 0x7BEF);
  auto source = Blank(37, 1, 0xF800);
  source->Row(0)[5] = 0x001F;
  source->SetColorKey(0x001F);
  Rasterizer r(target.get());
  r.SetBlending(100);
  r.FillRect({0, 0, 37, 1}, 0x07E0);
  r.Blit(0, 1, *source);
  for (int x = 0; x < 37; ++x) {
    EXPECT_EQ(target->Row(0)[x], Rasterizer::Blend(0x7BEF, 0x07E0, 100));
    EXPECT_EQ(target->Row(1)[x], x == 5 ? 0x7BEF : Rasterizer::Blend(0x7BEF, 0xF800, 100));
  }
  r.SetClipRect({0, 0, 1, 1});
  r.Clear(0x0000);  // whole target, clip ignored, blended
  EXPECT_EQ(target->Row(2)[36], Rasterizer::Blend(0x7BEF, 0x0000, 100));
}

TEST(RasterizerBlit, SkipsTheKeyAndClips) {
  auto target = Blank(8, 8);
  auto sprite = Blank(3, 3, 0x1111);
  sprite->Row(1)[1] = 0xF81F;
  sprite->SetColorKey(0xF81F);
  Rasterizer r(target.get());
  r.SetClipRect({0, 0, 7, 7});
  r.Blit(5, 5, *sprite);  // only 2 x 2 of it inside the clip
  EXPECT_EQ(Changed(*target), (Pixels{{5, 5}, {6, 5}, {5, 6}}));  // (6, 6) is the key
  // A source rectangle reaching outside the image is cut; what remains stays
  // where it would have been.
  auto second = Blank(8, 8);
  Rasterizer s(second.get());
  // Cut to the 3 x 3 image, this leaves source columns 0 and 1 and rows 0 to 2. Source (0, 0) lies
  // 2 right and 1 down from the rectangle's corner, so it lands on (2, 1), and the key at (1, 1)
  // leaves the gap at (3, 2).
  const Rect beyond{-2, -1, 2, 5};
  s.Blit(0, 0, *sprite, &beyond);
  EXPECT_EQ(Changed(*second), (Pixels{{2, 1}, {3, 1}, {2, 2}, {2, 3}, {3, 3}}));
  // Far-away positions draw nothing and do not overflow.
  s.Blit(INT32_MIN, INT32_MAX, *sprite);
  s.Blit(INT32_MAX, INT32_MIN, *sprite, &beyond);
}

// Bresenham as usually written: step the major axis from the end with the
// smaller major coordinate, carry an error term.
Pixels ReferenceLine(int x1, int y1, int x2, int y2) {
  Pixels out;
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int da = xMajor ? x2 - x1 : y2 - y1, db = std::abs(xMajor ? y2 - y1 : x2 - x1);
  const int sb = (xMajor ? y2 > y1 : x2 > x1) ? 1 : -1;
  int b = xMajor ? y1 : x1, error = da;  // error = 2 * (offset fraction) * da, started at 1/2
  for (int i = 0; i <= da; ++i) {
    const int a = (xMajor ? x1 : y1) + i;
    out.insert(xMajor ? std::make_pair(a, b) : std::make_pair(b, a));
    error += 2 * db;
    // The >= lets an exact half step forward. For (0, 0) to (2, 1), da is 2 and error starts at 2;
    // after the first pixel it is 4, so b steps and x = 1 is drawn as (1, 1). Ordering the ends
    // first keeps such ties independent of the drawing direction.
    if (error >= 2 * da) {
      error -= 2 * da;
      b += sb;
    }
  }
  return out;
}

TEST(RasterizerLine, SlopedLinesAreBresenhamSymmetricAndClippedExactly) {
  std::srand(7);
  for (int n = 0; n < 300; ++n) {
    const int x1 = std::rand() % 60 - 10, y1 = std::rand() % 60 - 10;
    const int x2 = std::rand() % 60 - 10, y2 = std::rand() % 60 - 10;
    // Horizontal and vertical lines follow another rule: they omit the far end, which
    // ReferenceLine includes.
    if (x1 == x2 || y1 == y2) continue;
    // The reference is drawn whole and cut afterwards, so a clipped DrawLine must enter the
    // rectangle with the error term of the full line. Restarting at the clip edge would shift the
    // steps.
    const Pixels expected = InRect(ReferenceLine(x1, y1, x2, y2), {5, 3, 37, 41});
    for (bool swapped : {false, true}) {
      auto target = Blank(48, 48);
      Rasterizer r(target.get());
      r.SetClipRect({5, 3, 37, 41});
      if (swapped) r.DrawLine(x2, y2, x1, y1, kInk); else r.DrawLine(x1, y1, x2, y2, kInk);
      ASSERT_EQ(Changed(*target), expected) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  }
}

// On an axis the pixel with the larger coordinate is left out, whichever end comes first: 3 to 0
// paints columns 0 to 2, and 6 to 2 paints rows 2 to 5. A line from a point to itself is therefore
// empty.
TEST(RasterizerLine, AxisLinesLeaveTheFarEnd) {
  auto target = Blank(8, 8);
  Rasterizer r(target.get());
  r.DrawLine(5, 5, 5, 5, kInk);
  EXPECT_TRUE(Changed(*target).empty());
  r.DrawLine(3, 0, 0, 0, kInk);
  r.DrawLine(7, 6, 7, 2, kInk);
  EXPECT_EQ(Changed(*target), (Pixels{{0, 0}, {1, 0}, {2, 0}, {7, 2}, {7, 3}, {7, 4}, {7, 5}}));
}

// Clipping has to jump to the first visible pixel, since walking there would take about two
// billion steps. The x extent of 4,000,000,000 does not fit a signed 32-bit integer, so
// differences need wider arithmetic.
TEST(RasterizerLine, HugeCoordinatesCostOnlyTheVisiblePart) {
  auto target = Blank(240, 320);
  Rasterizer r(target.get());
  const double took = Seconds([&] {
    r.DrawLine(-2000000000, -1999999995, 2000000000, 2000000005, kInk);  // y = x + 5
    r.DrawLine(INT32_MIN, 0, INT32_MAX, 1, 0x0001);
  });
  EXPECT_LT(took, 0.5);
  Pixels diagonal;
  for (int x = 0; x < 240; ++x) diagonal.insert({x, x + 5});
  Pixels got;
  for (auto p : Changed(*target))
    if (target->Row(p.second)[p.first] == kInk) got.insert(p);
  EXPECT_EQ(got, diagonal);
  // Slope 1/2 through the origin: y = x / 2 rounded half up.
  auto half = Blank(50, 50);
  Rasterizer h(half.get());
  h.DrawLine(-2000000000, -1000000000, 2000000000, 1000000000, kInk);
  Pixels expected;
  for (int x = 0; x < 50; ++x) expected.insert({x, (x + 1) / 2});
  EXPECT_EQ(InRect(Changed(*half), {0, 0, 50, 50}), expected);
}

// The midpoint circle as usually written, eight octants.
Pixels ReferenceCircle(int cx, int cy, int r) {
  Pixels out;
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    for (auto [a, b] : {std::pair{x, y}, {y, x}})
      for (int sa : {-1, 1})
        for (int sb : {-1, 1}) out.insert({cx + sa * a, cy + sb * b});
    // The sign of d tells whether the midpoint between the two candidate pixels lies inside the
    // circle; if it does, y stays. With r = 2, d starts at -1, so (0, 2) is followed by (1, 2); d
    // is then 2, y drops to 1 and the loop ends.
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  return out;
}

TEST(RasterizerCircle, OutlineIsTheMidpointCircleWithEachPixelOnce) {
  for (int radius = 0; radius <= 45; ++radius) {
    auto target = Blank(100, 100);
    Rasterizer r(target.get());
    r.SetClipRect({10, 0, 100, 90});
    r.SetBlending(128);  // a pixel written twice would show
    r.DrawCircle(50, 45, radius, kInk);
    const Pixels expected = InRect(ReferenceCircle(50, 45, radius), {10, 0, 100, 90});
    ASSERT_EQ(Changed(*target), expected) << radius;
    // One blend onto black leaves red at 15 and a second would raise it to 23, so this fails
    // wherever two octants paint the same pixel.
    for (auto [x, y] : expected) ASSERT_EQ(target->Row(y)[x], Rasterizer::Blend(0, kInk, 128));
  }
  auto target = Blank(8, 8);
  Rasterizer r(target.get());
  r.DrawCircle(4, 4, -3, kInk);
  EXPECT_TRUE(Changed(*target).empty());
}

TEST(RasterizerCircle, HugeRadiusDrawsOnlyWhatShows) {
  auto target = Blank(240, 320);
  Rasterizer r(target.get());
  // Subtracting 200 keeps the centre row, 100 + radius, within int32. Over 120 columns such a
  // circle falls by about 120 * 120 / (2 * radius), a tiny fraction of a pixel.
  const int32_t radius = INT32_MAX - 200;
  // The top of a huge circle whose top point is (120, 100): a flat run.
  const double took = Seconds([&] { r.DrawCircle(120, 100 + radius, radius, kInk); });
  EXPECT_LT(took, 0.5);
  const Pixels drawn = Changed(*target);
  EXPECT_TRUE(drawn.count({120, 100}));
  for (auto [x, y] : drawn) EXPECT_GE(y, 100);
  EXPECT_FALSE(drawn.count({120, 101}));
}

// The filled circle written out as the runs it is defined by, pixel by pixel.
void ReferenceFillCircle(Surface& s, const Rect& clip, int cx, int cy, int radius, Color565 c,
                         uint8_t level) {
  // Runs are half-open, so length 0 draws nothing. They overlap, and each one blends again; as
  // colour and level stay the same, a pixel's final value depends on how many runs cover it, not
  // on their order.
  auto run = [&](int64_t x, int64_t y, int64_t length) {
    if (y < clip.top || y >= clip.bottom) return;
    for (int64_t px = std::max<int64_t>(x, clip.left); px < std::min<int64_t>(x + length, clip.right); ++px)
      s.Row(static_cast<int>(y))[px] = Rasterizer::Blend(s.Row(static_cast<int>(y))[px], c, level);
  };
  const double r = radius, rr = r * r, v = r * std::sqrt(2.0) * 0.5;
  // n is radius / sqrt(2) rounded to nearest, an exact half going down: radius 2 gives 1.41 and n
  // = 1, radius 1 gives 0.71 and also n = 1.
  int n = static_cast<int>(v);
  if (v - n > 0.5) ++n;
  for (int i = 0; i <= n; ++i) {
    const double si = std::sqrt(rr - static_cast<double>(i) * i);
    // The cast truncates toward zero, so negative positions round the other way: 8.27 becomes 8,
    // but -1.73 becomes -1.
    auto t = [](double z) { return static_cast<int64_t>(z); };
    run(cx - i, t(cy + si), 2 * i);
    run(cx - i, t(cy - si), 2 * i);
    run(t(cx - si), cy + i, t(cx + si) - t(cx - si));
    run(t(cx - si), cy - i, t(cx + si) - t(cx - si));
  }
}

TEST(RasterizerFillCircle, SmallRadii) {
  auto target = Blank(20, 20);
  Rasterizer r(target.get());
  r.FillCircle(10, 10, 0, kInk);
  EXPECT_TRUE(Changed(*target).empty());
  r.FillCircle(10, 10, 1, kInk);
  EXPECT_EQ(Changed(*target), (Pixels{{9, 10}, {10, 10}}));
  target->Fill(0);
  r.FillCircle(10, 10, 2, kInk);
  // Row 10 spans 8 to 11 at i = 0. At i = 1, si is 1.73, which gives columns 9 and 10 on rows 8
  // and 11, and columns 8 to 10 on rows 9 and 11. The shape is not symmetric.
  EXPECT_EQ(Changed(*target), (Pixels{{9, 8},  {10, 8},  {8, 9},   {9, 9},  {10, 9}, {8, 11},
                                      {9, 11}, {10, 11}, {8, 10}, {9, 10}, {10, 10}, {11, 10}}));
}

TEST(RasterizerFillCircle, MatchesItsRunsClippedAndBlended) {
  const Rect clip{3, 5, 57, 61};
  // Negative radii go through the same arithmetic. For -4, n is -2 and no run is drawn; for -1, n
  // truncates to 0 and the centre row still gets two pixels.
  for (int radius : {-4, -1, 3, 7, 12, 20, 33, 64, 150}) {
    for (auto [cx, cy] : {std::pair{30, 30}, {0, 0}, {-5, 40}, {58, 63}}) {
      for (int level : {255, 90}) {
        auto expected = Blank(64, 64, 0x4208), got = Blank(64, 64, 0x4208);
        ReferenceFillCircle(*expected, clip, cx, cy, radius, 0xE71C, static_cast<uint8_t>(level));
        Rasterizer r(got.get());
        r.SetClipRect(clip);
        r.SetBlending(static_cast<uint8_t>(level));
        r.FillCircle(cx, cy, radius, 0xE71C);
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x)
            ASSERT_EQ(got->Row(y)[x], expected->Row(y)[x])
                << "r=" << radius << " c=" << cx << "," << cy << " level " << level << " at " << x << ","
                << y;
      }
    }
  }
}

TEST(RasterizerFillCircle, HugeRadiusCostsTheTargetOnly) {
  auto target = Blank(240, 320, 0x0000);
  Rasterizer r(target.get());
  r.SetBlending(128);
  const double took = Seconds([&] { r.FillCircle(120, 160, INT32_MAX, 0xFFFF); });
  EXPECT_LT(took, 0.5);
  // Rows cy +- i come from runs 3 and 4 once each, row cy from both.
  const Color565 once = Rasterizer::Blend(0, 0xFFFF, 128), twice = Rasterizer::Blend(once, 0xFFFF, 128);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(target->Row(y)[x], y == 160 ? twice : once) << x << "," << y;
  // The bottom rim of a huge circle: many runs land on its rows.
  auto rim = Blank(64, 64), reference = Blank(64, 64);
  // The circle's lowest row is 40. Near it si changes so slowly that successive i truncate to the
  // same row, each adding another blend. The reference takes about 741,000 iterations, so it stays
  // outside the timed call.
  const int radius = 1 << 20;
  Rasterizer rr(rim.get());
  rr.SetBlending(60);
  EXPECT_LT(Seconds([&] { rr.FillCircle(32, 40 - radius, radius, 0xFFFF); }), 0.5);
  ReferenceFillCircle(*reference, reference->Bounds(), 32, 40 - radius, radius, 0xFFFF, 60);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(rim->Row(y)[x], reference->Row(y)[x]) << x << "," << y;
}

// Even-odd rule at pixel centres, in doubles.
bool InsidePolygon(const std::vector<Point>& p, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // A horizontal edge has both ends on the same side, so the division below never sees a zero
    // height. Where two edges pass through a vertex at height y in the same direction, just one is
    // counted.
    if ((p[i].y > y) != (p[j].y > y)) {
      const double cross = p[j].x + (y - p[j].y) * (p[i].x - p[j].x) / double(p[i].y - p[j].y);
      if (x < cross) inside = !inside;
    }
  }
  return inside;
}

TEST(RasterizerPolygon, FillsPixelCentresInside) {
  std::vector<std::vector<Point>> shapes = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{3, 1}, {30, 7}, {12, 29}},
      {{2, 2}, {38, 4}, {20, 15}, {36, 36}, {4, 30}},  // concave
      {{5, 5}, {35, 5}, {5, 35}, {35, 35}},            // crossing itself
  };
  for (const auto& shape : shapes) {
    auto target = Blank(40, 40);
    Rasterizer r(target.get());
    r.FillPolygon(shape, kInk);
    // In the shape that crosses itself, a point left or right of the crossing sees an even number
    // of edges, so those two triangles stay empty.
    Pixels expected;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (InsidePolygon(shape, x + 0.5, y + 0.5)) expected.insert({x, y});
    EXPECT_EQ(Changed(*target), expected) << shape.size();
  }
  auto target = Blank(12, 12);
  Rasterizer r(target.get());
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  r.FillPolygon(square, kInk);
  EXPECT_EQ(Changed(*target).size(), 100u);
}

TEST(RasterizerPolygon, FewPointsAndManyPoints) {
  auto target = Blank(16, 16);
  Rasterizer r(target.get());
  const std::vector<Point> one{{3, 4}}, two{{1, 1}, {5, 3}};
  r.FillPolygon(one, kInk);
  EXPECT_EQ(Changed(*target), (Pixels{{3, 4}}));
  target->Fill(0);
  r.FillPolygon(two, kInk);
  EXPECT_EQ(Changed(*target), ReferenceLine(1, 1, 5, 3));
  r.FillPolygon({}, kInk);
  r.DrawPolygon({}, kInk);

  // 10,000 points along the border of a 100 x 100 square fill exactly it.
  std::vector<Point> border;
  // k * 100 / 2500 advances once every 25 points, so most edges here have zero length and must not
  // disturb the fill.
  for (int k = 0; k < 2500; ++k) border.push_back({k * 100 / 2500, 0});
  for (int k = 0; k < 2500; ++k) border.push_back({100, k * 100 / 2500});
  for (int k = 0; k < 2500; ++k) border.push_back({100 - k * 100 / 2500, 100});
  for (int k = 0; k < 2500; ++k) border.push_back({0, 100 - k * 100 / 2500});
  auto big = Blank(240, 320);
  Rasterizer b(big.get());
  EXPECT_LT(Seconds([&] { b.FillPolygon(border, kInk); }), 0.5);
  Pixels square;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) square.insert({x, y});
  EXPECT_EQ(Changed(*big), square);
  // A huge polygon outline costs only its visible lines.
  std::vector<Point> spiky;
  // Points lie 30 rows apart, so besides the closing edge only the first 11 edges touch the 320
  // rows. Just the time is checked, not the pixels.
  for (int k = 0; k < 10000; ++k) spiky.push_back({k % 2 ? INT32_MAX : INT32_MIN, k * 30});
  EXPECT_LT(Seconds([&] {
              b.DrawPolygon(spiky, kInk);
              b.FillPolygon(spiky, kInk);
            }),
            1.0);
}

TEST(RasterizerRect, FourRuns) {
  auto target = Blank(12, 12);
  Rasterizer r(target.get());
  // Right and bottom are drawn coordinates here, unlike in a clip rectangle: the far runs lie on
  // 10. Each run has 10 pixels and stops before its end, which leaves (10, 10) empty.
  r.DrawRect({0, 0, 10, 10}, kInk);
  Pixels expected;
  for (int k = 0; k < 10; ++k) {
    expected.insert({k, 0});
    expected.insert({k, 10});
    expected.insert({0, k});
    expected.insert({10, k});
  }
  EXPECT_EQ(Changed(*target), expected);
  EXPECT_FALSE(expected.count({10, 10}));
}

TEST(RasterizerStretch, ScalesNearestAndSkipsOutside) {
  auto source = Blank(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) source->Row(y)[x] = static_cast<Color565>(1 + y * 10 + x);
  auto target = Blank(30, 30);
  Rasterizer r(target.get());
  r.BlitStretch({5, 5, 25, 25}, *source);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(target->Row(5 + y)[5 + x], 1 + (y / 2) * 10 + x / 2);
  EXPECT_EQ(Changed(*target).size(), 400u);

  // Zero-size destinations draw nothing; a source reaching outside the image
  // draws only what lies inside it.
  target->Fill(0);
  r.BlitStretch({5, 5, 5, 25}, *source);
  r.BlitStretch({5, 5, 25, 5}, *source);
  r.BlitStretch({25, 25, 5, 5}, *source);
  EXPECT_TRUE(Changed(*target).empty());
  const Rect wide{-10, 0, 10, 10};  // left half outside
  r.BlitStretch({0, 0, 20, 10}, *source, &wide);
  // Twenty source columns map one to one onto twenty target columns, so the outside half falls on
  // columns 0 to 9. Equality with its own right half shows that nothing was drawn there.
  EXPECT_EQ(Changed(*target), InRect(Changed(*target), {10, 0, 20, 10}));
  EXPECT_EQ(Changed(*target).size(), 100u);
  EXPECT_EQ(target->Row(0)[10], 1);
  r.BlitStretch({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, *source);
}

TEST(RasterizerRotate, QuarterTurnsAndKey) {
  auto source = Blank(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source->Row(y)[x] = static_cast<Color565>(1 + y * 4 + x);
  source->SetColorKey(6);  // (1, 1)
  auto target = Blank(20, 20);
  Rasterizer r(target.get());
  r.BlitRotated(10, 10, 0.0f, *source);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target->Row(8 + y)[8 + x], x == 1 && y == 1 ? 0 : 1 + y * 4 + x);
  EXPECT_EQ(Changed(*target).size(), 15u);

  // 90 degrees from the single-precision table: cos*1024 -> 0, sin*1024 -> 1023.
  target->Fill(0);
  r.BlitRotated(10, 10, 90 * 0.0174532924f, *source);
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x) {
      // u and v are the source column and row. Target row 8 shows source column 3, and the key
      // pixel turns up at x = 9, y = 10.
      const int u = 11 - y, v = x - 8;  // the right edge comes to the top
      EXPECT_EQ(target->Row(y)[x], u == 1 && v == 1 ? 0 : 1 + v * 4 + u) << x << "," << y;
    }
  EXPECT_EQ(Changed(*target).size(), 15u);
  r.BlitRotated(INT32_MIN, INT32_MAX, 1.0f, *source);
}

TEST(RasterizerRotate, RotatedStretchUsesTheScratch) {
  auto source = Blank(2, 2, 0x0F0F);
  source->Row(0)[0] = 0xF81F;
  source->SetColorKey(0xF81F);
  auto scratch = Blank(4, 4, 0x1234);
  auto target = Blank(16, 16);
  Rasterizer r(target.get());
  // This clip would hide the whole result, which covers 6 to 9. The checks expect the call to
  // leave a wider clip behind, so a caller who needs the old one must set it again.
  r.SetClipRect({0, 0, 3, 3});
  r.BlitRotatedStretch(8, 8, 0.0f, *source, *scratch, nullptr);
  EXPECT_EQ(r.GetRenderTarget(), target.get());
  EXPECT_EQ(r.GetClipRect().right, 16);
  EXPECT_EQ(scratch->ColorKey(), 0xF81F);
  // The key colour is copied into the scratch like any other pixel and replaces 0x1234; skipping
  // it would let old scratch contents through. The key set on the scratch then keeps those pixels
  // out of the target.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(scratch->Row(y)[x], x < 2 && y < 2 ? 0xF81F : 0x0F0F);
  Pixels expected;
  for (int y = 6; y < 10; ++y)
    for (int x = 6; x < 10; ++x)
      if (!(x < 8 && y < 8)) expected.insert({x, y});
  EXPECT_EQ(Changed(*target), expected);
}

}  // namespace
}  // namespace zub
