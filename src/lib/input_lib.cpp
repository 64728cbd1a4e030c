/*
 * Answers script polls of keys and stylus from the host's current input state, without changing it
 * or waiting.
 */
#include "lib/script_functions.h"

#include "lib/script_tables.h"
#include "script/lua_args.h"

namespace zub::script_fn {
namespace {

const InputState& Input(lua_State* L) { return HostOf(L).Input(); }

int PushKey(lua_State* L, KeyAssignment::Entry entry) {
  // Without a key assignment each key function answers 0.
  const KeyAssignment* keys = Input(L).keys;
  return PushInt(L, keys ? (*keys)[entry] : 0);
}

}  // namespace

int keyleft(lua_State* L) { return PushKey(L, KeyAssignment::kLeft); }
int keyright(lua_State* L) { return PushKey(L, KeyAssignment::kRight); }
int keydown(lua_State* L) { return PushKey(L, KeyAssignment::kDown); }
int keyup(lua_State* L) { return PushKey(L, KeyAssignment::kUp); }
int keyfire1(lua_State* L) { return PushKey(L, KeyAssignment::kFire1); }
int keyfire2(lua_State* L) { return PushKey(L, KeyAssignment::kFire2); }
int keyfire3(lua_State* L) { return PushKey(L, KeyAssignment::kFire3); }

int numkeypress(lua_State* L) {
  const int32_t code = ArgInt(L, 1);
  // The code indexes an array, so one outside 0 to kKeyCount - 1 answers 0 before the lookup.
  if (code < 0 || code >= InputState::kKeyCount) return PushInt(L, 0);
  return PushInt(L, Input(L).keyFrames[code]);
}

int mousedown(lua_State* L) { return PushInt(L, Input(L).penFrames); }
int mousex(lua_State* L) { return PushInt(L, Input(L).penX); }
int mousey(lua_State* L) { return PushInt(L, Input(L).penY); }

int mousein(lua_State* L) {
  const int32_t x1 = ArgInt(L, 1), y1 = ArgInt(L, 2), x2 = ArgInt(L, 3), y2 = ArgInt(L, 4);
  const InputState& in = Input(L);
  // Both edges count: with x1 = 10 and x2 = 20, pen positions 10 and 20 are inside, while x1 > x2
  // matches nothing. penFrames is not consulted.
  return PushBool(L, x1 <= in.penX && in.penX <= x2 && y1 <= in.penY && in.penY <= y2);
}

}  // namespace zub::script_fn
