#pragma once
// The interpreter's part of a save state: the bytes of its heap (which lies
// at the same address in every run, so every pointer inside it stays
// right), the budget's count, and the catalogue of the words that point out
// of the heap, which loading rewrites with this process's addresses.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script/lua_api.h"
#include "script/memory_budget.h"
#include "script/script_host.h"
#include "states/heap_walk.h"

namespace zub {

struct InterpreterImage {
  uint64_t heapAddress = 0;
  uint64_t mainThread = 0;  // the main state's offset in the heap
  uint64_t budgetUsed = 0;  // the bytes the interpreter counts as in use
  uint32_t functionCount = 0;  // in the catalogue it was made with
  std::vector<uint8_t> heap;   // the heap's first Used() bytes
  std::vector<NativeReference> references;
};

// The natives a heap of `host` may point to in this process: the
// libraries' and the player's functions, the watchdog's hook, the bindings'
// state the player's functions carry.
NativeCatalogue CatalogueHost(const ScriptHost& host);

struct InterpreterCapture {
  std::optional<InterpreterImage> image;
  // The heap holds what native code the game loaded made (see HeapWalk),
  // and of that a socket: no image can be made, whatever `problem` says.
  bool native = false;
  bool network = false;
  std::string problem;  // why there is no image
};

// The heap of `L` as it is, between two steps; nothing about it changes.
InterpreterCapture CaptureInterpreter(lua_State* L, const MemoryBudget& memory, const NativeCatalogue& catalogue);

std::vector<uint8_t> EncodeInterpreter(const InterpreterImage& image);
// Nothing, with *error saying why, when the bytes are not exactly one image.
std::optional<InterpreterImage> DecodeInterpreter(std::span<const uint8_t> bytes, std::string* error);

// Whether the image can take the place of the heap of `L`: made at this
// heap's address, for a state that begins where this one does, with the
// same catalogue; its heap sound and fitting; every reference a known one,
// in a block in use, once. "" when it can, else why not.
std::string CheckInterpreter(const InterpreterImage& image, lua_State* L, const MemoryBudget& memory,
                             const NativeCatalogue& catalogue);

// Puts a checked image in place of the heap and writes this process's
// addresses into its references. `L` is the same state pointer afterwards.
void RestoreInterpreter(const InterpreterImage& image, MemoryBudget& memory, const NativeCatalogue& catalogue);

}  // namespace zub
