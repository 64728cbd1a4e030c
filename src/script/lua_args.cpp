/*
 * Wraps the Lua stack calls so that bindings get C++ values with fixed fallbacks, and push results
 * that return their own count.
 */
#include "script/lua_args.h"

#include <cmath>

namespace zub {

uint32_t TruncateToUint32(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  // Casting a double beyond the target's range is undefined, so both ends are cut off first: -5
  // gives 0, 3.9 gives 3.
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

uint32_t ArgUnsigned(lua_State* L, int index) { return TruncateToUint32(ArgNumber(L, index)); }

std::optional<std::string> ArgText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  if (!text) return std::nullopt;
  // The explicit length keeps zero bytes inside the text.
  return std::string(text, length);
}

const char* ArgTextPointer(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return nullptr;
  return lua_tostring(L, index);
}

int ArgCount(lua_State* L) { return lua_gettop(L); }

int PushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int PushNil(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

std::string ErrorText(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  std::string message = text ? text : "(error object is not a string)";
  // Popped only after the copy, since the collector may free a string that has left the stack.
  lua_pop(L, 1);
  return message;
}

int RaiseOutOfMemory(lua_State* L) {
  lua_pushliteral(L, "not enough memory");
  return lua_error(L);
}

}  // namespace zub
