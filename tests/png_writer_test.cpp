// Frames and screenshots as PNG files: every colour comes back exactly.
#include "graphics/png_writer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include "support/game_runner.h"

namespace zub {
namespace {

TEST(PngWriter, EveryColourReadsBackAsWritten) {
  // 65536 colours in rows of an odd width, so the surface's rows have a
  // padding pixel that must not reach the file.
  constexpr int kWidth = 257, kHeight = 256;
  auto surface = Surface::Create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) surface->Row(y)[x] = static_cast<Color565>((y * kWidth + x) * 40503u);
  testing::TempDir dir;
  const std::string path = dir.File("all.png");
  ASSERT_TRUE(WritePng(path, *surface));
  int w = 0, h = 0, channels = 0;
  stbi_uc* rgb = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(rgb, nullptr);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const stbi_uc* p = rgb + (y * kWidth + x) * 3;
      const Rgb888 want = ExpandColor(surface->Row(y)[x]);
      wrong += p[0] != want.r || p[1] != want.g || p[2] != want.b;
    }
  stbi_image_free(rgb);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zub
