#pragma once
// The built-in font of print: 67 glyphs, 7 pixels high and 1 to 5 wide,
// capital letters only. For each colour used the cache builds one glyph set
// (the glyphs drawn in that colour on a key-coloured background, side by side
// in one surface) and keeps it until the cache is destroyed.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "graphics/rasterizer.h"
#include "graphics/surface.h"

namespace zub {

struct Glyph {
  uint8_t code;
  uint8_t width;
  uint8_t rows[7];  // bit 7 is the leftmost column
};

// The font, in table order.
const std::array<Glyph, 67>& BuiltinGlyphs();

constexpr int32_t kGlyphHeight = 7;

// The glyph a character is drawn with (letters a to z use the capitals), or
// null for a byte without one.
const Glyph* BuiltinGlyphFor(char ch);
// How far a character moves the pen: its glyph's width + 1, or 1.
inline int32_t BuiltinAdvance(const Glyph* glyph) { return glyph ? glyph->width + 1 : 1; }

class GlyphSet {
 public:
  // Null when the set's surface cannot be made.
  static std::unique_ptr<GlyphSet> Build(Color565 color);

  Color565 Color() const { return color_; }
  // 0xF81F, or 0xF800 for the colour 0xF81F itself.
  static Color565 KeyFor(Color565 color) { return color == 0xF81F ? 0xF800 : 0xF81F; }
  // The glyph of a character code within Pixels(), or an empty rectangle.
  const Rect& GlyphRect(uint8_t code) const;
  const Surface& Pixels() const { return *surface_; }

 private:
  Color565 color_ = 0;
  std::unique_ptr<Surface> surface_;
};

class GlyphCache {
 public:
  static constexpr size_t kMaxSets = 65535;

  // The set of a colour; builds it when the colour is new. `built` tells
  // whether that happened. Null when no set can be had (cache full or no
  // memory): the text is then not drawn.
  const GlyphSet* SetFor(Color565 color, bool* built = nullptr);
  size_t Count() const { return sets_.size(); }
  // The colours of the sets made so far, in the order they were made; a
  // cache given them again makes the same sets.
  std::vector<Color565> Colors() const;
  void Clear() { sets_.clear(); }

 private:
  std::vector<std::unique_ptr<GlyphSet>> sets_;
};

// Draws the text from (x, y) with the set's glyphs: letters a to z use the
// capitals, every glyph advances its width + 1, a byte without a glyph
// advances 1. The whole text is drawn, however long.
void DrawGlyphText(Rasterizer& rasterizer, const GlyphSet& set, int32_t x, int32_t y,
                   std::string_view text);

}  // namespace zub
