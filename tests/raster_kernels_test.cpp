// The SIMD kernels against the scalar code: the same drawing at every level
// this CPU runs must leave the very same pixels. The normal build sweeps
// every case; the sanitizer build, and any run with CI or
// ZUB_TEST_SWEEP=sample set, takes a seeded sample of them
// (ZUB_TEST_SWEEP=full forces the sweep).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/raster_kernels.h"
#include "graphics/rasterizer.h"
#include "graphics/simd_level.h"

namespace zub {
namespace {

// The order of the checks is their priority: ZUB_TEST_SWEEP beats CI, and CI beats the kind of
// build. A value other than full or sample is ignored, and the later checks decide.
bool FullSweep() {
  const char* sweep = std::getenv("ZUB_TEST_SWEEP");
  if (sweep && std::string(sweep) == "full") return true;
  if (sweep && std::string(sweep) == "sample") return false;
  // Only the presence of the variable counts, so an empty CI also selects the sample.
  if (std::getenv("CI")) return false;
#if defined(ZUB_SANITIZED)
  return false;
#else
  return true;
#endif
}

// The scalar level is left out because it is what the others are measured against. The comparison
// relies on SimdLevel values rising with the instruction sets. Where the CPU offers nothing beyond
// scalar the list is empty, and the loops over it check nothing.
std::vector<SimdLevel> SimdLevelsHere() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : kSimdLevels)
    if (level != SimdLevel::kScalar && level <= CpuSimdLevel()) levels.push_back(level);
  return levels;
}

// The factor is pi / 180, so 90 degrees give about 1.5708 radians.
float AngleOfDegree(int degree) { return static_cast<float>(degree) * 0.0174532924f; }

// Which cases of a sweep run: all of them, or a seeded share.
class Cases {
 public:
  // The seed is fixed by the caller, so a sampled run picks the same cases each time.
  Cases(uint32_t seed, double sampleShare) : pick_(seed), share_(FullSweep() ? 1.0 : sampleShare) {}
  // At a full share the generator is not touched. It is separate from the one in Rig, so picking
  // does not disturb the pictures. Random values a test draws from the Rig after Take() do differ
  // between a sample and a full sweep, because skipped cases do not draw them.
  bool Take() { return share_ >= 1.0 || std::uniform_real_distribution<double>(0, 1)(pick_) < share_; }

 private:
  std::mt19937 pick_;
  double share_;
};

// Pixels with runs and a share of key pixels, as sprites have.
void Scribble(Surface& s, std::mt19937& rng, int keyPercent, Color565 key) {
  // percent gives 0 to 99, so a keyPercent of 0 never chooses the key and 100 always does. Runs
  // are at least one pixel long, which keeps the loop over x moving, and they are cut at the end
  // of the row.
  std::uniform_int_distribution<int> percent(0, 99), value(0, 0xFFFF), run(1, 9);
  for (int y = 0; y < s.Height(); ++y) {
    Color565* row = s.Row(y);
    for (int x = 0; x < s.Width();) {
      const Color565 c = percent(rng) < keyPercent ? key : static_cast<Color565>(value(rng));
      for (int n = run(rng); n > 0 && x < s.Width(); --n) row[x++] = c;
    }
  }
}

// A negative key means no colour key. Colours have 16 bits, so -1 can never be mistaken for one,
// and keyPercent is then ignored.
std::unique_ptr<Surface> RandomSurface(std::mt19937& rng, int w, int h, int32_t key, int keyPercent = 30) {
  auto s = Surface::Create(w, h);
  Scribble(*s, rng, key < 0 ? 0 : keyPercent, static_cast<Color565>(key < 0 ? 0 : key));
  s->SetColorKey(key);
  return s;
}

