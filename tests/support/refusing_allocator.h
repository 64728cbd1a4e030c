#pragma once
// The test program's operator new, which a test can make refuse requests,
// as a system out of memory does: std::bad_alloc (or null, for the nothrow
// forms). Outside a RefusedAllocations scope it allocates as usual.
#include <cstddef>

namespace zub::testing {

class RefusedAllocations {
 public:
  // Every request of at least `minimum` bytes fails while this lives.
  explicit RefusedAllocations(size_t minimum);
  ~RefusedAllocations();
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;

  // Requests refused so far.
  static size_t Refused();
};

}  // namespace zub::testing
