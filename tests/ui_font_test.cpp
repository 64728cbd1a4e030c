// The player's UI font: every printable ASCII character, lower case apart
// from upper case, and texts read as UTF-8.
#include "shell/ui_font.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

bool Blank(const UiGlyph& glyph) {
  for (const uint8_t row : glyph.rows)
    if (row) return false;
  return true;
}

TEST(UiFont, HasEveryPrintableAsciiGlyphAndLowerCaseOfItsOwn) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_TRUE(UiFontHas(static_cast<uint8_t>(code))) << code;
    EXPECT_EQ(Blank(UiGlyphFor(static_cast<uint8_t>(code))), code == ' ') << static_cast<char>(code);
  }
  for (char c = 'a'; c <= 'z'; ++c)
    EXPECT_NE(UiGlyphFor(static_cast<uint8_t>(c)).rows, UiGlyphFor(static_cast<uint8_t>(c - 32)).rows) << c;
  // Glyphs differ from each other: no two printable characters look alike.
  for (int a = 33; a < 127; ++a)
    for (int b = a + 1; b < 127; ++b)
      EXPECT_NE(UiGlyphFor(static_cast<uint8_t>(a)).rows, UiGlyphFor(static_cast<uint8_t>(b)).rows) << a << " " << b;
  EXPECT_FALSE(UiFontHas(0x85));
  EXPECT_EQ(UiGlyphFor(0x85).rows, UiGlyphFor('?').rows) << "a code without a glyph shows as '?'";
}

TEST(UiFont, ReadsUtf8AsLatin1CodesAndTheRestAsQuestionMarks) {
  const std::pair<std::string, std::vector<uint8_t>> cases[] = {
      {"/home/Ana", {'/', 'h', 'o', 'm', 'e', '/', 'A', 'n', 'a'}},
      {"M\xC3\xBCll", {'M', 0xFC, 'l', 'l'}},     // ü
      {"\xE2\x82\xAC" "5", {'?', '5'}},           // the euro sign is not Latin-1
      {"\xF0\x9F\x98\x80", {'?'}},                // nor is an emoji
      {"a\xFCz", {'a', '?', 'z'}},                // a Latin-1 byte is not UTF-8
      {"\xC3", {'?'}},                            // cut short
      {"\xC3(", {'?', '('}},
  };
  for (const auto& [text, codes] : cases) EXPECT_EQ(UiCharacters(text), codes) << text;
}

}  // namespace
}  // namespace zub