// A random target drawn on at the scalar level and at every SIMD level, the
// copies compared after every drawing.
class Rig {
 public:
  // Index 0 of the three vectors belongs to the scalar level, which Same() takes as its reference;
  // the levels this CPU has follow. The default width of 83 is odd, so rows do not split into
  // whole vectors.
  explicit Rig(uint32_t seed, int width = 83, int height = 71)
      : rng_(seed), base_(Surface::Create(width, height)) {
    Scribble(*base_, rng_, 0, 0);
    levels_.push_back(SimdLevel::kScalar);
    for (SimdLevel level : SimdLevelsHere()) levels_.push_back(level);
    for (SimdLevel level : levels_) {
      targets_.push_back(Surface::Create(width, height));
      // The rasterizer is given a plain pointer to the surface. It stays valid when targets_
      // grows, because only the owning pointers move and not the surfaces.
      rasterizers_.push_back(std::make_unique<Rasterizer>(targets_.back().get()));
      rasterizers_.back()->UseSimdLevel(level);
    }
    Reset();
  }

  std::mt19937& Rng() { return rng_; }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  Rect Bounds() const { return base_->Bounds(); }

  // Every target back to the random start.
  void Reset() {
    // The padding is copied along with the pixels. Same() compares it too, so all the targets have
    // to start out equal there.
    const size_t size = static_cast<size_t>(base_->Stride()) * base_->Height() + Surface::kPadPixels;
    for (auto& t : targets_) std::memcpy(t->Pixels(), base_->Pixels(), size * sizeof(Color565));
  }

  // Sets clip and level, draws on every target and compares them with the
  // scalar one. On a difference reports it with `what()` and returns false.
  bool Same(const Rect& clip, uint8_t level, const std::function<void(Rasterizer&, Surface&)>& draw,
            const std::function<std::string()>& what) {
    // draw runs once for each level, so it must do the same thing every time. Random values have
    // to be picked before the call and captured; drawing them from Rng() inside would give every
    // level a different picture.
    for (size_t k = 0; k < levels_.size(); ++k) {
      rasterizers_[k]->SetRenderTarget(targets_[k].get());
      rasterizers_[k]->SetClipRect(clip);
      rasterizers_[k]->SetBlending(level);
      draw(*rasterizers_[k], *targets_[k]);
    }
    // The whole buffer, padding and all: a kernel writes nothing outside the
    // pixels it draws.
    const Surface& reference = *targets_[0];
    const size_t size = static_cast<size_t>(reference.Stride()) * reference.Height() + Surface::kPadPixels;
    for (size_t k = 1; k < levels_.size(); ++k) {
      const Color565* got = targets_[k]->Pixels();
      const Color565* want = reference.Pixels();
      if (std::memcmp(got, want, size * sizeof(Color565)) == 0) continue;
      // memcmp has just found a difference, so the search is sure to stop. The position is worked
      // out from the stride, so an x at or beyond the width means that the kernel wrote into the
      // padding.
      size_t at = 0;
      while (got[at] == want[at]) ++at;
      ADD_FAILURE() << SimdLevelName(levels_[k]) << " differs from scalar at (" << at % reference.Stride()
                    << ", " << at / reference.Stride() << "): " << got[at] << " vs " << want[at] << " after "
                    << what() << " (clip " << clip.left << "," << clip.top << "," << clip.right << ","
                    << clip.bottom << ", level " << int{level} << ")";
      return false;
    }
    ++drawings_;
    // Drawings pile up on the targets, so blends also meet what earlier ones left. Starting again
    // after 64 brings back the random background that covering drawings wear away.
    if (drawings_ % 64 == 0) Reset();
    return true;
  }

  // A clip rectangle inside the target, at least a pixel, often the whole.
  Rect RandomClip() {
    // One call in four gives the whole target. Otherwise right and bottom are drawn from one past
    // left and top, so the rectangle always holds a pixel.
    if (Uniform(0, 3) == 0) return Bounds();
    const int l = Uniform(0, base_->Width() - 1), t = Uniform(0, base_->Height() - 1);
    // Values in braces are evaluated from left to right, so a seed always gives the same
    // rectangle. As arguments of an ordinary function call, the two draws could come in either
    // order.
    return {l, t, Uniform(l + 1, base_->Width()), Uniform(t + 1, base_->Height())};
  }

