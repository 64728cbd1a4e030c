/*
 * Builds the text in one pass, one character at a time, so letters cannot be escaped or doubled
 * for padding: for 7 March, "d.m" gives "7.3" and "mm" gives "33".
 */
#include "platform/date_format.h"

namespace zub {

std::string FormatDate(std::string_view format, const LocalDateTime& time) {
  std::string text;
  text.reserve(format.size() * 2);
  for (const char c : format) {
    int value;
    switch (c) {
      case 'y': value = time.year; break;
      case 'm': value = time.month; break;
      case 'd': value = time.day; break;
      case 'w': value = time.weekday; break;
      case 'h': value = time.hour; break;
      case 'n': value = time.minute; break;
      case 's': value = time.second; break;
      case 'u': value = time.millisecond; break;
      default:
        text += c;
        // Skips the append below, as value is unset here.
        continue;
    }
    text += std::to_string(value);
  }
  return text;
}

}  // namespace zub
