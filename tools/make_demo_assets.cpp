// make_demo_assets: draws, synthesises and composes every asset of the demo
// game into one directory.
//   make_demo_assets OUTDIR
// Images are PNG files with magenta (255, 0, 255) wherever they are see-through
// (the game's zub.ini makes that the transparent colour); zubpack turns each
// NAME.png into the image member NAME.img. Sounds are 16-bit mono RIFF WAVE
// files, the music a 4-channel ProTracker module.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// ---------------------------------------------------------------- pictures

struct Rgb {
  uint8_t r, g, b;
};

// Canvas treats exactly this colour as empty. A shade that happened to hit it would become a hole.
constexpr Rgb kKey{255, 0, 255};  // see-through
constexpr Rgb kMarker{255, 255, 255};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Factors above 1 brighten and saturate: 200 * 1.35 = 270 becomes 255.
Rgb Scale(Rgb c, double f) {
  auto s = [f](uint8_t x) { return static_cast<uint8_t>(std::clamp(std::lround(x * f), 0L, 255L)); };
  return {s(c.r), s(c.g), s(c.b)};
}

// Small deterministic generator, so every build draws the same pictures.
class Random {
 public:
  // A state of 0 would stay 0 through all the shifts and XORs, so seed 0 is replaced by 1.
  explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 24 bits divided by 2^24: from 0 up to, but never reaching, 1.
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
  // n must be positive; 0 would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

// A row-major pixel grid on which kKey means "nothing drawn here". Writing through Set is clipped,
// so shapes may hang over the edges, but Get does no bounds check and needs coordinates inside the
// picture.
class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = kKey) : w_(width), h_(height), px_(size_t(width) * height, fill) {}
  int Width() const { return w_; }
  int Height() const { return h_; }

  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * w_ + x] = c;
  }
  Rgb Get(int x, int y) const { return px_[size_t(y) * w_ + x]; }

  // x1 and y1 are exclusive: Fill(10, 21, 14, 24, c) covers columns 10 to 13 and rows 21 to 23.
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }

  // Calls shade(dx, dy, distance/r) for each pixel centre inside the circle.
  template <typename Shade>
  void Disc(double cx, double cy, double r, Shade shade) {
    // The box is only a generous bound; the distance test below decides.
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
        // Measured from the pixel's centre, so a disc at (8, 8) on a 16-pixel canvas is
        // symmetrical about the corner where the four middle pixels meet.
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
        if (d <= r) Set(x, y, shade(dx, dy, d / r));
      }
  }
  void Disc(double cx, double cy, double r, Rgb c) {
    Disc(cx, cy, r, [c](double, double, double) { return c; });
  }

  // Fills the polygon (even-odd rule, pixel centres), offset by (ox, oy).
  template <typename Shade>
  void Polygon(const std::vector<std::pair<double, double>>& pts, Shade shade, double ox = 0, double oy = 0) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Undoes the offset, so both the edge test and shade work in the polygon's own
        // coordinates.
        const double px = x + 0.5 - ox, py = y + 0.5 - oy;
        bool inside = false;
        // j trails i by one and starts at the last point, which closes the polygon.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          const auto [xi, yi] = pts[i];
          const auto [xj, yj] = pts[j];
          // Counts the edges crossed by a ray going right from the pixel centre; an odd number
          // means inside. A horizontal edge never passes the first test, so yj - yi is not zero in
          // the division.
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
        }
        if (inside) Set(x, y, shade(px, py));
      }
  }
  void Polygon(const std::vector<std::pair<double, double>>& pts, Rgb c, double ox = 0, double oy = 0) {
    Polygon(pts, [c](double, double) { return c; }, ox, oy);
  }

  // Draws a dark rim around every opaque pixel that touches the key colour.
  void Outline(Rgb c) {
    // Neighbours are looked up in a copy. Reading the picture being painted would take fresh rim
    // pixels for opaque ones and spread the rim further.
    std::vector<Rgb> copy = px_;
    auto key = [&](int x, int y) {
      return x < 0 || y < 0 || x >= w_ || y >= h_ || IsKey(copy[size_t(y) * w_ + x]);
    };
    // The rim goes onto key pixels beside the shape, not onto the shape, so it grows by one pixel.
    // Where a shape touches the canvas edge there is no room and the rim is missing.
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (IsKey(copy[size_t(y) * w_ + x]) && (!key(x - 1, y) || !key(x + 1, y) || !key(x, y - 1) || !key(x, y + 1)))
          Set(x, y, c);
  }

  // Key pixels are skipped, so whatever the target already holds shows through them.
  void Paste(const Canvas& from, int ox, int oy) {
    for (int y = 0; y < from.h_; ++y)
      for (int x = 0; x < from.w_; ++x)
        if (!IsKey(from.Get(x, y))) Set(ox + x, oy + y, from.Get(x, y));
  }

  static bool IsKey(Rgb c) { return c.r == kKey.r && c.g == kKey.g && c.b == kKey.b; }

  bool Save(const std::string& path) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(px_.size() * 3);
    for (const Rgb& c : px_) bytes.insert(bytes.end(), {c.r, c.g, c.b});
    return stbi_write_png(path.c_str(), w_, h_, 3, bytes.data(), w_ * 3) != 0;
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

