#pragma once
// The names of include: the member a script name stands for, its chunk
// name, and whether the startup settings ignore it. The player and the
// folder check both go by them.
#include <string>

namespace zub {

// The member for an include name: the name itself when it holds ".zub"
// (lower case) anywhere, else the name with ".zub" appended.
std::string IncludeMemberName(const std::string& name);
// The member name in upper case, as chunks are named and ignore lists list them.
std::string IncludeChunkName(const std::string& member);
// True when the ignore list holds the record "||CHUNK||".
bool IncludeIgnored(const std::string* ignoreList, const std::string& chunk);

}  // namespace zub
