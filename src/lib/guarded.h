#pragma once
// The guard around every script function: no C++ exception crosses into the
// interpreter.
#include <exception>
#include <new>

#include "script/lua_api.h"
#include "script/memory_budget.h"

namespace zub {

// The message of an error raised for the script line that called: "where:
// text", as luaL_error writes it.
inline void PushErrorMessage(lua_State* L, const char* text) {
  luaL_where(L, 1);
  lua_pushstring(L, text);
  lua_concat(L, 2);
}

// Turns a C++ exception that leaves a function into a Lua error with a
// message, as the interpreter's own errors are: unconverted, it would reach
// the interpreter's protected call as an error without any message. Only
// std::exception is caught; the interpreter's own errors are exceptions of
// another type and pass through to its protected call.
template <lua_CFunction F>
int Guarded(lua_State* L) {
  CollectAfterRefusal(L);  // a safe point after a memory error
  try {
    return F(L);
  } catch (const std::bad_alloc&) {
    PushErrorMessage(L, "not enough memory");
  } catch (const std::exception& e) {
    PushErrorMessage(L, e.what());
  }
  // Raised once the C++ exception is gone.
  return lua_error(L);
}

}  // namespace zub
