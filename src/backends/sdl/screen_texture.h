#pragma once
// The window's copy of the back buffer: a streaming texture in a format the
// renderer draws as it stands. Where that is RGB565 the rows go in as they
// are; otherwise they are widened to 32-bit pixels by the rasterizer's SIMD
// code straight into the locked texture, which SDL would otherwise do with
// its own slower conversion at every upload. A frame the same as the last
// one uploaded is not uploaded again.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/raster_kernels.h"
#include "graphics/surface.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace zub {

class ScreenTexture {
 public:
  // A texture of the first format in `formats` (SDL pixel formats, in the
  // order of preference) that a back buffer can be put into; of the
  // renderer's own formats, the one it takes fastest first, when `formats`
  // is empty. Null when SDL cannot make it.
  static std::unique_ptr<ScreenTexture> Create(SDL_Renderer* renderer, int32_t width, int32_t height,
                                               const std::vector<uint32_t>& formats = {});
  // Owns `texture`, which is of `format` and width x height pixels.
  ScreenTexture(SDL_Texture* texture, uint32_t format, int32_t width, int32_t height);
  ~ScreenTexture();
  ScreenTexture(const ScreenTexture&) = delete;
  ScreenTexture& operator=(const ScreenTexture&) = delete;

  // Puts the back buffer (of the texture's size) into the texture unless it
  // holds that very frame already; true when it uploaded.
  bool Update(const Surface& backBuffer);
  SDL_Texture* Texture() const { return texture_; }
  uint32_t Format() const { return format_; }

 private:
  SDL_Texture* texture_;
  uint32_t format_;
  int32_t width_, height_;
  bool widen_ = false, redLow_ = false;
  const RasterKernels* kernels_;
  std::vector<Color565> shown_;  // the frame in the texture (stride x height), empty before the first
};

}  // namespace zub
