#include "plugins/plugin.h"

#include <array>
#include <utility>

#include "base/game_layout.h"
#include "platform/game_files.h"
#include "storage/script_path.h"

namespace zub {
namespace {

constexpr size_t kMaxPathLength = 511;

// The plug-in file for a script-given name. The name stays a file name in
// the game directory: it may hold no path separator, '/' or the '\' that
// handheld scripts write, and with separators out the "arm_" prefix leaves
// no room for a ".." component.
std::optional<std::string> PluginPath(const GameFiles& game, const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return std::nullopt;
  const auto file = ScriptFileName(game, layout::PluginFile(name), kMaxPathLength);
  return file ? std::optional<std::string>(game.GamePath(*file)) : std::nullopt;
}

template <size_t>
using Text = const char*;

// Each arity gets a call through a function pointer of its own type, the
// parameters in order from the first.
template <size_t... I>
const char* CallWith(DynamicLibrary::Entry entry, const Plugin::ParamSource& param, std::index_sequence<I...>) {
  using Function = const char* (*)(Text<I>...);
  // Braced lists are evaluated left to right: parameters are read in order.
  [[maybe_unused]] const std::array<const char*, sizeof...(I)> params{param(static_cast<int>(I))...};
  return reinterpret_cast<Function>(entry)(params[I]...);
}

template <size_t N>
const char* CallArity(DynamicLibrary::Entry entry, const Plugin::ParamSource& param) {
  return CallWith(entry, param, std::make_index_sequence<N>{});
}

using Caller = const char* (*)(DynamicLibrary::Entry, const Plugin::ParamSource&);

template <size_t... N>
constexpr std::array<Caller, sizeof...(N)> MakeCallers(std::index_sequence<N...>) {
  return {&CallArity<N>...};
}

constexpr auto kCallers = MakeCallers(std::make_index_sequence<Plugin::kMaxParams + 1>{});

using Hook = void (*)();

}  // namespace

Loaded<std::unique_ptr<Plugin>> Plugin::Open(const GameFiles& game, const std::string& name, Failure* failure) {
  using Result = Loaded<std::unique_ptr<Plugin>>;
  *failure = Failure::kNotLoaded;
  const std::optional<std::string> path = PluginPath(game, name);
  if (!path)
    return Result::Failed(layout::PluginFile(name) +
                          ": plug-ins lie in the game directory, under a name that fits a path there");
  auto library = DynamicLibrary::Open(*path);
  if (!library) return Result::Failed(std::move(library.cause));
  const auto init = reinterpret_cast<Hook>(library->Find("ZUB_initlibrary"));
  if (!init) {
    library.value.reset();  // unloaded before the failure is told
    *failure = Failure::kNoInit;
    return Result::Failed(layout::PluginFile(name) + " has no function ZUB_initlibrary");
  }
  init();
  *failure = Failure::kNone;
  return {std::make_unique<Plugin>(std::move(library.value)), ""};
}

void Plugin::Free() {
  if (const auto free = reinterpret_cast<Hook>(library_->Find("ZUB_freelibrary"))) free();
}

const char* Plugin::Call(DynamicLibrary::Entry entry, int count, const ParamSource& param) {
  return kCallers[static_cast<size_t>(count)](entry, param);
}

}  // namespace zub
