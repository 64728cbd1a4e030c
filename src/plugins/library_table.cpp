#include "plugins/library_table.h"

#include <array>
#include <utility>

#include "base/game_layout.h"
#include "base/log.h"
#include "base/slot_load.h"
#include "platform/game_files.h"
#include "storage/script_path.h"

namespace zub {
namespace {

constexpr size_t kMaxPathLength = 511;

// The plug-in file for a script-given name. The name stays a file name in
// the game directory: it may hold no path separator, '/' or the '\' that
// handheld scripts write, and with separators out the "arm_" prefix leaves
// no room for a ".." component.
std::optional<std::string> LibraryPath(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return std::nullopt;
  const auto file = ScriptFileName(layout::PluginFile(name), kMaxPathLength);
  return file ? std::optional<std::string>(GamePath(*file)) : std::nullopt;
}

template <size_t>
using Text = const char*;

// Each arity gets a call through a function pointer of its own type, the
// parameters in order from the first.
template <size_t... I>
const char* CallWith(DynamicLibrary::Entry entry, const LibraryTable::ParamSource& param,
                     std::index_sequence<I...>) {
  using Function = const char* (*)(Text<I>...);
  // Braced lists are evaluated left to right: parameters are read in order.
  [[maybe_unused]] const std::array<const char*, sizeof...(I)> params{param(static_cast<int>(I))...};
  return reinterpret_cast<Function>(entry)(params[I]...);
}

template <size_t N>
const char* CallArity(DynamicLibrary::Entry entry, const LibraryTable::ParamSource& param) {
  return CallWith(entry, param, std::make_index_sequence<N>{});
}

using Caller = const char* (*)(DynamicLibrary::Entry, const LibraryTable::ParamSource&);

template <size_t... N>
constexpr std::array<Caller, sizeof...(N)> MakeCallers(std::index_sequence<N...>) {
  return {&CallArity<N>...};
}

constexpr auto kCallers = MakeCallers(std::make_index_sequence<LibraryTable::kMaxParams + 1>{});

using Hook = void (*)();

}  // namespace

int LibraryTable::FreeSlot() const { return slots_.AutomaticSlot(); }

bool LibraryTable::Load(int slot, const std::optional<std::string>& name) {
  const char* shown = name ? name->c_str() : "";
  const auto release = [this](int s) {
    if (slots_.InUse(s)) Unload(s);
  };
  // Opens the file and runs its init entry.
  const auto make = [&]() -> std::unique_ptr<DynamicLibrary> {
    const std::optional<std::string> path = name ? LibraryPath(*name) : std::nullopt;
    std::unique_ptr<DynamicLibrary> library = path ? DynamicLibrary::Open(*path) : nullptr;
    if (!library) {
      Reported("CANNOT LOAD LIB %d - %s", slot, shown);
      return nullptr;
    }
    const auto init = reinterpret_cast<Hook>(library->Find("ZUB_initlibrary"));
    if (!init) {
      library.reset();
      Reported("CANNOT CALL INIT LIB %d - %s", slot, shown);
      return nullptr;
    }
    init();
    return library;
  };
  if (LoadIntoSlot(slots_, slot, {"LOADLIBRARY", "LIBRARY", "LIBS"}, release, make) != SlotLoad::kStored)
    return false;
  Announced("LOADED LIB %d - %s", slot, shown);
  return true;
}

void LibraryTable::Unload(int slot) {
  if (const auto free = reinterpret_cast<Hook>(slots_.Get(slot)->Find("ZUB_freelibrary"))) free();
  Logged("LIBRARY %d DESTROYED", slot);
  slots_.Release(slot);
}

bool LibraryTable::Free(int slot) {
  if (!slots_.InRange(slot)) {
    Reported("FREELIBRARY: OUTBOUND LIB INDEX %d - MAX: %d", slot, kCapacity);
    return false;
  }
  if (slots_.InUse(slot)) Unload(slot);
  return true;
}

LibraryTable::CallResult LibraryTable::Call(int slot, const std::optional<std::string>& function,
                                            int argCount, const ParamSource& param) {
  if (argCount < 2) {
    Reported("EXECLIBRARY: WRONG # OF PARAMS: %d", argCount);
    return {};
  }
  const DynamicLibrary* library = slots_.Get(slot);
  if (!library) {
    Reported("EXECLIBRARY: LIBRARY %d NOT LOADED!", slot);
    return {};
  }
  const DynamicLibrary::Entry entry = function ? library->Find(*function) : nullptr;
  if (!entry) {
    Reported("EXECLIBRARY: UNABLE TO CALL LIBRARY FUNCTION: %s", function ? function->c_str() : "");
    return {};
  }
  if (argCount > kMaxParams + 2) {
    Reported("EXECLIBRARY: UNSUPPORTED PARAMS COUNT %d", argCount);
    return {};
  }
  return {true, kCallers[static_cast<size_t>(argCount - 2)](entry, param)};
}

void LibraryTable::Clear() {
  for (int slot = 0; slot < kCapacity; ++slot)
    if (slots_.InUse(slot)) Unload(slot);
  slots_.Clear();
}

}  // namespace zub
