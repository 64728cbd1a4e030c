#include "lib/include_lib.h"

#include "base/game_layout.h"
#include "base/log.h"
#include "lib/script_functions.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"
#include "storage/resource_pack.h"

namespace zub {

std::string IncludeMemberName(const std::string& name) {
  return name.find(".zub") != std::string::npos ? name : name + ".zub";
}

std::string IncludeChunkName(const std::string& member) { return layout::ChunkName(member); }

bool IncludeIgnored(const std::string* ignoreList, const std::string& chunk) {
  return ignoreList && ignoreList->find("||" + chunk + "||") != std::string::npos;
}

}  // namespace zub

namespace zub::script_fn {

int include(lua_State* L) {
  const std::optional<std::string> name = ArgText(L, 1);
  if (!name) {
    Reported("INCLUDE: SCRIPT NAME IS NOT TEXT");
    return PushBool(L, false);
  }
  // Names are C texts: nothing after a NUL byte counts.
  const std::string member = IncludeMemberName(name->substr(0, name->find('\0')));
  const std::string chunk = IncludeChunkName(member);
  if (IncludeIgnored(HostOf(L).Inputs().ignoredIncludes, chunk)) return PushBool(L, true);

  const std::optional<std::vector<uint8_t>> script = ExtractMember(member);
  if (!script) {
    Reported("UNABLE TO INCLUDE %s", member.c_str());
    return PushBool(L, false);
  }
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(script->data()), script->size(), chunk.c_str()) != 0 ||
      TracedPcall(L, 0, 0, HostOf(L).Trace()) != 0) {
    const std::string error = ErrorText(L);
    Reported("SCRIPT %s NOT LOADED! %s", member.c_str(), error.c_str());
    return PushBool(L, false);
  }
  SystemLog("SCRIPT %s LOADED!", member.c_str());
  HostLog(2, "INF||SCRIPT %s LOADED!", member.c_str());
  return PushBool(L, true);
}

}  // namespace zub::script_fn
