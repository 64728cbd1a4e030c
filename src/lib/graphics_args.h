#pragma once
// Arguments the graphics functions share: a colour as three components and
// a rectangle as left, top, right, bottom.
#include "graphics/script_color.h"
#include "graphics/surface.h"
#include "script/lua_args.h"

namespace zub {

inline Color565 ArgColor(lua_State* L, int first) {
  return PackScriptColor(ArgInt(L, first), ArgInt(L, first + 1), ArgInt(L, first + 2));
}

inline Rect ArgRect(lua_State* L, int first) {
  return {ArgInt(L, first), ArgInt(L, first + 1), ArgInt(L, first + 2), ArgInt(L, first + 3)};
}

}  // namespace zub
