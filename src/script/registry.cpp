#include "script/registry.h"

#include <new>

#include "graphics/image_functions.h"
#include "graphics/primitive_functions.h"
#include "graphics/text_functions.h"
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
    ZUB_FUNCTION(addconsole),
    ZUB_FUNCTION(rect),
    ZUB_FUNCTION(fillrect),
    ZUB_FUNCTION(drawimage),
    ZUB_FUNCTION(clear),
    ZUB_FUNCTION(destroyimage),
    ZUB_FUNCTION(loadimage),
    ZUB_FUNCTION(imagewidth),
    ZUB_FUNCTION(imageheight),
    ZUB_FUNCTION(print),
    ZUB_FUNCTION(blending),
    ZUB_FUNCTION(createimage),
    ZUB_FUNCTION(colormask),
    ZUB_FUNCTION(rendertarget),
    ZUB_FUNCTION(circle),
    ZUB_FUNCTION(fillcircle),
    ZUB_FUNCTION(line),
    ZUB_FUNCTION(point),
    ZUB_FUNCTION(getcolor),
    ZUB_FUNCTION(imagecolor),
    ZUB_FUNCTION(clipping),
    ZUB_FUNCTION(drawrotatestretchimage),
    ZUB_FUNCTION(drawstretchimage),
    ZUB_FUNCTION(drawrotateimage),
    ZUB_FUNCTION(poly),
    ZUB_FUNCTION(fillpoly),
};

#undef ZUB_FUNCTION

}  // namespace

std::span<const ScriptFunction> Registry() { return kRegistry; }

}  // namespace zub
