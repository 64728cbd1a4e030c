#include "backends/sdl/screen_texture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace zub {

namespace {

struct Layout {
  bool usable = false, widen = false, redLow = false;
};

Layout LayoutOf(uint32_t format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB565:
      return {true, false, false};
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_RGB888:  // 32 bits a pixel, the top byte unused
      return {true, true, false};
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_BGR888:
      return {true, true, true};
    default:
      return {};
  }
}

// The renderer's texture formats, the one it draws fastest first. The
// software renderer copies a texture of the window's format straight into
// the window. The GL renderers list ARGB8888 first, but Mesa stores a
// texture as R, G, B, A bytes and turns the bytes of every ARGB8888 upload
// around one pixel at a time, while ABGR8888 (those very bytes) goes in as
// it is.
std::vector<uint32_t> PreferredFormats(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return {};
  std::vector<uint32_t> formats(info.texture_formats, info.texture_formats + info.num_texture_formats);
  uint32_t first = SDL_PIXELFORMAT_ABGR8888;
  if (info.flags & SDL_RENDERER_SOFTWARE) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    first = window ? SDL_GetWindowPixelFormat(window) : formats.empty() ? 0 : formats.front();
  }
  const auto at = std::find(formats.begin(), formats.end(), first);
  if (at != formats.end()) std::rotate(formats.begin(), at, at + 1);
  return formats;
}

}  // namespace

std::unique_ptr<ScreenTexture> ScreenTexture::Create(SDL_Renderer* renderer, int32_t width, int32_t height,
                                                     const std::vector<uint32_t>& formats) {
  std::vector<uint32_t> choices = formats.empty() ? PreferredFormats(renderer) : formats;
  // RGB565 is always made: SDL converts it where the renderer lacks it.
  const auto usable = std::find_if(choices.begin(), choices.end(), [](uint32_t f) { return LayoutOf(f).usable; });
  const uint32_t format = usable == choices.end() ? static_cast<uint32_t>(SDL_PIXELFORMAT_RGB565) : *usable;
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return nullptr;
  return std::make_unique<ScreenTexture>(texture, format, width, height);
}

ScreenTexture::ScreenTexture(SDL_Texture* texture, uint32_t format, int32_t width, int32_t height)
    : texture_(texture),
      format_(format),
      width_(width),
      height_(height),
      kernels_(KernelsFor(StartupSimdLevel())) {
  const Layout layout = LayoutOf(format);
  widen_ = layout.widen;
  redLow_ = layout.redLow;
}

ScreenTexture::~ScreenTexture() { SDL_DestroyTexture(texture_); }

bool ScreenTexture::Update(const Surface& backBuffer) {
  const size_t count = static_cast<size_t>(backBuffer.Stride()) * static_cast<size_t>(backBuffer.Height());
  const Color565* pixels = backBuffer.Pixels();
  if (shown_.size() == count && std::memcmp(shown_.data(), pixels, count * sizeof(Color565)) == 0) return false;
  shown_.assign(pixels, pixels + count);
  const int32_t width = std::min(width_, backBuffer.Width()), height = std::min(height_, backBuffer.Height());
  if (!widen_) {
    SDL_UpdateTexture(texture_, nullptr, pixels, backBuffer.PitchBytes());
    return true;
  }
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) != 0) {
    shown_.clear();
    return false;
  }
  WidenRows({static_cast<uint32_t*>(locked), pitch / 4, pixels, backBuffer.Stride(), width, height, redLow_},
            kernels_);
  SDL_UnlockTexture(texture_);
  return true;
}

}  // namespace zub
