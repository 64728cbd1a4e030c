#pragma once
// The one data text that scripts take byte ranges and lines from, with its
// line table. Lines end at CR LF, CR or LF; the line end is not part of the
// line, and a text that ends with a line end has no line after it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zub {

// A line's first byte and its last byte, inclusive; an empty line has
// last = first - 1 (modulo 2^32).
struct LineSpan {
  uint32_t first;
  uint32_t last;
  uint32_t Size() const { return last + 1 - first; }
};

std::vector<LineSpan> FindLines(std::span<const uint8_t> bytes);

class ResourceText {
 public:
  // Replaces the text; the line table is built only when asked for.
  void Set(std::vector<uint8_t> bytes, bool withLines);
  // Drops the text and its line table. False when no text was held.
  bool Drop();

  bool Held() const { return held_; }
  uint32_t Length() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t LineCount() const { return static_cast<uint32_t>(lines_.size()); }
  std::span<const uint8_t> Bytes() const { return bytes_; }

  // Bytes from `from` up to, not including, `to`; nothing when the range
  // is reversed, negative or past the end.
  std::optional<std::string_view> Range(int64_t from, int64_t to) const;
  // The line without its line end; nothing when there is no such line.
  std::optional<std::string_view> Line(int64_t index) const;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<LineSpan> lines_;
  bool held_ = false;
};

}  // namespace zub
