/*
 * Supplies the drawing operations that are timed for zub and for SDL, together with the timer that
 * runs them. Both sides take the sprite from MakeSprite and the position from PlaceX and PlaceY,
 * so operation i covers the same place in either library. ZubScene draws directly, while SdlScene
 * hands out closures over surfaces it owns and must outlive them. NsPerOp calls such an operation
 * with a rising i and returns its mean processor time.
 */
#include "workloads.h"

#include <time.h>

namespace zub::bench {

// The ids also reach the benchmark script as its OP value and are what --only is matched against,
// so a change here has to be made there too.
const char* WorkloadId(Workload w) {
  switch (w) {
    case Workload::kKeyedBlit:
      return "W1";
    case Workload::kBlendedBlit:
      return "W2";
    case Workload::kBlendedFill:
      return "W3";
    case Workload::kKeyedStretch:
      return "W4";
    case Workload::kKeyedRotate:
      return "W5";
  }
  return "?";
}

const char* WorkloadTitle(Workload w) {
  switch (w) {
    case Workload::kKeyedBlit:
      return "keyed blit 32x32";
    case Workload::kBlendedBlit:
      return "keyed blit 32x32 at blending 128";
    case Workload::kBlendedFill:
      return "64x64 fill at blending 128";
    case Workload::kKeyedStretch:
      return "keyed stretch 32x32 to 64x64";
    case Workload::kKeyedRotate:
      return "keyed rotation 32x32, angle i mod 360";
  }
  return "?";
}

Components SpritePixel(int x, int y) {
  // Doubling the coordinates puts the centre between pixels 15 and 16 without fractions: x = 0
  // gives -31 and x = 31 gives 31. A corner has 961 + 961 = 1922 and is key; the end of a middle
  // row has 961 + 1 = 962 and is still art.
  const int dx = 2 * x - (kSprite - 1), dy = 2 * y - (kSprite - 1);
  if (dx * dx + dy * dy > 976) return {255, 0, 255};  // the key, 0xF81F
  // Each component peaks at 248, since x and y stop at 31, so all fit in a byte.
  return {x * 8, y * 8, (x + y) * 4};
}

std::unique_ptr<Surface> MakeSprite() {
  auto s = Surface::Create(kSprite, kSprite);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) {
      const Components c = SpritePixel(x, y);
      s->Row(y)[x] =
          PackColor(static_cast<uint32_t>(c.r), static_cast<uint32_t>(c.g), static_cast<uint32_t>(c.b));
    }
  s->SetColorKey(kKey);
  return s;
}

// Taking i % 64 first keeps the product small however far i counts. x lies in -16 to 239 and y in
// -16 to 319; for i = 7 they are -13 and 19.
int PlaceX(int i) { return (i % 64) * 37 % (kWidth + 16) - 16; }
int PlaceY(int i) { return (i % 64) * 53 % (kHeight + 16) - 16; }
float AngleOf(int i) { return static_cast<float>(i % 360) * 0.0174532924f; }

// These components are multiples of 8, 4 and 8, so packing to 565 loses nothing and the renderer's
// 56, 60, 56 below is the same colour.
constexpr Color565 kFillColor = PackColor(56, 60, 56);

ZubScene::ZubScene(SimdLevel level) { rasterizer_.UseSimdLevel(level); }

void ZubScene::Draw(Workload w, int i) {
  const int x = PlaceX(i), y = PlaceY(i);
  const bool blended = w == Workload::kBlendedBlit || w == Workload::kBlendedFill;
  // Set on every call because the rasterizer keeps its blending: a keyed blit after a blended one
  // would otherwise be drawn at 128.
  rasterizer_.SetBlending(blended ? 128 : 255);
  switch (w) {
    case Workload::kKeyedBlit:
    case Workload::kBlendedBlit:
      rasterizer_.Blit(x, y, *sprite_);
      break;
    case Workload::kBlendedFill:
      rasterizer_.FillRect({x, y, x + 64, y + 64}, kFillColor);
      break;
    case Workload::kKeyedStretch:
      rasterizer_.BlitStretch({x, y, x + 64, y + 64}, *sprite_);
      break;
    case Workload::kKeyedRotate:
      // Takes the sprite's middle, hence the 16, where the SDL version passes the top left corner.
      rasterizer_.BlitRotated(x + 16, y + 16, AngleOf(i), *sprite_);
      break;
  }
}

SdlScene::SdlScene() {
  target_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
  renderer_ = SDL_CreateSoftwareRenderer(target_);
  SDL_Surface* keyed = Keyed(false, 255);
  // SDL carries the colour key over into the texture as transparency, so the ring is left undrawn
  // in rotations too.
  texture_ = SDL_CreateTextureFromSurface(renderer_, keyed);
}

SdlScene::~SdlScene() {
  // The order matters: destroying a renderer also destroys its textures, so the texture goes
  // first, and the target goes last because the renderer draws into it.
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  for (SDL_Surface* s : surfaces_) SDL_FreeSurface(s);
  SDL_FreeSurface(target_);
}

