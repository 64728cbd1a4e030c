/*
 * Passes script calls on to the plug-in table and turns its outcomes into Lua results.
 */
#include "lib/script_functions.h"

#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {

int loadlibrary(lua_State* L) {
  LibraryTable& libraries = TablesOf(L).libraries;
  // A name alone takes the lowest free slot; with all five in use that is 5, which Load refuses.
  const bool automatic = ArgCount(L) == 1;
  const int slot = automatic ? libraries.FreeSlot() : ArgInt(L, 1);
  if (!libraries.Load(GameOf(L).Files(), slot, ArgText(L, automatic ? 1 : 2))) return PushBool(L, false);
  return PushInt(L, slot);
}

int freelibrary(lua_State* L) { return PushBool(L, TablesOf(L).libraries.Destroy(ArgInt(L, 1))); }

int execlibrary(lua_State* L) {
  // Parameters are the script's own texts, from argument 3 on.
  const auto result = TablesOf(L).libraries.Call(ArgInt(L, 1), ArgText(L, 2), ArgCount(L),
                                                   [L](int index) { return ArgTextPointer(L, index + 3); });
  // False means nothing was called, nil that the entry returned no text.
  if (!result.called) return PushBool(L, false);
  if (!result.text) return PushNil(L);
  // Lua makes its own copy of the text, which the plug-in goes on owning.
  lua_pushstring(L, result.text);
  return 1;
}

}  // namespace zub::script_fn
