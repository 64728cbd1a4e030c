/*
 * Loads plug-ins into slots, calls their entries and unloads them. The base table drives loading
 * and destroying, and comes back here for opening a plug-in and for emptying its slot.
 */
#include "lib/library_table.h"

#include "base/log.h"

namespace zub {

bool LibraryTable::Load(const GameFiles& game, int slot, const std::optional<std::string>& name) {
  const char* shown = name ? name->c_str() : "";
  const auto open = [&] {
    // This start value covers a missing name, which never reaches Open; a successful Open has to
    // change it, or the load message would appear.
    Plugin::Failure failure = Plugin::Failure::kNotLoaded;
    auto plugin = name ? Plugin::Open(game, *name, &failure) : Loaded<std::unique_ptr<Plugin>>::Failed("its name is no text");
    const Because cause(plugin.cause);
    if (failure == Plugin::Failure::kNotLoaded) Emit(MessageKind::kReported, cause, "CANNOT LOAD LIB %d - %s", slot, shown);
    if (failure == Plugin::Failure::kNoInit) Emit(MessageKind::kReported, cause, "CANNOT CALL INIT LIB %d - %s", slot, shown);
    return plugin;
  };
  if (ScriptTable::Load(slot, open) != SlotLoad::kStored) return false;
  Emit(MessageKind::kAnnounced, "LOADED LIB %d - %s", slot, shown);
  return true;
}

void LibraryTable::Empty(int slot) {
  // Free needs the plug-in still in its slot, so Release comes last.
  Get(slot)->Free();
  Emit(MessageKind::kLogged, "LIBRARY %d DESTROYED", slot);
  Release(slot);
}

LibraryTable::CallResult LibraryTable::Call(int slot, const std::optional<std::string>& function, int argCount,
                                            const Plugin::ParamSource& param) {
  if (argCount < 2) {
    Emit(MessageKind::kReported, "EXECLIBRARY: WRONG # OF PARAMS: %d", argCount);
    return {};
  }
  const Plugin* plugin = Get(slot);
  if (!plugin) {
    Emit(MessageKind::kReported, "EXECLIBRARY: LIBRARY %d NOT LOADED!", slot);
    return {};
  }
  // A function name that is not text is treated like one the plug-in lacks.
  const DynamicLibrary::Entry entry = function ? plugin->Find(*function) : nullptr;
  if (!entry) {
    Emit(MessageKind::kReported, "EXECLIBRARY: UNABLE TO CALL LIBRARY FUNCTION: %s", function ? function->c_str() : "");
    return {};
  }
  // The slot and the name take two of argCount: 5 arguments mean 3 parameters.
  if (argCount > Plugin::kMaxParams + 2) {
    Emit(MessageKind::kReported, "EXECLIBRARY: UNSUPPORTED PARAMS COUNT %d", argCount);
    return {};
  }
  return {true, Plugin::Call(entry, argCount - 2, param)};
}

}  // namespace zub