// The player's ship, nose up, 24 x 24.
Canvas Ship() {
  Canvas c(24, 24);
  const Rgb hull{170, 190, 215}, dark{70, 85, 120}, wing{40, 110, 200}, glow{255, 190, 60};
  // Later shapes cover earlier ones: hull, wings, cockpit, then engine flame. The outline comes
  // last so that it follows the combined silhouette and not each part.
  c.Polygon({{12, 1}, {21, 20}, {16, 18}, {12, 22}, {8, 18}, {3, 20}},
            [&](double x, double y) { return Mix(hull, dark, std::abs(x - 12) / 9 + y / 60); });
  c.Polygon({{12, 8}, {23, 19}, {23, 22}, {16, 19}, {8, 19}, {1, 22}, {1, 19}},
            [&](double x, double) { return Mix(wing, dark, std::abs(x - 12) / 14); });
  c.Disc(12, 10, 2.6, [](double, double dy, double d) { return Mix({180, 250, 255}, {20, 90, 160}, d + dy / 6); });
  c.Fill(10, 21, 14, 24, glow);
  c.Set(11, 23, {255, 250, 200});
  c.Set(12, 23, {255, 250, 200});
  c.Outline({20, 25, 45});
  return c;
}

// Four frames of a saucer whose rim lights run round, 16 x 16 each.
Canvas Saucer() {
  Canvas strip(64, 16);
  for (int f = 0; f < 4; ++f) {
    // Each frame gets its own canvas, so clipping and the outline cannot reach into the
    // neighbouring frame.
    Canvas c(16, 16);
    c.Disc(8, 6, 3.6, [](double, double dy, double d) { return Mix({140, 255, 170}, {20, 110, 60}, d + dy / 8); });
    c.Polygon({{0.5, 9}, {3, 6.5}, {13, 6.5}, {15.5, 9}, {12, 12}, {4, 12}},
              [](double, double y) { return Mix({230, 90, 60}, {110, 30, 30}, (y - 6) / 6); });
    // The lamps sit at columns 3, 6, 9 and 12, and frame f lights lamp f, so playing the frames in
    // order moves the light to the right.
    for (int i = 0; i < 4; ++i) c.Set(3 + i * 3, 9, (i == f) ? Rgb{255, 255, 120} : Rgb{120, 40, 30});
    c.Outline({30, 10, 20});
    strip.Paste(c, f * 16, 0);
  }
  return strip;
}

// A four-bladed star that the game turns, 16 x 16.
Canvas Spinner() {
  Canvas c(16, 16);
  const Rgb a{255, 220, 90}, b{200, 80, 20};
  for (int k = 0; k < 4; ++k) {
    const double t = k * M_PI / 2;
    // Turns a radius and an angle relative to blade k into a point around the centre (8, 8).
    auto at = [&](double r, double dt) { return std::make_pair(8 + r * std::cos(t + dt), 8 + r * std::sin(t + dt)); };
    c.Polygon({at(1, -1.2), at(7.6, 0.25), at(2.5, 0.9)},
              [&](double x, double y) { return Mix(a, b, std::hypot(x - 8, y - 8) / 8); });
  }
  c.Disc(8, 8, 2.2, Rgb{255, 255, 230});
  c.Outline({60, 20, 10});
  return c;
}

// A lumpy grey rock, 32 x 32; the game draws it stretched to many sizes.
Canvas Rock() {
  Canvas c(32, 32);
  Random rnd(7);
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 11; ++i) {
    // The corners lie 11.5 to 15 pixels from the centre (16, 16), which leaves the outermost
    // pixels free for the outline.
    const double t = i * 2 * M_PI / 11, r = 11.5 + rnd.Unit() * 3.5;
    pts.emplace_back(16 + r * std::cos(t), 16 + r * std::sin(t));
  }
  c.Polygon(pts, [](double x, double y) {
    return Mix({165, 140, 120}, {60, 50, 48}, ((x - 10) + (y - 10)) / 28);
  });
  for (int i = 0; i < 6; ++i) {
    const double x = 8 + rnd.Unit() * 16, y = 8 + rnd.Unit() * 16, r = 1.5 + rnd.Unit() * 2.5;
    // Craters must not stick out of the rock, so a pixel that is still empty is given the key
    // colour again. x + dx is the pixel's centre, and cutting it to int yields that pixel. Centres
    // of 8 to 24 and radii up to 4 keep Get in bounds.
    c.Disc(x, y, r, [&](double dx, double dy, double) {
      return Canvas::IsKey(c.Get(int(x + dx), int(y + dy))) ? kKey : Rgb{70, 58, 55};
    });
  }
  c.Outline({25, 20, 20});
  return c;
}

