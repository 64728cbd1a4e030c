#pragma once
// Case folding of names (archive members, settings files, chunk names, the
// built-in font's letters): the letters A to Z only, whatever the locale.
#include <string>
#include <string_view>

namespace zub {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

inline std::string AsciiUppered(std::string_view text) {
  std::string uppered(text);
  for (char& c : uppered) c = AsciiUpper(c);
  return uppered;
}

// Whether `name` ends in the lower-case `suffix`, the letters A to Z of the
// name taken in either case.
inline bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && AsciiLowered(name.substr(name.size() - suffix.size())) == suffix;
}

}  // namespace zub
