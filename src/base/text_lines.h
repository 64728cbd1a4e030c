#pragma once
// A text split at its line feeds, each line without its own. A last line
// without a line feed is a line; an empty text has none.
#include <string_view>
#include <vector>

namespace zub {

inline std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace zub
