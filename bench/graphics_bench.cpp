// Drawing speed on a 240 x 320 RGB565 target, next to SDL2's software
// blitter doing the same work in the same run. Prints zub/SDL time ratios
// at the end (below 1 means zub is faster).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "graphics/glyph_cache.h"
#include "graphics/rasterizer.h"

namespace {

constexpr int kW = 240, kH = 320, kSprite = 32;
// Full red and blue without green in RGB565. The art in MakeSprite has to stay off this value, or
// the keyed blits would leave holes in it.
constexpr zub::Color565 kKey = 0xF81F;

// A sprite with a ring of key pixels, like game art.
std::unique_ptr<zub::Surface> MakeSprite() {
  auto s = zub::Surface::Create(kSprite, kSprite);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) {
      // Art reaches 14 pixels from (16, 16), since 14 * 14 = 196 is within 200, so x stops at 30
      // there. With y * 33 + 7 at most 997, nothing carries into the red bits, which start at
      // 2048; red 31, which the key needs, cannot occur in the art.
      const int dx = x - 16, dy = y - 16;
      s->Row(y)[x] = dx * dx + dy * dy > 200 ? kKey : static_cast<zub::Color565>(x * 2048 + y * 33 + 7);
    }
  s->SetColorKey(kKey);
  return s;
}

// Positions spread over the target, some partly outside.
struct Positions {
  int x[64], y[64];
  Positions() {
    for (int i = 0; i < 64; ++i) {
      // x spans -16 to 239 and y -16 to 319, so a 32-pixel sprite keeps at least one row and one
      // column on the target. Entry 7 gives 259 % 256 - 16 = -13 and 371 % 336 - 16 = 19, hanging
      // over the left edge.
      x[i] = (i * 37) % (kW + 16) - 16;
      y[i] = (i * 53) % (kH + 16) - 16;
    }
  }
} const kPos;

struct Zub {
  std::unique_ptr<zub::Surface> target = zub::Surface::Create(kW, kH);
  std::unique_ptr<zub::Surface> sprite = MakeSprite();
  // Has to stay below target: members are initialised in declaration order, and this one takes
  // target's pointer.
  zub::Rasterizer r{target.get()};
};

void ZubBlitKeyed(benchmark::State& state) {
  Zub z;
  int i = 0;
  for (auto _ : state) {
    // The mask wraps the count onto the 64 positions, so iteration 64 starts again at entry 0.
    z.r.Blit(kPos.x[i & 63], kPos.y[i & 63], *z.sprite);
    ++i;
  }
  benchmark::DoNotOptimize(z.target->Pixels());
}

void ZubBlitBlended(benchmark::State& state) {
  Zub z;
  z.r.SetBlending(128);
  int i = 0;
  for (auto _ : state) {
    z.r.Blit(kPos.x[i & 63], kPos.y[i & 63], *z.sprite);
    ++i;
  }
  benchmark::DoNotOptimize(z.target->Pixels());
}

void ZubFillRectBlended(benchmark::State& state) {
  Zub z;
  z.r.SetBlending(128);
  int i = 0;
  for (auto _ : state) {
    // The rectangle is given by its corners, unlike SDL's width and height. 0x39E7 holds the
    // fields 7, 15 and 7, which widen to 0x38, 0x3C and 0x38, the colour SdlFillRectBlended sets.
    z.r.FillRect({kPos.x[i & 63], kPos.y[i & 63], kPos.x[i & 63] + kSprite, kPos.y[i & 63] + kSprite}, 0x39E7);
    ++i;
  }
  benchmark::DoNotOptimize(z.target->Pixels());
}

void ZubStretch(benchmark::State& state) {
  Zub z;
  int i = 0;
  for (auto _ : state) {
    const int x = kPos.x[i & 63], y = kPos.y[i & 63];
    z.r.BlitStretch({x, y, x + 48, y + 48}, *z.sprite);
    ++i;
  }
  benchmark::DoNotOptimize(z.target->Pixels());
}

void ZubRotate(benchmark::State& state) {
  Zub z;
  int i = 0;
  for (auto _ : state) {
    // Adding 16 turns the top left position into the sprite's middle, and the factor turns degrees
    // into radians.
    z.r.BlitRotated(kPos.x[i & 63] + 16, kPos.y[i & 63] + 16, static_cast<float>(i % 360) * 0.0174532924f,
                    *z.sprite);
    ++i;
  }
  benchmark::DoNotOptimize(z.target->Pixels());
}