// Six frames of an explosion, 24 x 24 each.
Canvas Boom() {
  Canvas strip(144, 24);
  Random rnd(11);
  for (int f = 0; f < 6; ++f) {
    Canvas c(24, 24);
    // The radius grows from 4 to 12.5 while fade goes from 0 to 1; the last frame is slightly
    // wider than its canvas and gets clipped.
    const double r = 4 + f * 1.7, fade = f / 5.0;
    c.Disc(12, 12, r, [&](double, double, double d) {
      const Rgb hot = Mix({255, 255, 200}, {255, 120, 30}, d + fade * 0.6);
      return Mix(hot, {90, 30, 30}, fade * d * 1.2);
    });
    // Painting with the key colour cuts a hole, from a sixth of the radius in frame 2 to four
    // sixths in frame 5.
    if (f >= 2) c.Disc(12, 12, r * (f - 1) / 6.0, kKey);  // the ring opens up
    // Sparks lie at 0.8 to 1.3 times the radius, drawn after the hole so that it cannot erase
    // them. Those that fall outside the frame are dropped by Set.
    for (int i = 0; i < 8 + f * 2; ++i) {
      const double t = rnd.Unit() * 2 * M_PI, d = r * (0.8 + rnd.Unit() * 0.5);
      c.Set(int(12 + d * std::cos(t)), int(12 + d * std::sin(t)), Mix({255, 230, 120}, {160, 60, 30}, fade));
    }
    strip.Paste(c, f * 24, 0);
  }
  return strip;
}

// Shots side by side: the player's (0..4) and the enemies' (8..14).
Canvas Shots() {
  // Both ranges end before their second number: the bar fills columns 0 to 3 and the disc columns
  // 8 to 13, leaving a gap between them.
  Canvas c(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      c.Set(x, y, Mix({255, 255, 255}, {60, 200, 255}, std::abs(x - 1.5) / 2 + y / 10.0));
  c.Disc(11, 3, 3, [](double, double, double d) { return Mix({255, 255, 210}, {255, 60, 90}, d); });
  return c;
}

// A ringed planet on black; the title makes black its colour key.
Canvas Planet() {
  Canvas c(80, 80, {0, 0, 0});
  Random rnd(5);
  // Draws one half of the ring: the rows from 40 down if front, else those above. The back half
  // goes before the planet and the front half after it, so the ring seems to pass around.
  const auto ring = [&](bool front) {
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) {
        const double dx = (x + 0.5 - 40) / 38, dy = (y + 0.5 - 40) / 11;
        // e is 1 on an ellipse with half-axes 38 and 11, and the band between 0.55 and 1 is the
        // ring. Its inner edge is about 28 pixels out sideways, clear of the planet's radius of
        // 24.
        const double e = dx * dx + dy * dy;
        if (e < 1 && e > 0.55 && ((y >= 40) == front)) c.Set(x, y, Mix({220, 190, 140}, {120, 90, 70}, (e - 0.55) * 2.2));
      }
  };
  ring(false);
  c.Disc(40, 40, 24, [&](double dx, double dy, double d) {
    // The inner sine shifts the stripes with dx, so they wave instead of running straight.
    const double band = 0.5 + 0.5 * std::sin(dy * 0.55 + std::sin(dx * 0.2) * 1.5);
    const Rgb base = Mix({90, 70, 200}, {200, 90, 160}, band);
    // Brightest towards the upper left. The lower limit of 0.25 keeps the night side from turning
    // black, which would make it see-through.
    const double light = std::clamp(1.1 - (dx + dy + 24) / 48.0 * 0.9 - d * d * 0.3, 0.25, 1.2);
    return Scale(base, light);
  });
  ring(true);
  for (int i = 0; i < 5; ++i) c.Set(rnd.Below(80), rnd.Below(12), {40, 40, 60});  // stays dark, not key
  return c;
}