  // Positions of an object of `size` along one axis that put it inside the
  // clip [lo, hi) and cut it at either edge by every amount.
  static std::vector<int> Crossings(int lo, int hi, int size) {
    // For lo 10, hi 20 and size 3 the first loop gives 7 to 11, from just outside the left edge to
    // just inside it. The second gives 16 to 20, from just inside the right edge to just outside,
    // and the last place is 13, in the middle. That makes 2 * size + 5 places, some of them
    // repeated when the clip is small.
    std::vector<int> at;
    for (int p = lo - size; p <= lo + 1; ++p) at.push_back(p);
    for (int p = hi - size - 1; p <= hi; ++p) at.push_back(p);
    at.push_back((lo + hi - size) / 2);
    return at;
  }

 private:
  std::mt19937 rng_;
  std::unique_ptr<Surface> base_;
  std::vector<SimdLevel> levels_;
  std::vector<std::unique_ptr<Surface>> targets_;
  // Declared after targets_, so the rasterizers are destroyed before the surfaces they point to.
  std::vector<std::unique_ptr<Rasterizer>> rasterizers_;
  int drawings_ = 0;
};

// Callers wrap this in the `what` function, which runs only after a difference, so the many cases
// that pass build no strings. The key is printed in decimal, with -1 for none.
std::string Describe(const char* op, std::initializer_list<long> values) {
  std::string s = op;
  for (long v : values) s += " " + std::to_string(v);
  return s;
}

TEST(RasterKernels, EveryLevelThisCpuRunsIsChecked) {
  const std::vector<SimdLevel> levels = SimdLevelsHere();
#if defined(__x86_64__)
  // Every x86-64 CPU has SSE2, so an empty list here would mean that detection failed and that the
  // other tests compare nothing.
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), SimdLevel::kSse2);
#endif
  // If UseSimdLevel quietly settled for a lower level, the comparisons would still pass without
  // testing the level they name. Reading the level back rules that out.
  for (SimdLevel level : levels) {
    Rasterizer r;
    r.UseSimdLevel(level);
    EXPECT_EQ(r.GetSimdLevel(), level);
  }
  std::printf("SIMD levels checked against scalar:");
  for (SimdLevel level : levels) std::printf(" %s", SimdLevelName(level));
  std::printf(" (%s)\n", FullSweep() ? "full sweep" : "sample");
}

// Every pair of channel values at every level, through a blended blit and
// a blended fill: the lanes work per channel, so this is every case.
TEST(RasterKernels, BlendOfEveryChannelPairAtEveryLevel) {
  auto source = Surface::Create(4096, 1), target = Surface::Create(4096, 1);
  for (int k = 0; k < 4096; ++k) {
    const int green = k, redBlue = k % 1024;  // green pairs 64 x 64, red and blue pairs 32 x 32
    // Multiplying by 7, an odd number, only reorders the 1024 pairs, so blue meets all of them as
    // well, but mostly in other pixels than red. For k = 100 red pairs 3 with 4, blue 21 with 28
    // and green 1 with 36, so a kernel that mixed up channels would show.
    const int rd = redBlue / 32, rs = redBlue % 32, bd = (k * 7) % 1024 / 32, bs = (k * 7) % 32;
    target->Row(0)[k] = static_cast<Color565>((rd << 11) | ((green / 64) << 5) | bd);
    source->Row(0)[k] = static_cast<Color565>((rs << 11) | ((green % 64) << 5) | bs);
  }
  for (SimdLevel simd : SimdLevelsHere()) {
    for (int level = 0; level < 256; ++level) {
      auto out = Surface::Create(4096, 1);
      std::memcpy(out->Pixels(), target->Pixels(), 4096 * sizeof(Color565));
      Rasterizer r(out.get());
      r.UseSimdLevel(simd);
      r.SetBlending(static_cast<uint8_t>(level));
      r.Blit(0, 0, *source);
      // The expected value comes from the formula for single pixels and not from a scalar blit, so
      // the result does not rest on another drawing routine.
      for (int k = 0; k < 4096; ++k) {
        const Color565 want =
            Rasterizer::Blend(target->Row(0)[k], source->Row(0)[k], static_cast<uint8_t>(level));
        ASSERT_EQ(out->Row(0)[k], want) << SimdLevelName(simd) << " level " << level << " pixel " << k;
      }
      // A fill mixes one colour into every value of each channel.
      const Color565 color = source->Row(0)[(level * 37) % 4096];
      // The blit has overwritten the row, and the fill must start again from the known target
      // values.
      std::memcpy(out->Pixels(), target->Pixels(), 4096 * sizeof(Color565));
      r.FillRect(out->Bounds(), color);
      for (int k = 0; k < 4096; ++k)
        ASSERT_EQ(out->Row(0)[k], Rasterizer::Blend(target->Row(0)[k], color, static_cast<uint8_t>(level)))
            << SimdLevelName(simd) << " fill level " << level << " pixel " << k;
    }
  }
}

