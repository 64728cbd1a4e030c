#include "script/memory_budget.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log.h"

namespace zub {

bool MemoryBudget::PlaceHeap() {
  const size_t page = FixedMapping::PageSize();
  const size_t wanted = (limit_ + limit_ / 8 + page - 1) / page * page;
  constexpr size_t kSmallest = size_t{16} << 20;
  int error = 0;
  for (uint64_t address : kHeapAddresses) {
    // Where the system cannot give the whole size, a smaller heap.
    for (size_t size = wanted;; size = (size / 2 + page - 1) / page * page) {
      error = mapping_.Map(address, size);
      if (error != ENOMEM || size <= kSmallest) break;
    }
    if (error == 0) break;
    if (error == ENOSYS) return false;  // no fixed mappings (the browser, whose addresses repeat anyway)
  }
  if (error != 0) {
    Emit(MessageKind::kNotice,
         "the script heap cannot be placed at a fixed address (%s): the order of pairs over tables keyed by "
         "tables may differ between runs, and save states are not available",
         std::strerror(error));
    return false;
  }
  const unsigned long long placed = reinterpret_cast<uintptr_t>(mapping_.Base());
  const unsigned long long first = kHeapAddresses[0];
  if (placed != first)
    Emit(MessageKind::kNotice, "the script heap's address %#llx is taken; this run places it at %#llx", first, placed);
  heap_ = ArenaAllocator::Format(mapping_.Base(), mapping_.Size());
  return true;
}

namespace {

void CollectHook(lua_State* L, lua_Debug*) {
  lua_sethook(L, nullptr, 0, 0);
  CollectAfterRefusal(L);
}

}  // namespace

void CollectAfterRefusal(lua_State* L) {
  void* budget = nullptr;
  if (lua_getallocf(L, &budget) != &MemoryBudget::Allocate) return;
  auto* self = static_cast<MemoryBudget*>(budget);
  if (!self->refused_) return;
  self->refused_ = false;
  lua_gc(L, LUA_GCCOLLECT, 0);
}

void MemoryBudget::PutBack(std::span<const uint8_t> bytes, size_t used) {
  const size_t above = heap_.Used();
  uint8_t* base = mapping_.Base();
  std::memcpy(base, bytes.data(), bytes.size());
  const size_t from = bytes.size();
  if (above > from) {
    // Whole pages go back to the system; the parts of pages at either end
    // are cleared.
    const size_t page = FixedMapping::PageSize();
    const size_t pagesFrom = (from + page - 1) / page * page;
    const size_t pagesTo = above / page * page;
    if (pagesTo > pagesFrom) {
      std::memset(base + from, 0, pagesFrom - from);
      mapping_.Discard(pagesFrom, pagesTo - pagesFrom);
      std::memset(base + pagesTo, 0, above - pagesTo);
    } else {
      std::memset(base + from, 0, above - from);
    }
  }
  heap_ = ArenaAllocator::Adopt(base, mapping_.Size());
  used_ = used;
}

void* MemoryBudget::Allocate(void* budget, void* block, size_t oldSize, size_t newSize) {
  auto* self = static_cast<MemoryBudget*>(budget);
  ArenaAllocator& heap = self->heap_;
  if (newSize == 0) {
    if (heap)
      heap.Free(block);
    else
      std::free(block);
    self->used_ -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && (self->used_ > self->limit_ || newSize - oldSize > self->limit_ - self->used_)) {
    // Over budget. A hook of the watchdog's, where one is set, collects in
    // its place (lua_sethook may be called from anywhere, also from here).
    if (!self->refused_ && self->L_ && !lua_gethook(self->L_)) lua_sethook(self->L_, &CollectHook, LUA_MASKCOUNT, 1);
    self->refused_ = true;
    return nullptr;
  }
  void* moved = heap ? heap.Reallocate(block, newSize) : std::realloc(block, newSize);
  if (!moved) {
    if (newSize > oldSize) return nullptr;
    moved = block;  // the interpreter counts on a block never failing to shrink: keep the old one
  }
  // Counted as the interpreter sees the block, since that is what it frees.
  self->used_ = self->used_ - oldSize + newSize;
  return moved;
}

}  // namespace zub
