#pragma once
// Numbered script objects: a fixed array of occupancy flags and an array of
// object pointers that grows to exactly highest slot + 1 and never shrinks.
// The flag, not the pointer, says whether a slot is in use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zub {

template <class T, int Capacity, class Ptr = std::unique_ptr<T>>
class SlotTable {
 public:
  static constexpr int kCapacity = Capacity;

  bool InRange(int slot) const { return slot >= 0 && slot < Capacity; }
  bool InUse(int slot) const { return InRange(slot) && used_[slot] != 0; }
  int Length() const { return static_cast<int>(objects_.size()); }

  // The lowest slot whose flag is clear, or -1 when all are in use.
  int FirstFree() const {
    for (int i = 0; i < Capacity; ++i)
      if (!used_[i]) return i;
    return -1;
  }

  // The slot the automatic forms of the script functions fill: the lowest
  // free one, or the capacity when all are in use (which their range check
  // then refuses with its message).
  int AutomaticSlot() const {
    const int slot = FirstFree();
    return slot < 0 ? Capacity : slot;
  }

  // Grows the pointer array so that `slot` fits. Returns true when it grew;
  // the owner logs the growth from the old and new lengths.
  bool Reserve(int slot) {
    if (slot < Length()) return false;
    objects_.resize(static_cast<size_t>(slot) + 1);
    return true;
  }

  // Stores an object in a slot (growing the array as needed) and marks it used.
  void Put(int slot, Ptr object) {
    Reserve(slot);
    objects_[slot] = std::move(object);
    used_[slot] = 1;
  }

  // The object of a slot in use, or null.
  T* Get(int slot) const { return InUse(slot) ? objects_[slot].get() : nullptr; }
  const Ptr& Handle(int slot) const { return objects_[slot]; }

  // Releases the object of a slot and clears its flag.
  Ptr Take(int slot) {
    Ptr object;
    if (InRange(slot) && slot < Length()) object = std::move(objects_[slot]);
    if (InRange(slot)) used_[slot] = 0;
    return object;
  }
  void Release(int slot) { Take(slot); }

  // Releases every object in slot order and the pointer array itself.
  void Clear() {
    for (int i = 0; i < Length(); ++i) Release(i);
    objects_.clear();
    objects_.shrink_to_fit();
    used_.fill(0);
  }

 private:
  std::array<uint8_t, Capacity> used_{};
  std::vector<Ptr> objects_;
};

}  // namespace zub
