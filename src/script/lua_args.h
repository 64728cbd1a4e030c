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

double ArgNumber(lua_State* L, int index);
int32_t ArgInt(lua_State* L, int index);
uint32_t ArgUnsigned(lua_State* L, int index);
// Text, or a number read as its text; empty for anything else.
std::optional<std::string> ArgText(lua_State* L, int index);
// The script state's own text of a text or number argument (a number is
// turned into its text in place), valid while the argument stays on the
// stack; null for anything else.
const char* ArgTextPointer(lua_State* L, int index);
int ArgCount(lua_State* L);

// Conversions behind the readers, for values that do not come from Lua.
int32_t TruncateToInt32(double value);
uint32_t TruncateToUint32(double value);

// Results.
int PushBool(lua_State* L, bool value);
int PushInt(lua_State* L, int64_t value);
int PushText(lua_State* L, const std::string& text);
int PushNil(lua_State* L);

// The error text on top of the stack after a failed call or compile.
std::string ErrorText(lua_State* L);

// Raises the interpreter's own error for memory that ran out, "not enough
// memory" (its text is made when the state is, so raising it takes none).
int RaiseOutOfMemory(lua_State* L);

}  // namespace zub
