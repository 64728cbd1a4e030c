#pragma once
// The plug-ins that scripts load into five numbered slots, and the calls
// into their entries.
#include <optional>
#include <string>

#include "lib/script_table.h"
#include "plugins/plugin.h"

namespace zub {

class LibraryTable final : public ScriptTable<Plugin, 5, std::unique_ptr<Plugin>, LibraryTable> {
 public:
  using ScriptTable::ScriptTable;

  // Loads the plug-in `name` into the slot, after unloading what the slot
  // held. A missing name (not a text) loads nothing.
  bool Load(const GameFiles& game, int slot, const std::optional<std::string>& name);

  struct CallResult {
    bool called = false;
    const char* text = nullptr;  // owned by the plug-in; copy it at once
  };
  // Calls the plug-in's entry `function` with argCount - 2 parameters;
  // argCount counts the slot and the function name the way the script's
  // arguments do.
  CallResult Call(int slot, const std::optional<std::string>& function, int argCount,
                  const Plugin::ParamSource& param);

 private:
  friend ScriptTable;
  // Its ZUB_freelibrary, then "LIBRARY n DESTROYED", then unloaded.
  void Empty(int slot);
};

}  // namespace zub
