#pragma once
// What a game's scripts see of the player, as data made from the one list in
// script/script_api.inc: the script functions in registration order and the
// callbacks in lookup order. Header only, so that tools read it without the
// interpreter.
#include <iterator>
#include <span>
#include <string_view>

namespace zub {

struct ApiFunction {
  std::string_view name;
  std::string_view result;       // as the README says it
  std::string_view description;  // one line
  // "(parameters): results", the shortest first (the notation is described
  // at the top of script_api.inc).
  std::span<const std::string_view> forms;
};

struct ApiCallback {
  std::string_view name;
  std::string_view parameters;  // e.g. "x: integer, y: integer"
  std::string_view when;
  std::string_view result;
  std::string_view error;  // the system log's format for its errors; empty: ignored
};

namespace api_forms {
#define ZUB_FUNCTION(name, result, description, ...) inline constexpr std::string_view name[] = {__VA_ARGS__};
#define ZUB_CALLBACK(...)
#include "script/script_api.inc"
#undef ZUB_CALLBACK
#undef ZUB_FUNCTION
}  // namespace api_forms

inline constexpr ApiFunction kScriptFunctions[] = {
#define ZUB_FUNCTION(name, result, description, ...) {#name, result, description, api_forms::name},
#define ZUB_CALLBACK(...)
#include "script/script_api.inc"
#undef ZUB_CALLBACK
#undef ZUB_FUNCTION
};

// The callbacks by number, in lookup order: callback::onstylusdown.
namespace callback {
enum Id : int {
#define ZUB_FUNCTION(...)
#define ZUB_CALLBACK(name, ...) name,
#include "script/script_api.inc"
#undef ZUB_CALLBACK
#undef ZUB_FUNCTION
  kCount
};
}  // namespace callback

inline constexpr ApiCallback kScriptCallbacks[] = {
#define ZUB_FUNCTION(...)
#define ZUB_CALLBACK(name, parameters, when, result, error) {#name, parameters, when, result, error},
#include "script/script_api.inc"
#undef ZUB_CALLBACK
#undef ZUB_FUNCTION
};
static_assert(std::size(kScriptCallbacks) == callback::kCount);

}  // namespace zub