TEST(RasterKernels, BlitsMatchScalar) {
  Rig rig(11);
  Cases cases(12, 0.25);
  // A 512-bit register holds 32 pixels of 16 bits, so widths up to 70 cover every remainder after
  // none and after one full vector, and a few after two.
  for (int width = 1; width <= 70; ++width)
    for (int height : {1, 2, 7, 33})
      for (int32_t key : {-1, 0xF81F})
        for (int round = 0; round < 3; ++round) {
          auto sprite = RandomSurface(rig.Rng(), width, height, key);
          const Rect clip = rig.RandomClip();
          const std::vector<int> xs = Rig::Crossings(clip.left, clip.right, width);
          const std::vector<int> ys = Rig::Crossings(clip.top, clip.bottom, height);
          // The longest list of x places has 2 * 70 + 5 = 145 entries, fewer than the 256 levels,
          // so a full sweep visits each x in every round. The sprite and the clip are made before
          // Take() and are therefore the same in a sample.
          for (int level = 0; level < 256; ++level) {
            if (!cases.Take()) continue;
            const int x = xs[static_cast<size_t>(level + round * 17) % xs.size()];
            const int y = ys[static_cast<size_t>(level * 7 + round * 5) % ys.size()];
            // For a 10 x 7 sprite the rectangle takes columns -1 to 6 and rows 1 to 7, of which
            // column -1 and row 7 do not exist. For a sprite one row high, no row of it lies on
            // the sprite.
            const bool part = level % 5 == 0;  // a source rectangle, partly off the sprite
            const Rect from{-1, 1, width / 2 + 2, height + 1};
            ASSERT_TRUE(rig.Same(
                clip, static_cast<uint8_t>(level),
                [&](Rasterizer& r, Surface&) { r.Blit(x, y, *sprite, part ? &from : nullptr); },
                [&] {
                  return Describe("Blit x y w h key part", {x, y, width, height, key, part});
                }));
          }
        }
}

TEST(RasterKernels, FillsMatchScalar) {
  Rig rig(21);
  Cases cases(22, 0.25);
  for (int width = 1; width <= 70; ++width)
    for (int height : {1, 3, 40})
      for (int round = 0; round < 3; ++round) {
        const Rect clip = rig.RandomClip();
        const std::vector<int> xs = Rig::Crossings(clip.left, clip.right, width);
        const std::vector<int> ys = Rig::Crossings(clip.top, clip.bottom, height);
        for (int level = 0; level < 256; ++level) {
          if (!cases.Take()) continue;
          const int x = xs[static_cast<size_t>(level + round * 13) % xs.size()];
          const int y = ys[static_cast<size_t>(level * 3 + round) % ys.size()];
          const Color565 color = static_cast<Color565>(rig.Uniform(0, 0xFFFF));
          // The three shapes overlap, so later ones blend over earlier ones. With a width or
          // height of 1 the rectangle for DrawRect has no area, and the levels must agree on that
          // as well.
          ASSERT_TRUE(rig.Same(
              clip, static_cast<uint8_t>(level),
              [&](Rasterizer& r, Surface&) {
                r.FillRect({x, y, x + width, y + height}, color);
                r.DrawHLine(x, y + 1, width, color);
                r.DrawRect({x + 1, y + 1, x + width, y + height}, color);
              },
              [&] {
                return Describe("FillRect, DrawHLine, DrawRect x y w h color", {x, y, width, height, color});
              }));
        }
      }
  for (int level = 0; level < 256; level += 3)
    ASSERT_TRUE(rig.Same(
        rig.RandomClip(), static_cast<uint8_t>(level),
        [&](Rasterizer& r, Surface&) {
          // level * 257 runs from 0 up to 65535, the two ends of the colour range. Radii go from 0
          // to 39 around row 30, so the larger circles are cut by the top edge.
          r.Clear(static_cast<Color565>(level * 257));
          r.FillCircle(40, 30, level % 40, static_cast<Color565>(level * 131));
        },
        [&] { return Describe("Clear, FillCircle", {level}); }));
}

