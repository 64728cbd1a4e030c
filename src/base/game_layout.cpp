/*
 * Recognises and builds the well-known file names of a game directory, and turns chunk names in a
 * text back into member names. The tests all end in one comparison that folds case only when the
 * caller asks. The builders add the same prefixes and suffixes the tests look for.
 */
#include "base/game_layout.h"

#include <cstdio>

#include "base/case_folding.h"

namespace zub::layout {
namespace {

bool Same(std::string_view a, std::string_view b, LetterCase letters) {
  // Both sides are folded, so neither argument has to be lower case already.
  return letters == LetterCase::kExact ? a == b : AsciiLowered(a) == AsciiLowered(b);
}

bool StartsWith(std::string_view name, std::string_view prefix, LetterCase letters) {
  return name.size() >= prefix.size() && Same(name.substr(0, prefix.size()), prefix, letters);
}

bool EndsWith(std::string_view name, std::string_view suffix, LetterCase letters) {
  return name.size() >= suffix.size() && Same(name.substr(name.size() - suffix.size()), suffix, letters);
}

}  // namespace

bool IsArchive(std::string_view name, LetterCase letters) { return Same(name, kArchive, letters); }

bool IsStartupSettings(std::string_view name, LetterCase letters) { return Same(name, kStartupSettings, letters); }

bool IsOwnFile(std::string_view name, LetterCase letters) { return EndsWith(name, kOwnFileSuffix, letters); }

bool IsPlugin(std::string_view name, LetterCase letters) {
  return name.size() > kPluginPrefix.size() && StartsWith(name, kPluginPrefix, letters) &&
         EndsWith(name, kPluginSuffix, letters);
}

// What lies between prefix and suffix is not checked: screenshot-old.png counts too.
bool IsScreenshot(std::string_view name, LetterCase letters) {
  return StartsWith(name, kScreenshotPrefix, letters) && EndsWith(name, kScreenshotSuffix, letters);
}

std::string OwnFile(std::string_view name) { return std::string(name) + std::string(kOwnFileSuffix); }

std::string PluginFile(std::string_view name) { return std::string(kPluginPrefix) + std::string(name); }

std::string Screenshot(int number) {
  char digits[8];
  // Pads to four digits, so 7 gives 0007; the buffer holds seven characters and the terminator.
  std::snprintf(digits, sizeof digits, "%04d", number);
  return std::string(kScreenshotPrefix) + digits + std::string(kScreenshotSuffix);
}

std::string ChunkName(std::string_view member) { return AsciiUppered(member); }

}  // namespace zub::layout

namespace zub {

std::string MembersForChunkNames(std::string text, std::string_view place) {
  const std::string open = "[string \"";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t close = text.find("\"]", at + open.size());
    // A chunk name without its closing quote and bracket stays as it is, with all the text after
    // it.
    if (close == std::string::npos) break;
    const std::string name =
        std::string(place) + AsciiLowered(text.substr(at + open.size(), close - at - open.size()));
    // With place "games/", [string "MAIN.ZUB"]:2: becomes games/main.zub:2:, so place must bring
    // its own separator.
    text.replace(at, close + 2 - at, name);
    // Searching on behind the inserted name keeps the replacement from being matched again.
    at += name.size();
  }
  return text;
}

}  // namespace zub
