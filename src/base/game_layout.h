#pragma once
// The well-known names of a game directory and of the scripts in it.
#include <string>

namespace zub {

// A text with each chunk name such as [string "MAIN.ZUB"] shown as the member
// it was loaded from, main.zub: chunks are named in capitals, members are
// not.
std::string MembersForChunkNames(std::string text);

}  // namespace zub
