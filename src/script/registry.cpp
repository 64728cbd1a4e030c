#include "script/registry.h"

#include <new>

#include "audio/sound_functions.h"
#include "input/system_functions.h"
#include "platform/log.h"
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
    ZUB_FUNCTION(destroysound),
    ZUB_FUNCTION(destroymusic),
    ZUB_FUNCTION(loadsound),
    ZUB_FUNCTION(loadmusic),
    ZUB_FUNCTION(playsound),
    ZUB_FUNCTION(playmusic),
    ZUB_FUNCTION(pausesound),
    ZUB_FUNCTION(resumesound),
    ZUB_FUNCTION(pausemusic),
    ZUB_FUNCTION(resumemusic),
    ZUB_FUNCTION(stopmusic),
    ZUB_FUNCTION(stopsound),
    ZUB_FUNCTION(musicvolume),
    ZUB_FUNCTION(soundvolume),
    ZUB_FUNCTION(stopallsounds),
    ZUB_FUNCTION(stopallmusics),
};

#undef ZUB_FUNCTION

}  // namespace

std::span<const ScriptFunction> Registry() { return kRegistry; }

}  // namespace zub