TEST(RasterKernels, StretchesMatchScalar) {
  Rig rig(31);
  Cases cases(32, 0.25);
  const int sizes[][2] = {{1, 1}, {2, 3}, {5, 5}, {16, 9}, {32, 32}, {33, 17}, {70, 4}, {7, 70}};
  for (const auto& size : sizes)
    for (int32_t key : {-1, 0x0000}) {
      auto sprite = RandomSurface(rig.Rng(), size[0], size[1], key);
      // In a full sweep 4000 cases bring every level round at least 15 times for each sprite and
      // key.
      for (int k = 0; k < 4000; ++k) {
        if (!cases.Take()) continue;
        const Rect clip = rig.RandomClip();
        const int level = k % 256;
        // Scaled up, down and not at all; mirrored and partly off the image.
        const int dw = rig.Uniform(1, 140), dh = rig.Uniform(1, 100);
        // From touching the clip's left or top edge on the outside to touching the opposite one,
        // so some places draw nothing at all.
        const int x = rig.Uniform(clip.left - dw, clip.right), y = rig.Uniform(clip.top - dh, clip.bottom);
        Rect from = sprite->Bounds();
        // The corners are picked independently of each other, so the rectangle can reach three
        // pixels off the image, be empty or run backwards.
        if (k % 3 == 1)
          from = {rig.Uniform(-3, 3), rig.Uniform(-3, 3), rig.Uniform(-3, size[0] + 3),
                  rig.Uniform(-3, size[1] + 3)};
        // Swapping left and right mirrors the image; a rectangle that already ran backwards is
        // turned the right way round again.
        if (k % 7 == 2) std::swap(from.left, from.right);
        ASSERT_TRUE(rig.Same(
            clip, static_cast<uint8_t>(level),
            [&](Rasterizer& r, Surface&) {
              r.BlitStretch({x, y, x + dw, y + dh}, *sprite, &from);
            },
            [&] {
              return Describe(
                  "BlitStretch to x y w h from l t r b of w h key",
                  {x, y, dw, dh, from.left, from.top, from.right, from.bottom, size[0], size[1], key});
            }));
      }
    }
}

TEST(RasterKernels, RotationsAtEveryAngleMatchScalar) {
  Rig rig(41);
  Cases cases(42, 0.25);
  const int sizes[][2] = {{1, 1}, {2, 3}, {5, 5}, {17, 9}, {32, 32}, {70, 3}, {33, 64}};
  for (const auto& size : sizes)
    for (int32_t key : {-1, 0xFFFF}) {
      auto sprite = RandomSurface(rig.Rng(), size[0], size[1], key);
      for (int degree = 0; degree < 360; ++degree)
        for (int place = 0; place < 8; ++place) {
          if (!cases.Take()) continue;
          const Rect clip = rig.RandomClip();
          // The centre inside, or near an edge of the clip so rows are cut.
          const int reach = (size[0] + size[1]) / 2;
          // Half the sum of the sides is at least half the diagonal, so at the far ends of the
          // range the sprite is outside the clip at any angle. For 33 x 64 the reach is 48 and
          // half the diagonal about 36.
          const int x =
              place == 0 ? (clip.left + clip.right) / 2 : rig.Uniform(clip.left - reach, clip.right + reach);
          const int y =
              place == 0 ? (clip.top + clip.bottom) / 2 : rig.Uniform(clip.top - reach, clip.bottom + reach);
          // Steps of 8 give each place 32 different levels, and the multiples of 31 leave a
          // different remainder by 8 for each of the eight places. Together any 32 degrees in a
          // row go through all 256 levels.
          const int level = (degree * 8 + place * 31) % 256;
          ASSERT_TRUE(rig.Same(
              clip, static_cast<uint8_t>(level),
              [&](Rasterizer& r, Surface&) { r.BlitRotated(x, y, AngleOfDegree(degree), *sprite); },
              [&] {
                return Describe("BlitRotated x y degree of w h key", {x, y, degree, size[0], size[1], key});
              }));
        }
    }
}