// The background tiles, 16 x 16 side by side:
// 0 space, 1 nebula, 2 plate, 3 vent plate, 4 light plate, 5 pipe, 6 hazard, 7 green lamp.
Canvas Tiles() {
  Canvas strip(128, 16);
  Random rnd(3);
  const Rgb space{6, 8, 28};
  auto plate = [&](int t, Rgb base) {
    const int ox = t * 16;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Later rules win: the lit top and left edges replace the gradient, and the dark right and
        // bottom edges replace those in the two corners where they meet.
        Rgb c = Mix(base, Scale(base, 0.7), (x + y) / 30.0);
        if (x == 0 || y == 0) c = Scale(base, 1.35);
        if (x == 15 || y == 15) c = Scale(base, 0.45);
        strip.Set(ox + x, y, c);
      }
    // Four rivets, two pixels in from each corner.
    for (int p : {2, 13})
      for (int q : {2, 13}) strip.Set(ox + p, q, Scale(base, 1.6));
  };
  for (int t = 0; t < 2; ++t)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        Rgb c = space;
        if (t == 1) {
          // Stays within 0 to 1: half, plus two waves of a quarter each.
          const double n = 0.5 + 0.25 * std::sin(x * 0.7 + y * 0.3) + 0.25 * std::sin(y * 0.9 - x * 0.2);
          c = Mix(space, {60, 20, 80}, n * 0.8);
        }
        strip.Set(t * 16 + x, y, c);
      }
  // Stars go on after the fill above, which would paint over them. v is 120 to 239, and the bluish
  // extra is capped: 239 + 30 = 269 becomes 255.
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 3; ++i) {
      const uint8_t v = uint8_t(120 + rnd.Below(120));
      strip.Set(t * 16 + rnd.Below(16), rnd.Below(16), {v, v, uint8_t(std::min(255, v + 30))});
    }
  plate(2, {90, 100, 120});
  plate(3, {80, 90, 110});
  // plate() fills its whole tile, so details such as these slots at rows 4, 6, 8 and 10 have to
  // follow it.
  for (int y = 4; y < 12; y += 2) strip.Fill(48 + 3, y, 48 + 13, y + 1, {30, 34, 44});
  plate(4, {90, 100, 120});
  strip.Disc(64 + 8, 8, 3.5, [](double, double, double d) { return Mix({200, 255, 255}, {20, 120, 170}, d); });
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      strip.Set(80 + x, y, (y < 4 || y > 11) ? space : Mix({190, 200, 210}, {60, 70, 90}, std::abs(y - 7.5) / 4.5));
  // The clamp covers rows 3 to 12, one pixel beyond the pipe on either side.
  strip.Fill(80 + 7, 3, 80 + 9, 13, {50, 55, 70});
  // Diagonal stripes four pixels wide. They repeat every 8 pixels, which divides 16, so they run
  // on unbroken between neighbouring hazard tiles.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) strip.Set(96 + x, y, ((x + y) / 4) % 2 ? Rgb{230, 190, 30} : Rgb{30, 30, 30});
  plate(7, {70, 90, 80});
  strip.Disc(112 + 8, 8, 2.5, [](double, double, double d) { return Mix({200, 255, 180}, {30, 150, 40}, d); });
  return strip;
}

// --- the bitmap font

// 5-row letter shapes; bit 7 is the leftmost column.
struct Glyph {
  char ch;
  int width;
  uint8_t rows[5];
};

