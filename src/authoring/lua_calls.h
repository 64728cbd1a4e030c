#pragma once
// Calls of global functions in Lua source, found without running it: a
// tokenizer that knows comments, strings and long brackets, enough to find
// `name(...)` and `name "text"` and read arguments that are literals.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

struct LuaArgument {
  // A literal string (its value, escapes decoded) or number (its text);
  // anything else is an expression this scan does not read.
  enum Kind { kString, kNumber, kExpression } kind = kExpression;
  std::string value;
};

struct LuaCall {
  std::string function;
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in bytes, of the function's name
  std::vector<LuaArgument> arguments;
};

// Every call of one of `functions` as a global: not a field (`t.f()`,
// `t:f()`) nor a definition (`function f`, `local f`). Nothing when the
// source does not tokenize (an unfinished string or comment): luacheck
// reports that.
std::optional<std::vector<LuaCall>> FindGlobalCalls(std::string_view source,
                                                    const std::vector<std::string_view>& functions);

}  // namespace zub