TEST(RasterKernels, RotatedStretchesMatchScalar) {
  Rig rig(51);
  auto sprite = RandomSurface(rig.Rng(), 20, 13, 0xF81F);
  for (int degree = 0; degree < 360; degree += 7) {
    // Each level gets a scratch surface of its own, so none sees pixels that another left there.
    // The list keeps them all alive until the comparison is over.
    auto scratches = std::make_shared<std::vector<std::unique_ptr<Surface>>>();
    const int sw = 1 + degree % 45, sh = 1 + degree % 31;
    // Always inside the 20 x 13 sprite: left is 0 to 4 and right 18 to 20.
    const Rect from{degree % 5, 0, 20 - degree % 3, 13};
    ASSERT_TRUE(rig.Same(
        rig.RandomClip(), static_cast<uint8_t>(degree % 256),
        [&](Rasterizer& r, Surface&) {
          scratches->push_back(Surface::Create(sw, sh));
          r.BlitRotatedStretch(41, 35, AngleOfDegree(degree), *sprite, *scratches->back(), &from);
        },
        [&] {
          return Describe("BlitRotatedStretch degree scratch w h", {degree, sw, sh});
        }));
  }
}

// An image drawn onto itself reads what the same drawing wrote before.
TEST(RasterKernels, DrawingOntoItselfMatchesScalar) {
  Rig rig(61, 64, 48);
  auto from = Rect{3, 2, 40, 30};
  for (int k = 0; k < 200; ++k) {
    // The source is 37 x 28 and the shift at most 9 either way, so source and destination of the
    // blit always overlap.
    const int level = (k * 37) % 256, dx = rig.Uniform(-9, 9), dy = rig.Uniform(-9, 9);
    const int32_t key = k % 2 ? -1 : 0x1234;
    ASSERT_TRUE(rig.Same(
        rig.Bounds(), static_cast<uint8_t>(level),
        [&](Rasterizer& r, Surface& target) {
          // Set on every pass, because the target keeps the key of the pass before; -1 takes it
          // off again.
          target.SetColorKey(key);
          // The target holds random colours, in which the key may not occur. This pixel lies
          // inside `from`, so the drawings are sure to meet one to leave out.
          target.Row(5)[7] = 0x1234;
          r.Blit(from.left + dx, from.top + dy, target, &from);
          r.BlitStretch({dx, dy, dx + 50, dy + 40}, target, &from);
          r.BlitRotated(30 + dx, 20 + dy, AngleOfDegree(k), target);
        },
        [&] {
          return Describe("self Blit, BlitStretch, BlitRotated dx dy key", {dx, dy, key});
        }));
  }
}

