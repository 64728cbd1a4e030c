/*
 * Holds a resource's bytes with an optional index of its lines, and hands out views into them that
 * last only until the next Set or Drop.
 */
#include "storage/resource_text.h"

namespace zub {

std::vector<LineSpan> FindLines(std::span<const uint8_t> bytes) {
  std::vector<LineSpan> lines;
  const size_t size = bytes.size();
  uint32_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = bytes[i];
    if (c == '\r' || c == '\n') {
      // The end is inclusive, so an empty line ends one before its start. "ab\r\ncd" gives {0, 1}
      // and {4, 5}.
      lines.push_back({start, static_cast<uint32_t>(i) - 1});
      if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') ++i;
      start = static_cast<uint32_t>(i + 1);
    } else if (i + 1 == size) {
      lines.push_back({start, static_cast<uint32_t>(i)});
    }
  }
  return lines;
}

void ResourceText::Set(std::vector<uint8_t> bytes, bool withLines) {
  Drop();
  bytes_ = std::move(bytes);
  if (withLines) lines_ = FindLines(bytes_);
  held_ = true;
}

bool ResourceText::Drop() {
  const bool held = held_;
  bytes_ = {};
  lines_ = {};
  held_ = false;
  return held;
}

std::optional<std::string_view> ResourceText::Range(int64_t from, int64_t to) const {
  // Here the end is exclusive and may equal the size; from == to gives an empty view.
  if (from < 0 || to < 0 || from > to || to > static_cast<int64_t>(bytes_.size())) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + from, static_cast<size_t>(to - from));
}

std::optional<std::string_view> ResourceText::Line(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(lines_.size())) return std::nullopt;
  const LineSpan& line = lines_[static_cast<size_t>(index)];
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + line.first, line.Size());
}

}  // namespace zub
