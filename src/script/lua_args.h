#pragma once
// Reading script arguments. Every reader has a defined result for every Lua
// value and never raises a script error: a missing or non-numeric argument
// reads as 0, integers are truncated toward zero and saturated to their
// range (NaN reads as 0).
#include <cstdint>
#include <optional>
#include <string>

#include "script/lua_api.h"

namespace zub {

// Conversions behind the readers, for values that do not come from Lua.
// The common case is one range test (false for NaN as well).
inline int32_t TruncateToInt32(double value) {
  if (value > -2147483648.0 && value < 2147483647.0) return static_cast<int32_t>(value);
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return 0;  // NaN
}
uint32_t TruncateToUint32(double value);

// The number readers are inline: a script call that passes numbers spends
// most of its own time reading them.
inline double ArgNumber(lua_State* L, int index) { return lua_tonumber(L, index); }
inline int32_t ArgInt(lua_State* L, int index) { return TruncateToInt32(ArgNumber(L, index)); }
uint32_t ArgUnsigned(lua_State* L, int index);
// Text, or a number read as its text; empty for anything else.
std::optional<std::string> ArgText(lua_State* L, int index);
// The script state's own text of a text or number argument (a number is
// turned into its text in place), valid while the argument stays on the
// stack; null for anything else.
const char* ArgTextPointer(lua_State* L, int index);
int ArgCount(lua_State* L);

// Results.
inline int PushBool(lua_State* L, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  return 1;
}
inline int PushInt(lua_State* L, int64_t value) {
  lua_pushnumber(L, static_cast<lua_Number>(value));
  return 1;
}
int PushText(lua_State* L, const std::string& text);
int PushNil(lua_State* L);

// The error text on top of the stack after a failed call or compile.
std::string ErrorText(lua_State* L);

// Raises the interpreter's own error for memory that ran out, "not enough
// memory" (its text is made when the state is, so raising it takes none).
int RaiseOutOfMemory(lua_State* L);

}  // namespace zub
