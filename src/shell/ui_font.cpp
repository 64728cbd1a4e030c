/*
 * Looks glyphs up in a table filled from an included file, and decodes UTF-8 into the Latin-1
 * codes that index it.
 */
#include "shell/ui_font.h"

namespace zub {
namespace {

constexpr UiGlyph kGlyphs[256] = {
#include "ui_font_glyphs.inc"
};

}  // namespace

bool UiFontHas(uint8_t code) { return kGlyphs[code].present; }

const UiGlyph& UiGlyphFor(uint8_t code) { return kGlyphs[UiFontHas(code) ? code : '?']; }

std::vector<uint8_t> UiCharacters(std::string_view utf8) {
  std::vector<uint8_t> codes;
  codes.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<uint8_t>(utf8[i]);
    if (byte < 0x80) {
      codes.push_back(byte);
      ++i;
      continue;
    }
    // The length of the sequence from its first byte; 0 for a byte that
    // cannot start one.
    const size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    // The first byte's payload bits: for C3 A9 this is 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
    uint32_t point = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    size_t used = 1;
    while (length != 0 && used < length && i + used < utf8.size() &&
           (static_cast<uint8_t>(utf8[i + used]) & 0xC0) == 0x80)
      point = point << 6 | (static_cast<uint8_t>(utf8[i + used++]) & 0x3F);
    const bool whole = length != 0 && used == length;
    codes.push_back(whole && point <= 0xFF ? static_cast<uint8_t>(point) : '?');
    // A broken sequence skips only its first byte, so an ASCII letter after it still shows.
    i += whole ? used : 1;
  }
  return codes;
}

}  // namespace zub
