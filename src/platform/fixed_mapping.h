#pragma once
// Private, zeroed memory mapped at an address the caller chooses, never over
// a mapping that is there already.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zub {

class FixedMapping {
 public:
  FixedMapping() = default;
  ~FixedMapping() { Unmap(); }
  FixedMapping(FixedMapping&& other) noexcept
      : base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  FixedMapping& operator=(FixedMapping&& other) noexcept {
    if (this != &other) {
      Unmap();
      base_ = std::exchange(other.base_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  FixedMapping(const FixedMapping&) = delete;
  FixedMapping& operator=(const FixedMapping&) = delete;

  // Maps `size` bytes (whole pages) at `address`, which is page-aligned. 0,
  // or an errno: EEXIST when something lies there already, ENOMEM when the
  // address space or the system's memory has no room (or the address lies
  // beyond it), ENOSYS where fixed
  // mappings do not exist (the browser). Pages are only backed once touched.
  int Map(uint64_t address, size_t size);
  void Unmap();
  // Whether this system has fixed mappings at all (the browser has none).
  static bool Available();

  uint8_t* Base() const { return base_; }
  size_t Size() const { return size_; }
  explicit operator bool() const { return base_ != nullptr; }

  // Gives the pages that lie wholly in [offset, offset + length) back to the
  // system: they read as zero afterwards.
  void Discard(size_t offset, size_t length);

  static size_t PageSize();

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zub
