/*
 * Runs another script of the game's archive inside the calling interpreter: the name becomes a
 * member name, the ignore list is consulted, and the member is extracted, compiled and run.
 */
#include "base/log.h"
#include "lib/script_functions.h"
#include "lib/script_tables.h"
#include "script/lua_args.h"
#include "storage/include_names.h"
#include "storage/resource_pack.h"

namespace zub::script_fn {

int include(lua_State* L) {
  const std::optional<std::string> name = ArgText(L, 1);
  if (!name) {
    Emit(MessageKind::kReported, "INCLUDE: SCRIPT NAME IS NOT TEXT");
    return PushBool(L, false);
  }
  // Names are C texts: nothing after a NUL byte counts.
  const std::string member = IncludeMemberName(name->substr(0, name->find('\0')));
  const std::string chunk = IncludeChunkName(member);
  // Tested before extraction, so an ignored script need not exist; "menu" is looked up as
  // MENU.ZUB.
  if (IncludeIgnored(HostOf(L).Inputs().ignoredIncludes, chunk)) return PushBool(L, true);

  const auto script = GameOf(L).Archive().Extract(member);
  if (!script) {
    Emit(MessageKind::kReported, Because(script.cause), "UNABLE TO INCLUDE %s", member.c_str());
    return PushBool(L, false);
  }
  // Running starts only if compiling succeeded; either failure leaves its message for ErrorText.
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(script->data()), script->size(), chunk.c_str()) != 0 ||
      TracedPcall(L, 0, 0, HostOf(L).Trace()) != 0) {
    const std::string error = ErrorText(L);
    Emit(MessageKind::kReported, "SCRIPT %s NOT LOADED! %s", member.c_str(), error.c_str());
    return PushBool(L, false);
  }
  Emit(MessageKind::kProgress, "SCRIPT %s LOADED!", member.c_str());
  return PushBool(L, true);
}

}  // namespace zub::script_fn