void ZubPrint(benchmark::State& state) {
  Zub z;
  zub::GlyphCache cache;
  // Fetched before the loop, so getting the glyph set is not part of the measured time.
  const zub::GlyphSet* set = cache.SetFor(0xFFFF);
  int i = 0;
  for (auto _ : state) {
    zub::DrawGlyphText(z.r, *set, 4, (i * 8) % kH, "SCORE 001234 LIVES 3");
    ++i;
  }
  benchmark::DoNotOptimize(z.target->Pixels());
}

// Owns both surfaces through raw pointers and frees them in its destructor, so it must not be
// copied.
struct Sdl {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, kSprite, kSprite, 16, SDL_PIXELFORMAT_RGB565);
  Sdl() {
    auto z = MakeSprite();
    SDL_LockSurface(sprite);
    // Copied row by row because SDL may pad its rows: pitch can exceed the 64 bytes of pixels.
    for (int y = 0; y < kSprite; ++y)
      SDL_memcpy(static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch, z->Row(y), kSprite * 2);
    SDL_UnlockSurface(sprite);
    SDL_SetColorKey(sprite, SDL_TRUE, kKey);
  }
  ~Sdl() {
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(target);
  }
};

void SdlBlitKeyed(benchmark::State& state) {
  Sdl s;
  int i = 0;
  for (auto _ : state) {
    // Built anew each time, because SDL_BlitSurface writes the clipped rectangle back into it.
    SDL_Rect d{kPos.x[i & 63], kPos.y[i & 63], kSprite, kSprite};
    SDL_BlitSurface(s.sprite, nullptr, s.target, &d);
    ++i;
  }
}

void SdlBlitBlended(benchmark::State& state) {
  Sdl s;
  SDL_SetSurfaceAlphaMod(s.sprite, 128);
  // The alpha of 128 only takes effect in blend mode; a surface without an alpha channel starts
  // with blending off.
  SDL_SetSurfaceBlendMode(s.sprite, SDL_BLENDMODE_BLEND);
  int i = 0;
  for (auto _ : state) {
    SDL_Rect d{kPos.x[i & 63], kPos.y[i & 63], kSprite, kSprite};
    SDL_BlitSurface(s.sprite, nullptr, s.target, &d);
    ++i;
  }
}

void SdlFillRectBlended(benchmark::State& state) {
  Sdl s;
  // SDL_FillRect overwrites pixels without blending, so the blended fill goes through a renderer
  // on the same surface.
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(s.target);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0x38, 0x3C, 0x38, 128);
  int i = 0;
  for (auto _ : state) {
    SDL_Rect d{kPos.x[i & 63], kPos.y[i & 63], kSprite, kSprite};
    SDL_RenderFillRect(renderer, &d);
    ++i;
  }
  // Has to come before s is destroyed, as the renderer draws into s.target.
  SDL_DestroyRenderer(renderer);
}

void SdlStretch(benchmark::State& state) {
  Sdl s;
  int i = 0;
  for (auto _ : state) {
    SDL_Rect d{kPos.x[i & 63], kPos.y[i & 63], 48, 48};
    SDL_BlitScaled(s.sprite, nullptr, s.target, &d);
    ++i;
  }
}

}  // namespace

// The function names become the benchmark names that PrintRatios looks up as "Zub" or "Sdl" plus
// the operation. ZubRotate and ZubPrint have no SDL partner and get no ratio.
BENCHMARK(ZubBlitKeyed);
BENCHMARK(SdlBlitKeyed);
BENCHMARK(ZubBlitBlended);
BENCHMARK(SdlBlitBlended);
BENCHMARK(ZubFillRectBlended);
BENCHMARK(SdlFillRectBlended);
BENCHMARK(ZubStretch);
BENCHMARK(SdlStretch);
BENCHMARK(ZubRotate);
BENCHMARK(ZubPrint);

namespace {

// Keeps each run's time per iteration to print the ratios afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregate rows such as means are left out, and with repetitions the last one's time replaces
    // the earlier ones.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nzub / SDL time per operation (below 1: zub faster)\n");
    for (const char* op : {"BlitKeyed", "BlitBlended", "FillRectBlended", "Stretch"}) {
      const auto z = times_.find(std::string("Zub") + op), s = times_.find(std::string("Sdl") + op);
      // A filter on the command line can leave out half of a pair; such a row is skipped, as is
      // one whose SDL time cannot be divided by.
      if (z == times_.end() || s == times_.end() || s->second <= 0) continue;
      std::printf("  %-16s %8.1f ns vs %8.1f ns   ratio %.2f\n", op, z->second, s->second, z->second / s->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
