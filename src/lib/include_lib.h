#pragma once
// include: loads a script of the archive and runs it at once, in the caller's
// interpreter state, unless the startup settings list it as ignored.
#include <string>

#include "script/lua_api.h"

namespace zub {

// The member for an include name: the name itself when it holds ".zub"
// (lower case) anywhere, else the name with ".zub" appended.
std::string IncludeMemberName(const std::string& name);
// The member name in upper case, as chunks are named and ignore lists list them.
std::string IncludeChunkName(const std::string& member);
// True when the ignore list holds the record "||CHUNK||".
bool IncludeIgnored(const std::string* ignoreList, const std::string& chunk);

}  // namespace zub

namespace zub::script_fn {

int include(lua_State* L);

}  // namespace zub::script_fn
