#pragma once
// What a load made, or why it made nothing. The engines (the archive, the
// image, sound and music decoders, grids, fonts, plug-ins) return one, so
// that the failure's cause travels with it to whoever tells the person.
#include <string>
#include <utility>

namespace zub {

template <class T>
struct Loaded {
  T value{};          // empty (null, nothing) when the load failed
  std::string cause;  // why it failed, for the person; empty when it did not

  static Loaded Failed(std::string why) { return {T{}, std::move(why)}; }

  explicit operator bool() const { return static_cast<bool>(value); }
  auto& operator*() { return *value; }
  const auto& operator*() const { return *value; }
  auto operator->() { return &*value; }
  auto operator->() const { return &*value; }
};

template <class T>
inline constexpr bool kIsLoaded = false;
template <class T>
inline constexpr bool kIsLoaded<Loaded<T>> = true;

}  // namespace zub
