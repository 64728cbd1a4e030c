/*
 * Holds one private, anonymous mapping at an exact address, with base_ and size_ set together once
 * the kernel has granted that very address and cleared together by Unmap, so a failed Map leaves
 * the object empty.
 */
#include "platform/fixed_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace zub {

size_t FixedMapping::PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

bool FixedMapping::Available() {
#if defined(MAP_FIXED_NOREPLACE) && !defined(__EMSCRIPTEN__)
  return true;
#else
  return false;
#endif
}

int FixedMapping::Map(uint64_t address, size_t size) {
  // The old mapping goes first, so that its range is free if the new one overlaps it.
  Unmap();
#if defined(MAP_FIXED_NOREPLACE) && !defined(__EMSCRIPTEN__)
  if (address > UINTPTR_MAX) return ENOMEM;
  void* wanted = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
  void* got = mmap(wanted, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE,
                   -1, 0);
  if (got == MAP_FAILED) return errno;
  if (got != wanted) {
    // A kernel older than the flag takes the address as a hint only.
    munmap(got, size);
    return EEXIST;
  }
  base_ = static_cast<uint8_t*>(got);
  size_ = size;
  return 0;
#else
  (void)address;
  (void)size;
  return ENOSYS;
#endif
}

void FixedMapping::Unmap() {
  if (base_) munmap(base_, size_);
  base_ = nullptr;
  size_ = 0;
}

void FixedMapping::Discard(size_t offset, size_t length) {
  if (!base_ || offset >= size_) return;
  if (length > size_ - offset) length = size_ - offset;
  const size_t page = PageSize();
  // Rounding inwards spares partly covered pages: with 4096-byte pages, offset 100 and length 9000
  // give first 4096 and end 8192, one page.
  const size_t first = (offset + page - 1) / page * page;
  const size_t end = (offset + length) / page * page;
  if (end > first) madvise(base_ + first, end - first, MADV_DONTNEED);
}

}  // namespace zub
