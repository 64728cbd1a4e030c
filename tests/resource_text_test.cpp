/*
 * Checks how a resource text is cut into lines and read back by byte range or line index. Sample
 * strings become bytes, go into a ResourceText through Set, and come back through Line, Range,
 * LineCount and Length; one test calls FindLines directly to see the spans themselves. The second
 * argument of Set decides whether the text gets a line table: after false the line count is 0 even
 * though bytes are held.
 */
#include "storage/resource_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zub {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> LinesOf(const std::string& text) {
  ResourceText resource;
  resource.Set(Bytes(text), true);
  std::vector<std::string> lines;
  for (uint32_t i = 0; i < resource.LineCount(); ++i) lines.emplace_back(*resource.Line(i));
  return lines;
}

TEST(ResourceTextLines, SplitAtCrLfCrAndLf) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"ab\ncd", {"ab", "cd"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\rcd", {"ab", "cd"}},
      {"ab\n\ncd", {"ab", "", "cd"}},
      {"ab\r\n\r\ncd", {"ab", "", "cd"}},
      {"ab\n\rcd", {"ab", "", "cd"}},  // LF CR is two line ends
      {"ab\n", {"ab"}},                 // no line after a final line end
      {"ab\r\n", {"ab"}},
      {"ab\r", {"ab"}},
      {"\n", {""}},
      {"\nx", {"", "x"}},
      {"\r\r", {"", ""}},
      {"a", {"a"}},
      {"", {}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.text), c.lines) << "text: " << testing::PrintToString(c.text);
}

TEST(ResourceTextLines, SpansHoldFirstAndLastByte) {
  const auto lines = FindLines(Bytes("ab\r\n\ncd"));
  // Bytes 0-1 are "ab", 2-3 the CR LF, 4 the lone LF and 5-6 "cd", so the empty line starts at 4,
  // on its own line end.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, 0u);
  EXPECT_EQ(lines[0].last, 1u);
  EXPECT_EQ(lines[1].first, 4u);
  EXPECT_EQ(lines[1].last, 3u);  // empty line: last = first - 1
  EXPECT_EQ(lines[2].first, 5u);
  EXPECT_EQ(lines[2].last, 6u);
  // An empty first line wraps below 0 and still has no bytes.
  const auto first = FindLines(Bytes("\nx"));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].Size(), 0u);
}

TEST(ResourceText, RangesWithinTheText) {
  ResourceText text;
  text.Set(Bytes("abcdef"), false);
  EXPECT_EQ(*text.Range(0, 0), "");
  EXPECT_EQ(*text.Range(0, 6), "abcdef");
  EXPECT_EQ(*text.Range(5, 6), "f");
  EXPECT_EQ(*text.Range(6, 6), "");
  // A range may start at the length, 6, and is then empty, but {7, 7} starts past the end and
  // fails although it is just as empty. Negative positions fail too; they do not count back from
  // the end.
  const std::pair<int64_t, int64_t> errors[] = {{2, 1}, {0, 7}, {7, 7}, {-1, 2}, {0, -1}, {-2, -1}};
  for (auto [from, to] : errors) EXPECT_FALSE(text.Range(from, to)) << from << " - " << to;
  EXPECT_EQ(text.LineCount(), 0u);
  EXPECT_FALSE(text.Line(0));
}

TEST(ResourceText, LineIndexOutsideTheTableFails) {
  ResourceText text;
  text.Set(Bytes("a\nb\n"), true);
  EXPECT_EQ(*text.Line(1), "b");
  EXPECT_FALSE(text.Line(2));
  EXPECT_FALSE(text.Line(-1));
}

TEST(ResourceText, DropReportsWhetherATextWasHeld) {
  ResourceText text;
  EXPECT_FALSE(text.Drop());
  text.Set({}, true);  // an empty text is still a text
  EXPECT_TRUE(text.Held());
  EXPECT_EQ(*text.Range(0, 0), "");
  EXPECT_TRUE(text.Drop());
  EXPECT_FALSE(text.Drop());
  text.Set(Bytes("x\ny"), true);
  text.Set(Bytes("z"), false);  // replacing drops the old line table
  EXPECT_EQ(text.LineCount(), 0u);
  EXPECT_EQ(text.Length(), 1u);
}

}  // namespace
}  // namespace zub