// The font picture and fontchars.txt both follow this order, so the two always agree.
constexpr Glyph kGlyphs[] = {
    {'A', 4, {0x60, 0x90, 0xF0, 0x90, 0x90}}, {'B', 4, {0xE0, 0x90, 0xE0, 0x90, 0xE0}},
    {'C', 4, {0x70, 0x80, 0x80, 0x80, 0x70}}, {'D', 4, {0xE0, 0x90, 0x90, 0x90, 0xE0}},
    {'E', 4, {0xF0, 0x80, 0xE0, 0x80, 0xF0}}, {'F', 4, {0xF0, 0x80, 0xE0, 0x80, 0x80}},
    {'G', 4, {0x70, 0x80, 0xB0, 0x90, 0x70}}, {'H', 4, {0x90, 0x90, 0xF0, 0x90, 0x90}},
    {'I', 3, {0xE0, 0x40, 0x40, 0x40, 0xE0}}, {'J', 4, {0x30, 0x10, 0x10, 0x90, 0x60}},
    {'K', 4, {0x90, 0xA0, 0xC0, 0xA0, 0x90}}, {'L', 4, {0x80, 0x80, 0x80, 0x80, 0xF0}},
    {'M', 5, {0x88, 0xD8, 0xA8, 0x88, 0x88}}, {'N', 5, {0x88, 0xC8, 0xA8, 0x98, 0x88}},
    {'O', 4, {0x60, 0x90, 0x90, 0x90, 0x60}}, {'P', 4, {0xE0, 0x90, 0xE0, 0x80, 0x80}},
    {'Q', 5, {0x60, 0x90, 0x90, 0xA0, 0x58}}, {'R', 4, {0xE0, 0x90, 0xE0, 0xA0, 0x90}},
    {'S', 4, {0x70, 0x80, 0x60, 0x10, 0xE0}}, {'T', 5, {0xF8, 0x20, 0x20, 0x20, 0x20}},
    {'U', 4, {0x90, 0x90, 0x90, 0x90, 0x60}}, {'V', 5, {0x88, 0x88, 0x50, 0x50, 0x20}},
    {'W', 5, {0x88, 0x88, 0xA8, 0xA8, 0x50}}, {'X', 5, {0x88, 0x50, 0x20, 0x50, 0x88}},
    {'Y', 5, {0x88, 0x50, 0x20, 0x20, 0x20}}, {'Z', 4, {0xF0, 0x10, 0x60, 0x80, 0xF0}},
    {'0', 4, {0x60, 0xB0, 0x90, 0xD0, 0x60}}, {'1', 3, {0xC0, 0x40, 0x40, 0x40, 0xE0}},
    {'2', 4, {0xE0, 0x10, 0x60, 0x80, 0xF0}}, {'3', 4, {0xE0, 0x10, 0x60, 0x10, 0xE0}},
    {'4', 4, {0xA0, 0xA0, 0xF0, 0x20, 0x20}}, {'5', 4, {0xF0, 0x80, 0xE0, 0x10, 0xE0}},
    {'6', 4, {0x60, 0x80, 0xE0, 0x90, 0x60}}, {'7', 4, {0xF0, 0x10, 0x20, 0x40, 0x40}},
    {'8', 4, {0x60, 0x90, 0x60, 0x90, 0x60}}, {'9', 4, {0x60, 0x90, 0x70, 0x10, 0x60}},
    {':', 1, {0x00, 0x80, 0x00, 0x80, 0x00}}, {'!', 1, {0x80, 0x80, 0x80, 0x00, 0x80}},
    {'-', 3, {0x00, 0x00, 0xE0, 0x00, 0x00}}, {'.', 1, {0x00, 0x00, 0x00, 0x00, 0x80}},
    {' ', 3, {0x00, 0x00, 0x00, 0x00, 0x00}},
};

// Scale of one font dot, and the font picture's rows: markers, a free row,
// then the glyphs with a one-pixel rim.
constexpr int kDotW = 2, kDotH = 3;
// Five rows of three pixels plus the rim above and below: 17, and 19 for the whole picture.
constexpr int kGlyphHeight = 5 * kDotH + 2;
constexpr int kFontHeight = 2 + kGlyphHeight;

// Glyphs side by side, each above a run of marker pixels in row 0, with one
// key-coloured column between runs. Returns the characters in order.
Canvas Font(std::string& characters) {
  // Has to match the way x advances below: one key column at the left, then each glyph with its
  // rim and one column after it. A glyph 4 dots wide takes 4 * 2 + 2 + 1 = 11.
  int width = 1;
  for (const Glyph& g : kGlyphs) width += g.width * kDotW + 2 + 1;
  Canvas c(width, kFontHeight);
  int x = 1;
  for (const Glyph& g : kGlyphs) {
    characters += g.ch;
    const int w = g.width * kDotW + 2;
    Canvas glyph(w, kGlyphHeight);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < g.width; ++col)
        if (g.rows[row] & (0x80 >> col)) {
          const double t = (row * kDotH) / double(5 * kDotH);
          for (int dy = 0; dy < kDotH; ++dy)
            for (int dx = 0; dx < kDotW; ++dx) {
              // Height within the letter, from 0 at the top to 14/15 in the last pixel row. The
              // shade runs from pale yellow to orange, then from 0.6 on from a deeper orange to
              // red.
              const double tt = t + dy / double(5 * kDotH);
              Rgb shade = Mix({255, 250, 200}, {255, 170, 40}, tt * 1.6);
              if (tt > 0.6) shade = Mix({255, 150, 30}, {230, 60, 40}, (tt - 0.6) * 2.5);
              // The offset of 1 leaves the rim free for Outline.
              glyph.Set(1 + col * kDotW + dx, 1 + row * kDotH + dy, shade);
            }
        }
    glyph.Outline({50, 10, 40});
    c.Paste(glyph, x, 2);
    c.Fill(x, 0, x + w, 1, kMarker);
    x += w + 1;
  }
  return c;
}

// ---------------------------------------------------------------- sounds

constexpr int kRate = 22050;

// Little-endian, as RIFF wants it; bits above the lower 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Appends the characters without the terminating zero, as chunk names need.
void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

std::vector<uint8_t> Wave(const std::vector<double>& samples) {
  std::vector<uint8_t> out;
  const uint32_t dataSize = uint32_t(samples.size() * 2);
  PutText(out, "RIFF");
  // 36 counts the header after this field: 4 for "WAVE", 24 for the "fmt " chunk and 8 for the
  // "data" chunk's name and size.
  Put32(out, 36 + dataSize);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutText(out, "data");
  Put32(out, dataSize);
  // Sums of tones may exceed 1, so they are clamped before scaling. The step through int16_t gives
  // negative values their two's complement form: -1.0 becomes -30000, stored as 35536.
  for (double s : samples) Put16(out, uint16_t(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 30000))));
  return out;
}

