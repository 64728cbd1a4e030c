/*
 * quit sets the host's quitRequested flag and returns true to the script.
 */
#include "input/system_functions.h"

#include "script/lua_args.h"
#include "script/script_host.h"

namespace zub::script_fn {

int quit(lua_State* L) {
  GlobalHost()->quitRequested = true;
  return PushBool(L, true);
}

}  // namespace zub::script_fn
