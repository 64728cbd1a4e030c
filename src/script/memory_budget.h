#pragma once
// The interpreter's allocator. Every block counts against a budget; a
// request that would pass it is refused, which the interpreter raises as
// its "not enough memory" error in the script that asked. A runaway script
// thus fails as any script fails, long before the process runs out.
//
// The blocks lie in a heap of their own at a fixed address, the same in
// every run: the same script then gets the same addresses, so what depends
// on them (the order `pairs` visits a table keyed by tables, the text of
// `tostring({})`) is the same in every run, and the heap's bytes are the
// interpreter's whole state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/fixed_mapping.h"
#include "script/arena_allocator.h"
#include "script/lua_api.h"

namespace zub {

// After the budget refused a block, what a script dropped (the table it was
// filling when it failed) stays allocated until a collection: the
// interpreter collects only as it allocates, and every allocation fails
// first. So the next safe point runs a full collection: the entry of a
// player function, or the hook the refusal arms, at the next instruction.
// A script that catches the memory error (pcall) can go on.
void CollectAfterRefusal(lua_State* L);

class MemoryBudget {
 public:
  static constexpr size_t kDefaultLimit = size_t{1} << 30;  // 1 GiB
  // Where the heap is placed: the first of these that is free. They lie far
  // from where the system puts programs, libraries and mappings, and where
  // the address sanitizer leaves the program's memory; the last one fits a
  // 39-bit address space.
  static constexpr std::array<uint64_t, 3> kHeapAddresses = {0x200000000000, 0x210000000000, 0x4000000000};

  explicit MemoryBudget(size_t limit = kDefaultLimit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Maps the heap, with room for the limit and an eighth more for the
  // blocks' headers and gaps, before the first block is allocated. A first
  // address that is taken is told in a notice, and so is a heap that cannot
  // be placed at all (its blocks then come from the C library, at addresses
  // that differ between runs); false then.
  bool PlaceHeap();
  // The heap, where PlaceHeap placed one.
  const ArenaAllocator& Heap() const { return heap_; }
  const FixedMapping& HeapMapping() const { return mapping_; }

  // Puts a copy of the heap's first Used() bytes (made at this address and
  // checked with ArenaAllocator::CheckImage) back in place of the heap, and
  // `used`, the bytes the interpreter had then. What lay above is cleared.
  void PutBack(std::span<const uint8_t> bytes, size_t used);

  // The lua_Alloc function; `budget` is the MemoryBudget.
  static void* Allocate(void* budget, void* block, size_t oldSize, size_t newSize);

  // The interpreter the budget serves: a refused block arms a hook there
  // that collects the garbage at the next instruction (CollectAfterRefusal).
  void Serve(lua_State* L) { L_ = L; }
  bool Refused() const { return refused_; }

  size_t Used() const { return used_; }
  size_t Limit() const { return limit_; }
  void SetLimit(size_t limit) { limit_ = limit; }

 private:
  friend void CollectAfterRefusal(lua_State* L);

  size_t limit_;
  size_t used_ = 0;
  lua_State* L_ = nullptr;
  bool refused_ = false;  // since the last full collection
  FixedMapping mapping_;
  ArenaAllocator heap_;
};

}  // namespace zub