// A tone whose frequency and loudness follow the given functions of time.
template <typename Freq, typename Level>
std::vector<double> Tone(double seconds, Freq freq, Level level, double squareness) {
  std::vector<double> s(size_t(seconds * kRate));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    // Adding up the phase keeps the wave continuous while the pitch slides; sin(2 * pi * freq(t) *
    // t) would give a wrong pitch for a changing frequency.
    phase += freq(t) / kRate;
    const double sine = std::sin(2 * M_PI * phase);
    // A squareness of 0 gives the plain sine and 1 the plain square wave, with a blend in between.
    const double square = std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
    s[i] = level(t) * (sine * (1 - squareness) + square * squareness);
  }
  return s;
}

// Level is a plain function pointer, so the lambdas passed in cannot capture anything.
std::vector<double> Noise(double seconds, double smooth, uint32_t seed, double (*level)(double)) {
  std::vector<double> s(size_t(seconds * kRate));
  Random rnd(seed);
  double y = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // A simple low-pass filter: y moves by the fraction `smooth` towards each random value, so
    // smaller values sound duller.
    y += (rnd.Unit() * 2 - 1 - y) * smooth;
    s[i] = y * level(double(i) / kRate);
  }
  return s;
}

std::vector<double> Shoot() {
  // Slides from 1400 Hz down to 420 Hz while fading to silence.
  return Tone(0.14, [](double t) { return 1400 - t * 7000; }, [](double t) { return 0.5 * (1 - t / 0.14); }, 0.6);
}

std::vector<double> Explosion() {
  auto s = Noise(0.7, 0.18, 99, [](double t) { return 1.6 * std::exp(-t * 5.5); });
  const auto thump = Tone(0.7, [](double t) { return 110 - t * 100; }, [](double t) { return 0.6 * std::exp(-t * 7); }, 0);
  // Both parts last 0.7 seconds and so have the same length; changing one duration alone could
  // make this read past the end of thump.
  for (size_t i = 0; i < s.size(); ++i) s[i] += thump[i];
  return s;
}

std::vector<double> Hurt() {
  auto s = Tone(0.45, [](double t) { return 220 - t * 300; }, [](double t) { return 0.55 * (1 - t / 0.45); }, 0.8);
  const auto crackle = Noise(0.45, 0.5, 5, [](double t) { return 0.35 * std::exp(-t * 8); });
  for (size_t i = 0; i < s.size(); ++i) s[i] += crackle[i];
  return s;
}

std::vector<double> Start() {
  std::vector<double> s;
  for (double f : {523.25, 659.25, 783.99, 1046.5}) {
    // The fade is longer than the note, which therefore ends at a quarter of its first level (1 -
    // 0.09 / 0.12) and stays distinct from the next.
    const auto note = Tone(0.09, [f](double) { return f; }, [](double t) { return 0.45 * (1 - t / 0.12); }, 0.5);
    s.insert(s.end(), note.begin(), note.end());
  }
  return s;
}

// ---------------------------------------------------------------- music

void PutBig16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v >> 8);
  out[at + 1] = uint8_t(v);
}

// The length must be even because the module states it in 2-byte words.
struct Instrument {
  const char* name;
  std::vector<int8_t> data;  // even length
  int volume;
  bool loop;  // the whole sample loops
};

// One period of a waveform, meant to be looped. shape must stay within -1 to 1, which gives -100
// to 100. A cycle of 64 samples sounds an octave below one of 32 for the same note.
std::vector<int8_t> Cycle(int length, double (*shape)(double)) {
  std::vector<int8_t> d(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) d[size_t(i)] = int8_t(std::lround(shape(double(i) / length) * 100));
  return d;
}

std::vector<int8_t> Drum(int length, double pitchStart, double pitchEnd, double noise, uint32_t seed) {
  std::vector<int8_t> d(static_cast<size_t>(length));
  Random rnd(seed);
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    const double t = double(i) / length;
    // The pitch glides in a straight line from start to end; dividing by 8287 samples a second
    // turns it into cycles per sample.
    phase += (pitchStart + (pitchEnd - pitchStart) * t) / 8287.0;
    const double v = (std::sin(2 * M_PI * phase) * (1 - noise) + (rnd.Unit() * 2 - 1) * noise) * std::pow(1 - t, 2.5);
    d[size_t(i)] = int8_t(std::lround(std::clamp(v, -1.0, 1.0) * 120));
  }
  // Drums get a repeat of one word at offset 0. Silence in that word keeps a player that goes on
  // repeating it from making a sound after the hit.
  d[0] = d[1] = 0;
  return d;
}

