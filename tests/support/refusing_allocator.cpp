/*
 * Replaces global operator new and delete so that a test can make large allocations fail. The new
 * forms go through Allocate, which counts and refuses sizes at or above a shared threshold and
 * otherwise calls malloc. A RefusedAllocations object lowers that threshold while it lives.
 */
#include "support/refusing_allocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> gMinimum{SIZE_MAX};
std::atomic<size_t> gRefused{0};

void* Allocate(size_t size) noexcept {
  if (size >= gMinimum.load(std::memory_order_relaxed)) {
    gRefused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  // malloc(0) may return null, which operator new would take for a failure, so an empty request
  // gets one byte.
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace zub::testing {

RefusedAllocations::RefusedAllocations(size_t minimum) {
  gRefused = 0;
  gMinimum = minimum;
}

// The count is left alone, so Refused still answers afterwards, until the next object resets it.
RefusedAllocations::~RefusedAllocations() { gMinimum = SIZE_MAX; }

size_t RefusedAllocations::Refused() { return gRefused; }

}  // namespace zub::testing

void* operator new(size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
