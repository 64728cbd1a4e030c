#pragma once
// The player's own font for its screens (the overlay): misc-fixed 6x12 from
// Debian's xfonts-base, a public-domain terminal font, turned into a table
// when building (cmake/ui_font.cmake). It has lower case, digits,
// punctuation and the Latin-1 letters, so paths and messages show as they
// are. The game's built-in font (graphics/glyph_cache.h) is another one.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zub {

constexpr int32_t kUiGlyphWidth = 6;
constexpr int32_t kUiGlyphHeight = 12;

struct UiGlyph {
  bool present = false;
  std::array<uint8_t, kUiGlyphHeight> rows{};  // bit 7 is the leftmost column
};

// The glyph of a Latin-1 code; a code the font lacks shows as '?'.
const UiGlyph& UiGlyphFor(uint8_t code);
// True when the font has a glyph of its own for the code.
bool UiFontHas(uint8_t code);

// A UTF-8 text as the font's codes, one per character: a character outside
// Latin-1, or a byte that is not UTF-8, becomes '?'.
std::vector<uint8_t> UiCharacters(std::string_view utf8);

}  // namespace zub
