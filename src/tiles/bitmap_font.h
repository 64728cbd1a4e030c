#pragma once
// A bitmap font cut from an image: the glyphs stand side by side, and a
// marker row along the top (row 0) tells where each one begins and ends.
// Runs of pixels that differ from the separator colour are the glyphs, in the
// order of the font's character string; rows 0 and 1 never belong to a glyph.
#include <array>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <string>
#include <string_view>

#include "base/loaded.h"
#include "graphics/color.h"
#include "graphics/rasterizer.h"
#include "graphics/surface.h"
#include "graphics/surface_state.h"

namespace zub {

class GfxFont {
 public:
  // Character codes 0..254 can have a glyph; 255 never has one.
  static constexpr int kCodes = 255;
  // Edges are 16-bit, so marker runs are looked for in the first 65535
  // columns only.
  static constexpr int32_t kMaxMarkerColumns = 65535;

  // Keeps a share of the image, so the font stays valid when the image slot
  // is destroyed or reloaded. Null, with the cause, without an image or
  // when memory runs out.
  static Loaded<std::unique_ptr<GfxFont>> Create(std::shared_ptr<const Surface> image, std::string characters,
                                                 Color565 separator, uint8_t spacing);

  bool HasGlyph(uint8_t code) const { return code < kCodes && left_[code] < right_[code]; }
  int32_t GlyphWidth(uint8_t code) const;
  // Sum of the direct glyph widths plus the spacing between neighbours.
  int64_t TextWidth(std::string_view text) const;

  // In the image's own colours: one blit of the glyph rectangle per byte.
  void DrawDirect(Rasterizer& target, int32_t x, int32_t y, std::string_view text) const;
  // In one colour, through a glyph cache built on the colour's first use.
  // Building a cache writes its glyphs exactly, then leaves the target's
  // blending at `blending` and, when it made any glyph, its clip rectangle
  // covering the whole render target.
  void DrawColored(Rasterizer& target, int32_t x, int32_t y, std::string_view text, Color565 color,
                   uint8_t blending);

  GfxFont(std::shared_ptr<const Surface> image, std::string characters, Color565 separator,
          uint8_t spacing);

  // In a save state: the font with its glyphs as they were found and the
  // coloured glyphs made so far (the image may have changed since), and
  // back (nothing for a damaged record).
  void Write(ByteWriter& out, SurfaceWriter& surfaces) const;
  static std::unique_ptr<GfxFont> Read(ByteReader& in, const SurfaceReader& surfaces);

 private:
  struct ColorCache {
    Color565 color = 0;
    std::array<std::unique_ptr<Surface>, kCodes> glyphs;
  };

  // Calls run(g, start, end) for the g-th closed marker run [start, end).
  template <class Run>
  void ForEachMarkerRun(Run run) const;
  void LocateGlyphs();
  const ColorCache* FindCache(Color565 color) const;
  // Null when memory runs out; the glyphs that could not be made stay empty.
  const ColorCache* BuildCache(Rasterizer& target, Color565 color, uint8_t blending);
  std::unique_ptr<Surface> ColoredGlyph(int32_t start, int32_t end, Color565 color) const;
  // The character the g-th marker run belongs to, or -1.
  int CharacterOfRun(int g) const;

  std::shared_ptr<const Surface> image_;
  std::string characters_;
  Color565 separator_;
  std::forward_list<ColorCache> caches_;  // newest first
  std::array<uint16_t, kCodes> left_{};
  std::array<uint16_t, kCodes> right_{};
  uint8_t spacing_;
};

}  // namespace zub