// Amiga periods of C-1 .. B-3.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Note number from a name like "A-2" or "C#3"; -1 for "---".
int NoteNumber(const std::string& n) {
  if (n == "---") return -1;
  static const std::string names = "C-C#D-D#E-F-F#G-G#A-A#B-";
  const size_t at = names.find(n.substr(0, 2));
  // Names are two characters each, so half the offset is the semitone. "A-2": offset 18 gives 9,
  // plus 12 for the second octave is 21, whose period is 254. Only names in the table with octaves
  // 1 to 3 give a valid index into kPeriods.
  return int(at / 2) + (n[2] - '1') * 12;
}

// One channel's entry in one row. note is an index into kPeriods, and -1 starts no note.
struct Cell {
  int instrument = 0;  // 1..31, 0 = none
  int note = -1;
  int effect = 0, param = 0;
};

using Pattern = std::vector<std::array<Cell, 4>>;  // 64 rows

// Writes a line of notes, one per given row step, into a channel.
void Line(Pattern& p, int channel, int instrument, int firstRow, int step, const std::string& notes) {
  int row = firstRow;
  // Each name takes three characters and a space; the last one may lack the space. "---" leaves
  // its cell alone but still moves on by a step, and anything past row 63 is dropped.
  for (size_t i = 0; i + 3 <= notes.size() && row < 64; i += 4, row += step) {
    const int n = NoteNumber(notes.substr(i, 3));
    if (n >= 0) p[size_t(row)][size_t(channel)] = Cell{instrument, n, 0, 0};
  }
}

// Builds the module in file order: a 1084-byte header with the title, 31 instrument entries, the
// song order and the tag, then the patterns, then the sample data.
std::vector<uint8_t> Module() {
  // Instruments: 1 lead (pulse), 2 bass (saw), 3 pad (triangle), 4 kick, 5 snare, 6 hat.
  std::vector<Instrument> inst = {
      {"lead", Cycle(32, [](double t) { return t < 0.3 ? 0.8 : -0.8; }), 40, true},
      {"bass", Cycle(64, [](double t) { return 1 - 2 * t; }), 52, true},
      {"pad", Cycle(32, [](double t) { return t < 0.5 ? 4 * t - 1 : 3 - 4 * t; }), 26, true},
      {"kick", Drum(2400, 180, 40, 0.05, 1), 64, false},
      {"snare", Drum(2200, 260, 160, 0.75, 2), 46, false},
      {"hat", Drum(500, 900, 900, 0.95, 3), 24, false},
  };

  const std::string chords[4][3] = {{"A-1", "C-2", "E-2"}, {"F-1", "A-1", "C-2"}, {"C-2", "E-2", "G-2"},
                                    {"G-1", "B-1", "D-2"}};
  // Fills channels 1 to 3 with bass, chords and drums, one chord per bar of 16 rows. Channel 0 is
  // left to the melody.
  auto base = [&](Pattern& p, bool busy) {
    for (int bar = 0; bar < 4; ++bar) {
      const int r = bar * 16;
      const std::string& root = chords[bar][0];
      // An octave below the root, but never below octave 1, where kPeriods begins: "C-2" becomes
      // "C-1", while "A-1" stays.
      const std::string low = root.substr(0, 2) + char(root[2] - 1 < '1' ? '1' : root[2] - 1);
      Line(p, 1, 2, r, 2, low + " " + low + " " + root + " " + low + " " + low + " " + root + " " + low + " " + root);
      for (int k = 0; k < 4; ++k) {
        // Plays the chord one note at a time an octave up, on rows 2, 6, 10 and 14 of the bar; the
        // fourth note is the root again.
        const std::string up = chords[bar][k % 3].substr(0, 2) + char(chords[bar][k % 3][2] + 1);
        p[size_t(r + k * 4 + 2)][2] = Cell{3, NoteNumber(up), 0, 0};
      }
      // A channel holds one entry per row, so the drums take turns: kick on rows 0 and 8, snare on
      // 4 and 12, and the hats in between on 2, 6, 10 and 14.
      p[size_t(r)][3] = Cell{4, NoteNumber("C-2"), 0, 0};
      p[size_t(r + 8)][3] = Cell{4, NoteNumber("C-2"), 0, 0};
      p[size_t(r + 4)][3] = Cell{5, NoteNumber("C-2"), 0, 0};
      p[size_t(r + 12)][3] = Cell{5, NoteNumber("C-2"), 0, 0};
      if (busy)
        for (int k = 2; k < 16; k += 4) p[size_t(r + k)][3] = Cell{6, NoteNumber("C-3"), 0, 0};
    }
  };
  std::vector<Pattern> patterns(3, Pattern(64));
  base(patterns[0], false);
  base(patterns[1], true);
  base(patterns[2], true);
  Line(patterns[1], 0, 1, 0, 2,
       "A-2 --- C-3 --- E-3 --- D-3 C-3 A-2 --- --- --- C-3 --- A-2 --- "
       "C-3 --- A-2 --- F-2 --- --- --- E-3 --- D-3 --- C-3 --- --- --- ");
  Line(patterns[2], 0, 1, 0, 2,
       "E-3 --- D-3 --- C-3 --- A-2 --- G-2 --- A-2 --- C-3 --- --- --- "
       "D-3 --- C-3 --- B-2 --- G-2 --- B-2 --- D-3 --- G-3 --- --- --- ");
  // Pattern 0 has no melody, so this cell is free, and as the song starts with that pattern the
  // speed is set from the first row.
  patterns[0][0][0] = Cell{0, -1, 0xF, 5};  // speed 5 ticks a row

  const std::vector<int> order = {0, 1, 0, 2};

  // Starts zeroed, so unused instrument entries and the padding after names need no further
  // writing.
  std::vector<uint8_t> out(1084, 0);
  std::memcpy(out.data(), "zub demo tune", 13);
  for (size_t i = 0; i < 31; ++i) {
    const size_t at = 20 + i * 30;
    if (i < inst.size()) {
      std::memcpy(&out[at], inst[i].name, std::strlen(inst[i].name));
      const size_t words = inst[i].data.size() / 2;
      PutBig16(out, at + 22, uint32_t(words));
      out[at + 24] = 0;
      out[at + 25] = uint8_t(inst[i].volume);
      PutBig16(out, at + 26, 0);
      // Looping instruments repeat all their data; the others get the one-word repeat.
      PutBig16(out, at + 28, inst[i].loop ? uint32_t(words) : 1);
    } else {
      PutBig16(out, at + 28, 1);
    }
  }
  out[950] = uint8_t(order.size());
  out[951] = 127;
  for (size_t i = 0; i < order.size(); ++i) out[952 + i] = uint8_t(order[i]);
  std::memcpy(&out[1080], "M.K.", 4);
  for (const Pattern& p : patterns)
    for (const auto& row : p)
      for (const Cell& c : row) {
        const int period = c.note >= 0 ? kPeriods[c.note] : 0;
        // The instrument number is split over bytes 0 and 2, around the 12-bit period. Instrument
        // 2 with period 254 (0x0FE) and no effect gives 00 FE 20 00.
        out.push_back(uint8_t((c.instrument & 0xF0) | ((period >> 8) & 0x0F)));
        out.push_back(uint8_t(period & 0xFF));
        out.push_back(uint8_t(((c.instrument & 0x0F) << 4) | (c.effect & 0x0F)));
        out.push_back(uint8_t(c.param));
      }
  // Samples follow in the order of their header entries and without gaps, as a player finds each
  // one by adding up the lengths before it.
  for (const Instrument& i : inst)
    for (int8_t v : i.data) out.push_back(uint8_t(v));
  return out;
}

