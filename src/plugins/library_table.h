#pragma once
// The plug-in libraries that scripts load into five numbered slots, and the
// calls into their entries.
#include <functional>
#include <optional>
#include <string>

#include "base/slot_table.h"
#include "platform/dynamic_library.h"
#include "platform/game_files.h"

namespace zub {

class LibraryTable {
 public:
  static constexpr int kCapacity = 5;
  static constexpr int kMaxParams = 17;

  LibraryTable() = default;
  ~LibraryTable() { Clear(); }
  LibraryTable(const LibraryTable&) = delete;
  LibraryTable& operator=(const LibraryTable&) = delete;

  // The lowest slot that holds no library, or kCapacity when all do.
  int FreeSlot() const;

  // Loads "arm_" + name from the game directory into the slot, after
  // unloading what the slot held. A missing name (not a text) loads nothing.
  bool Load(const GameFiles& game, int slot, const std::optional<std::string>& name);

  // Unloads the slot if it holds a library; false only for a slot that
  // does not exist.
  bool Free(int slot);

  // Supplies parameter `index` (from 0) of a call: a text or null. It is
  // asked only once the call is certain to be made.
  using ParamSource = std::function<const char*(int index)>;
  struct CallResult {
    bool called = false;
    const char* text = nullptr;  // owned by the plug-in; copy it at once
  };
  // Calls the library's entry `function` with argCount - 2 parameters;
  // argCount counts the slot and the function name the way the script's
  // arguments do.
  CallResult Call(int slot, const std::optional<std::string>& function, int argCount,
                  const ParamSource& param);

  // Unloads every slot in order, then releases the handle array.
  void Clear();

  bool Loaded(int slot) const { return slots_.InUse(slot); }
  int Length() const { return slots_.Length(); }

 private:
  void Unload(int slot);

  SlotTable<DynamicLibrary, kCapacity> slots_;
};

}  // namespace zub