// The sprite as an SDL surface with its colour key, RLE-accelerated or
// not, at a surface alpha (255: none).
SDL_Surface* SdlScene::Keyed(bool rle, int alpha) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSprite, kSprite, 16, SDL_PIXELFORMAT_RGB565);
  const auto sprite = MakeSprite();
  for (int y = 0; y < kSprite; ++y)
    SDL_memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, sprite->Row(y), kSprite * 2);
  SDL_SetColorKey(s, SDL_TRUE, kKey);
  if (alpha < 255) {
    SDL_SetSurfaceAlphaMod(s, static_cast<Uint8>(alpha));
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  }
  // SDL encodes at a later blit, not here, so the encoding falls into the warm-up of NsPerOp.
  SDL_SetSurfaceRLE(s, rle ? 1 : 0);
  // The scene keeps ownership and frees the surface in its destructor; callers only borrow the
  // pointer.
  surfaces_.push_back(s);
  return s;
}

// Each call creates new surfaces that live until the scene is destroyed, and the returned closures
// hold raw pointers to them.
std::vector<SdlScene::Way> SdlScene::Ways(Workload w) {
  std::vector<Way> ways;
  SDL_Surface* target = target_;
  // Makes a draw function for one surface. The inner lambda copies both pointers, as s is gone
  // once the outer call returns.
  auto blit = [target](SDL_Surface* s) {
    return [target, s](int i) {
      SDL_Rect d{PlaceX(i), PlaceY(i), kSprite, kSprite};
      SDL_BlitSurface(s, nullptr, target, &d);
    };
  };
  switch (w) {
    case Workload::kKeyedBlit:
    case Workload::kBlendedBlit: {
      const int alpha = w == Workload::kBlendedBlit ? 128 : 255;
      ways.push_back({"RLE", blit(Keyed(true, alpha))});
      ways.push_back({"no RLE", blit(Keyed(false, alpha))});
      break;
    }
    case Workload::kBlendedFill: {
      // A solid surface blitted at alpha 128, and the renderer's blended fill.
      for (bool rle : {true, false}) {
        SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 16, SDL_PIXELFORMAT_RGB565);
        SDL_FillRect(solid, nullptr, kFillColor);
        SDL_SetSurfaceAlphaMod(solid, 128);
        SDL_SetSurfaceBlendMode(solid, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceRLE(solid, rle ? 1 : 0);
        surfaces_.push_back(solid);
        ways.push_back({rle ? "RLE" : "no RLE", [target, solid](int i) {
                          SDL_Rect d{PlaceX(i), PlaceY(i), 64, 64};
                          SDL_BlitSurface(solid, nullptr, target, &d);
                        }});
      }
      SDL_Renderer* renderer = renderer_;
      ways.push_back({"renderer", [renderer](int i) {
                        // Mode and colour are set inside the operation, so their cost counts
                        // towards this way's time.
                        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                        SDL_SetRenderDrawColor(renderer, 56, 60, 56, 128);
                        SDL_Rect d{PlaceX(i), PlaceY(i), 64, 64};
                        SDL_RenderFillRect(renderer, &d);
                      }});
      break;
    }
    case Workload::kKeyedStretch:
      for (bool rle : {true, false}) {
        SDL_Surface* s = Keyed(rle, 255);
        ways.push_back({rle ? "RLE" : "no RLE", [target, s](int i) {
                          SDL_Rect d{PlaceX(i), PlaceY(i), 64, 64};
                          SDL_BlitScaled(s, nullptr, target, &d);
                        }});
      }
      break;
    case Workload::kKeyedRotate: {
      SDL_Renderer* renderer = renderer_;
      SDL_Texture* texture = texture_;
      ways.push_back({"renderer", [renderer, texture](int i) {
                        // zub turns counter-clockwise on screen, SDL clockwise.
                        SDL_Rect d{PlaceX(i), PlaceY(i), kSprite, kSprite};
                        // The angle is in degrees and negated, so i = 90 passes -90. With a null
                        // centre, SDL turns about the middle of d.
                        SDL_RenderCopyEx(renderer, texture, nullptr, &d, -static_cast<double>(i % 360),
                                         nullptr, SDL_FLIP_NONE);
                      }});
      break;
    }
  }
  return ways;
}

namespace {

// This thread's processor time, which other work on a shared machine
// disturbs far less than the time on the clock.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// The clock is read only between batches, which double from 64, so reading it adds little. For an
// operation of 1000 ns and 0.001 seconds, the checks come at 64, 192, 448, 960 and 1984 calls, and
// the last one ends the loop; a run can thus last about twice as long as asked. seconds must be
// above zero, or no call is timed and i stays 0 in the division.
double NsPerOp(const std::function<void(int)>& op, double seconds) {
  for (int i = 0; i < 200; ++i) op(i);  // warm: RLE encoding, caches
  int i = 0;
  const double start = ThreadSeconds();
  double elapsed = 0;
  int batch = 64;
  while (elapsed < seconds) {
    for (int k = 0; k < batch; ++k) op(i++);
    elapsed = ThreadSeconds() - start;
    batch *= 2;
  }
  return elapsed * 1e9 / i;
}

}  // namespace zub::bench
