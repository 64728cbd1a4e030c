#pragma once
// The interpreter's allocator. Every block counts against a budget; a
// request that would pass it is refused, which the interpreter raises as
// its "not enough memory" error in the script that asked. A runaway script
// thus fails as any script fails, long before the process runs out.
#include <cstddef>

namespace zub {

class MemoryBudget {
 public:
  static constexpr size_t kDefaultLimit = size_t{1} << 30;  // 1 GiB

  explicit MemoryBudget(size_t limit = kDefaultLimit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // The lua_Alloc function; `budget` is the MemoryBudget.
  static void* Allocate(void* budget, void* block, size_t oldSize, size_t newSize);

  size_t Limit() const { return limit_; }
  void SetLimit(size_t limit) { limit_ = limit; }

 private:
  size_t limit_;
  size_t used_ = 0;
};

}  // namespace zub