// ---------------------------------------------------------------- output

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts too,
  // since buffered data may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_demo_assets OUTDIR\n", stderr);
    return 2;
  }
  // The directory has to exist already; nothing here creates it.
  const std::string dir = std::string(argv[1]) + "/";
  std::string characters;
  // Runs before the files are written because it also fills `characters`, which goes into
  // fontchars.txt.
  const Canvas font = Font(characters);
  const struct {
    const char* name;
    Canvas picture;
  } pictures[] = {{"ship.png", Ship()},   {"saucer.png", Saucer()}, {"spinner.png", Spinner()},
                  {"rock.png", Rock()},   {"boom.png", Boom()},     {"shots.png", Shots()},
                  {"planet.png", Planet()}, {"tiles.png", Tiles()}, {"font.png", font}};
  bool ok = true;
  // The call stands before `&& ok`, here and below, so one failure does not stop the remaining
  // files from being written.
  for (const auto& p : pictures) ok = p.picture.Save(dir + p.name) && ok;
  // The font's characters in glyph order, for loadgfxfont.
  ok = WriteBytes(dir + "fontchars.txt", std::vector<uint8_t>(characters.begin(), characters.end())) && ok;
  ok = WriteBytes(dir + "shoot.wav", Wave(Shoot())) && ok;
  ok = WriteBytes(dir + "boom.wav", Wave(Explosion())) && ok;
  ok = WriteBytes(dir + "hurt.wav", Wave(Hurt())) && ok;
  ok = WriteBytes(dir + "start.wav", Wave(Start())) && ok;
  ok = WriteBytes(dir + "tune.mod", Module()) && ok;
  if (!ok) {
    std::fprintf(stderr, "make_demo_assets: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
