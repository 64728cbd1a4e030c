#include "base/game_layout.h"

#include "base/case_folding.h"

namespace zub {

std::string MembersForChunkNames(std::string text) {
  const std::string open = "[string \"";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t close = text.find("\"]", at + open.size());
    if (close == std::string::npos) break;
    const std::string name = AsciiLowered(text.substr(at + open.size(), close - at - open.size()));
    text.replace(at, close + 2 - at, name);
    at += name.size();
  }
  return text;
}

}  // namespace zub
