#pragma once
// The interpreter's objects read with its internals: the words of the heap
// that point out of it, to native functions, to the player's own objects and
// to the interpreter's static data. A heap saved by one process is put back by
// another, whose program lies elsewhere in memory, by writing that process's
// addresses into exactly these words.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/lua_api.h"

namespace zub {

// What a word that points out of the heap points to.
enum class NativeKind : uint8_t {
  kFunction,       // a C function; the reference's id is its place in the catalogue
  kPlayerPointer,  // the light userdata the player's functions carry
  kEmptyNode,      // the interpreter's one empty hash part, shared by every table without one
  kHook,           // the watchdog's hook, copied into every coroutine made while it was set
  kAllocator,      // the allocator function
  kAllocatorData,  // and its user data
  kPanic,          // the function called on an error outside any protected call
  kCleared,        // in an object no script can reach again: written as null, never read
  kCount
};

struct NativeReference {
  uint64_t offset;  // of the word, from the start of the heap
  NativeKind kind;
  uint32_t id;
};

// The native addresses of this process that a heap may hold.
struct NativeCatalogue {
  std::vector<uintptr_t> functions;  // every C function the player knows, in address order
  uintptr_t emptyNode = 0;
  uintptr_t hook = 0;
  uintptr_t allocator = 0;
  uintptr_t allocatorData = 0;
  uintptr_t panic = 0;
  uintptr_t playerPointer = 0;

  // The address a reference stands for here; 0 for kCleared.
  uintptr_t Address(const NativeReference& reference) const;
};

// Catalogues this process's natives. The functions are found by setting up a
// scratch state as the game's is set up (`setUp` opens the libraries and
// registers the player's functions) and making there the closures that
// libraries make only when asked (the iterators of ipairs and gmatch, the
// functions of coroutine.wrap, socket.protect and socket.newtry), then
// collecting every C function in it. The allocator, its data and the panic
// function are those of `L`, the game's own state.
NativeCatalogue CatalogueNatives(lua_State* L, const std::function<void(lua_State*)>& setUp, lua_Hook hook,
                                 const void* playerPointer);

struct HeapWalk {
  std::vector<NativeReference> references;  // in address order
  // A live full userdata holds bytes of native code's own (a socket, a C
  // module's object), which no state can hold.
  bool nativeMemory = false;
  // Their metatables (null for none), to tell a socket by its class.
  std::vector<const void*> nativeMetatables;
  // The heap holds what only native code the game loaded makes: native
  // memory, a C function or a native address the player does not know.
  bool native = false;
  // Why this heap cannot be saved; "" when it can.
  std::string problem;
};

// Walks the state of `L`, whose every block lies in [base, base + size), and
// finds its references out of the heap. Objects that no script can reach
// again (the collector has not freed them yet) keep only what their freeing
// reads; what they point to elsewhere becomes kCleared. Touches nothing: the
// collector's marks, lists and counters stay as they are.
HeapWalk WalkHeap(lua_State* L, const uint8_t* base, size_t size, const NativeCatalogue& catalogue);

}  // namespace zub
