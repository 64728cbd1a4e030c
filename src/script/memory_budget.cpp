#include "script/memory_budget.h"

#include <cstdlib>

namespace zub {

void* MemoryBudget::Allocate(void* budget, void* block, size_t oldSize, size_t newSize) {
  auto* self = static_cast<MemoryBudget*>(budget);
  if (newSize == 0) {
    std::free(block);
    self->used_ -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && (self->used_ > self->limit_ || newSize - oldSize > self->limit_ - self->used_))
    return nullptr;  // over budget
  void* moved = std::realloc(block, newSize);
  if (!moved) {
    if (newSize > oldSize) return nullptr;
    moved = block;  // the interpreter counts on a block never failing to shrink: keep the old one
  }
  // Counted as the interpreter sees the block, since that is what it frees.
  self->used_ = self->used_ - oldSize + newSize;
  return moved;
}

}  // namespace zub
