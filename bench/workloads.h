#pragma once
// The drawing workloads both benchmarks measure, on a 240 x 320 RGB565
// target, done by zub's rasterizer and by SDL2's software paths. The sprite
// is 32 x 32 with a disc of art in a ring of key pixels (24.6 % of it).
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/rasterizer.h"

namespace zub::bench {

constexpr int kWidth = 240, kHeight = 320, kSprite = 32;
constexpr Color565 kKey = 0xF81F;

enum class Workload { kKeyedBlit, kBlendedBlit, kBlendedFill, kKeyedStretch, kKeyedRotate };
inline constexpr Workload kWorkloads[] = {Workload::kKeyedBlit, Workload::kBlendedBlit,
                                          Workload::kBlendedFill, Workload::kKeyedStretch,
                                          Workload::kKeyedRotate};

// "W1".."W5" and what the workload does.
const char* WorkloadId(Workload w);
const char* WorkloadTitle(Workload w);

// Pixel (x, y) of the sprite as script components, so a script can build
// the same sprite; the key for the ring.
struct Components {
  int r, g, b;
};
Components SpritePixel(int x, int y);
std::unique_ptr<Surface> MakeSprite();

// Where operation i draws: 64 places spread over the target, some partly
// outside it; rotations turn by i mod 360 degrees.
int PlaceX(int i);
int PlaceY(int i);
float AngleOf(int i);

// zub drawing the workloads at a SIMD level.
class ZubScene {
 public:
  explicit ZubScene(SimdLevel level);
  void Draw(Workload w, int i);
  const Surface& Target() const { return *target_; }

 private:
  std::unique_ptr<Surface> target_ = Surface::Create(kWidth, kHeight);
  std::unique_ptr<Surface> sprite_ = MakeSprite();
  Rasterizer rasterizer_{target_.get()};
};

// SDL's ways of doing each workload: its blitter with and without
// SDL_RLEACCEL, its software renderer where that is its way.
class SdlScene {
 public:
  SdlScene();
  ~SdlScene();
  SdlScene(const SdlScene&) = delete;
  SdlScene& operator=(const SdlScene&) = delete;

  struct Way {
    std::string name;  // "RLE", "no RLE", "renderer"
    std::function<void(int i)> draw;
  };
  std::vector<Way> Ways(Workload w);

 private:
  SDL_Surface* Keyed(bool rle, int alpha);
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<SDL_Surface*> surfaces_;
};

// Nanoseconds of processor time per call of `op(i)`, i counting up, over
// about `seconds`.
double NsPerOp(const std::function<void(int)>& op, double seconds);

}  // namespace zub::bench