// Widening for a window's texture: the reference gives bit replication with
// alpha 255 in both channel orders, and every level gives the reference for
// every colour and for rows of every width up to a few vectors, writing
// nothing outside them.
TEST(RasterKernels, WideningMatchesScalar) {
  // Replication repeats the top bits of a channel below it: in 0x8410 red is 10000 and becomes
  // 10000100, or 0x84, while green is 100000 and becomes 10000010, or 0x82. These fixed values are
  // needed because the comparisons below only show that kernels and scalar code agree, not that
  // either is right.
  struct Known {
    Color565 in;
    uint32_t redHigh, redLow;
  } known[] = {{0x0000, 0xFF000000, 0xFF000000}, {0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
               {0xF800, 0xFFFF0000, 0xFF0000FF}, {0x07E0, 0xFF00FF00, 0xFF00FF00},
               {0x001F, 0xFF0000FF, 0xFFFF0000}, {0x8410, 0xFF848284, 0xFF848284},
               {0x0821, 0xFF080408, 0xFF080408}};
  for (const Known& k : known)
    for (bool redLow : {false, true}) {
      uint32_t out = 0;
      WidenRows({&out, 1, &k.in, 1, 1, 1, redLow}, nullptr);
      EXPECT_EQ(out, redLow ? k.redLow : k.redHigh) << std::hex << k.in;
    }

  std::vector<Color565> every(65536);
  for (uint32_t c = 0; c < 65536; ++c) every[c] = static_cast<Color565>(c);
  constexpr uint32_t kGuard = 0x5A5A5A5A;
  std::mt19937 rng(31);
  for (SimdLevel level : SimdLevelsHere()) {
    const RasterKernels* kernels = KernelsFor(level);
    for (bool redLow : {false, true}) {
      std::vector<uint32_t> want(65536), got(65536);
      // With a height of 1 there is no second row to step to, so the strides can be 0.
      WidenRows({want.data(), 0, every.data(), 0, 65536, 1, redLow}, nullptr);
      WidenRows({got.data(), 0, every.data(), 0, 65536, 1, redLow}, kernels);
      ASSERT_EQ(got, want) << SimdLevelName(level) << " redLow " << redLow;
      // A 512-bit register holds 16 widened pixels, so 100 goes through six of them with 4 left
      // over.
      for (int width = 1; width <= 100; ++width)
        for (int height : {1, 3}) {
          auto src = RandomSurface(rng, width, height, -1);
          const ptrdiff_t stride = width + 3;  // a texture's pitch may exceed its width
          // Four guard values lie before the first row, three after each row and four more at the
          // end. For width 5 and height 3 that is 8 * 3 + 8 = 32 values. Whole vectors are
          // compared, so a kernel that writes into a gap is caught.
          std::vector<uint32_t> a(static_cast<size_t>(stride) * height + 8, kGuard), b = a;
          WidenRows({a.data() + 4, stride, src->Pixels(), src->Stride(), width, height, redLow}, nullptr);
          WidenRows({b.data() + 4, stride, src->Pixels(), src->Stride(), width, height, redLow}, kernels);
          ASSERT_EQ(b, a) << SimdLevelName(level) << " width " << width << " height " << height;
        }
    }
  }
}

TEST(SimdLevel, NamesAndFallback) {
  for (SimdLevel level : kSimdLevels) EXPECT_EQ(ParseSimdLevel(SimdLevelName(level)), level);
  // Names are matched with their case, so only the lower-case form counts.
  EXPECT_FALSE(ParseSimdLevel("AVX2").has_value());
  EXPECT_EQ(UsableSimdLevel(SimdLevel::kScalar), SimdLevel::kScalar);
  EXPECT_LE(UsableSimdLevel(SimdLevel::kAvx512), CpuSimdLevel());

  // One string goes through all the calls: it must stay empty while the wish can be met, and a
  // later message must replace the earlier one and not be added to it.
  std::string note;
  // A null pointer stands for a variable that is not set. The best level is passed in, so these
  // results do not depend on the CPU running the test.
  EXPECT_EQ(ResolveSimdLevel(nullptr, SimdLevel::kAvx2, note), SimdLevel::kAvx2);
  EXPECT_EQ(note, "");
  // A level below the best is taken as asked, without a note.
  EXPECT_EQ(ResolveSimdLevel("sse2", SimdLevel::kAvx2, note), SimdLevel::kSse2);
  EXPECT_EQ(note, "");
  EXPECT_EQ(ResolveSimdLevel("avx512", SimdLevel::kAvx2, note), SimdLevel::kAvx2);
  EXPECT_EQ(note, "zub: ZUB_SIMD=avx512 is beyond this CPU; using avx2");
  EXPECT_EQ(ResolveSimdLevel("fast", SimdLevel::kSse2, note), SimdLevel::kSse2);
  EXPECT_EQ(note, "zub: ZUB_SIMD=fast names no level (scalar, sse2, avx2, avx512); using sse2");
}

}  // namespace
}  // namespace zub
