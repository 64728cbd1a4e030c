// The window's texture on SDL's software renderer: every 32-bit format it
// may take shows the back buffer's colours exactly (widened by bit
// replication, as screenshots are), an RGB565 texture shows what SDL's own
// conversion makes of them, and only a changed frame is uploaded.
#include "backends/sdl/screen_texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace zub {
namespace {

// The texture drawn onto an ARGB8888 surface of its size, read back.
std::vector<uint32_t> Shown(SDL_Renderer* renderer, SDL_Surface* canvas, const ScreenTexture& texture) {
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture.Texture(), nullptr, nullptr);
  SDL_RenderPresent(renderer);
  std::vector<uint32_t> pixels(static_cast<size_t>(canvas->w) * canvas->h);
  for (int y = 0; y < canvas->h; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * canvas->w],
                static_cast<const uint8_t*>(canvas->pixels) + y * canvas->pitch, canvas->w * 4u);
  return pixels;
}

TEST(ScreenTexture, EveryFormatShowsTheBackBufferExactly) {
  constexpr int kWidth = 237, kHeight = 41;  // rows that end within a vector
  std::unique_ptr<Surface> frame = Surface::Create(kWidth, kHeight);
  std::mt19937 rng(5);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) frame->Row(y)[x] = static_cast<Color565>(rng());
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(canvas, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  ASSERT_NE(renderer, nullptr);
  struct Case {
    std::vector<uint32_t> formats;
    uint32_t chosen;
  } cases[] = {
      {{}, SDL_PIXELFORMAT_ARGB8888},  // the software renderer's first
      {{SDL_PIXELFORMAT_ARGB8888}, SDL_PIXELFORMAT_ARGB8888},
      {{SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ABGR8888}, SDL_PIXELFORMAT_ABGR8888},
      {{SDL_PIXELFORMAT_RGB888}, SDL_PIXELFORMAT_RGB888},
      {{SDL_PIXELFORMAT_BGR888}, SDL_PIXELFORMAT_BGR888},
      {{SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_ARGB8888}, SDL_PIXELFORMAT_RGB565},
      {{SDL_PIXELFORMAT_RGBA8888}, SDL_PIXELFORMAT_RGB565},  // none it fills: SDL converts
  };
  for (const Case& c : cases) {
    std::unique_ptr<ScreenTexture> texture = ScreenTexture::Create(renderer, kWidth, kHeight, c.formats);
    ASSERT_NE(texture, nullptr);
    const std::string name = SDL_GetPixelFormatName(c.chosen);
    EXPECT_EQ(texture->Format(), c.chosen) << name;
    EXPECT_TRUE(texture->Update(*frame)) << name;
    const auto want = [&](Color565 pixel) {
      if (c.chosen != SDL_PIXELFORMAT_RGB565) return WidePixel(pixel, false);
      uint32_t sdl = 0;
      SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB565, &pixel, 2, SDL_PIXELFORMAT_ARGB8888, &sdl, 4);
      return sdl;
    };
    std::vector<uint32_t> shown = Shown(renderer, canvas, *texture);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(shown[static_cast<size_t>(y) * kWidth + x], want(frame->Row(y)[x]))
            << name << " at " << x << "," << y;

    EXPECT_FALSE(texture->Update(*frame)) << name;  // the same frame again
    const Color565 before = frame->Row(kHeight - 1)[kWidth - 1];
    frame->Row(kHeight - 1)[kWidth - 1] = static_cast<Color565>(before ^ 0xFFFF);
    EXPECT_TRUE(texture->Update(*frame)) << name;
    shown = Shown(renderer, canvas, *texture);
    EXPECT_EQ(shown.back(), want(frame->Row(kHeight - 1)[kWidth - 1])) << name;
    frame->Row(kHeight - 1)[kWidth - 1] = before;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
}

}  // namespace
}  // namespace zub
