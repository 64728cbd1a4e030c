#include "script/registry.h"

#include <new>

#include "input/system_functions.h"
#include "platform/log.h"
#include "plugins/library_functions.h"
#include "script/lua_args.h"

namespace zub {
namespace {

// Keeps C++ exceptions (out of memory, in practice) from unwinding through
// the interpreter: the call fails the way script functions fail.
template <lua_CFunction F>
int Guarded(lua_State* L) noexcept {
  try {
    return F(L);
  } catch (...) {
    Reported("OUT OF MEMORY");
    return PushBool(L, false);
  }
}

#define ZUB_FUNCTION(name) {#name, &Guarded<script_fn::name>}

// Registration order.
constexpr ScriptFunction kRegistry[] = {
    ZUB_FUNCTION(quit),
    ZUB_FUNCTION(loadlibrary),
    ZUB_FUNCTION(freelibrary),
    ZUB_FUNCTION(execlibrary),
};

#undef ZUB_FUNCTION

}  // namespace

std::span<const ScriptFunction> Registry() { return kRegistry; }

}  // namespace zub
