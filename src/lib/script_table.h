#pragma once
// The one kind of table behind every numbered object that scripts make
// (images, bitmap fonts, grids, sounds, musics, plug-ins, files): slots 0 to
// Capacity - 1 with one occupancy flag each, and an array of object pointers
// that grows to exactly the highest slot filled + 1 and never shrinks. The
// flag, not the pointer, says whether a slot is in use. The load sequence and
// destroying a slot, with their messages, are written here once; each table
// gives the words of its messages (TableTexts) and, when it is a class of its
// own (`Table`, which derives from this one), what emptying one of its slots
// involves (its Empty).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/byte_stream.h"
#include "base/loaded.h"
#include "base/log.h"

namespace zub {

// How a table names itself in the messages every table has, e.g. for the
// sounds:
//   "LOADSOUND: OUTBOUND SOUND INDEX 500 - MAX: 500"     (load, object)
//   "REALLOCATE SOUNDS FROM 0 TO 8"                      (grown)
//   "DESTROYSOUND: OUTBOUND SOUNDS INDEX -1 - MAX: 500"  (destroy, destroyObject)
struct TableTexts {
  const char* load = nullptr;
  const char* object = nullptr;
  const char* grown = nullptr;
  const char* destroy = nullptr;
  const char* destroyObject = nullptr;
};

enum class SlotLoad { kOutOfRange, kNotCreated, kStored };

// How a load ended, and for kNotCreated why, as the maker of the object said
// it (empty when it said nothing).
struct LoadOutcome {
  SlotLoad slot;
  std::string cause;
  bool operator==(SlotLoad other) const { return slot == other; }
};

// The messages of the load sequence and of destroy. A load's range check has
// one bar in the host log (kReportedSingleBar), destroy's two (kReported).
void ReportOutOfRange(MessageKind kind, const char* function, const char* object, int slot, int capacity);
void AnnounceGrowth(const char* grown, int from, int to);

template <class T, int Capacity, class Ptr = std::unique_ptr<T>, class Table = void>
class ScriptTable {
 public:
  static constexpr int kCapacity = Capacity;

  explicit ScriptTable(const TableTexts& texts) : texts_(texts) {}
  ScriptTable(const ScriptTable&) = delete;
  ScriptTable& operator=(const ScriptTable&) = delete;

  bool InRange(int slot) const { return slot >= 0 && slot < Capacity; }
  bool InUse(int slot) const { return InRange(slot) && used_[slot] != 0; }
  // The length of the pointer array.
  int Length() const { return static_cast<int>(objects_.size()); }

  // The lowest slot not in use, or -1 when all are.
  int FirstFree() const {
    for (int i = 0; i < Capacity; ++i)
      if (!used_[i]) return i;
    return -1;
  }
  // The slot the automatic forms of the script functions fill: the lowest
  // free one, or the capacity when all are in use (which the range check of
  // the load then refuses with its message).
  int FreeSlot() const {
    const int slot = FirstFree();
    return slot < 0 ? Capacity : slot;
  }

  // The object of a slot in use, or null.
  T* Get(int slot) const { return InUse(slot) ? objects_[slot].get() : nullptr; }
  const Ptr& Handle(int slot) const { return objects_[slot]; }

  // The load sequence: the range check ("LOADX: OUTBOUND ..."), the growth
  // of the pointer array ("REALLOCATE ..."), the slot emptied, the new object
  // made by `create()` and stored. `create` returns the object (null after
  // its own message) or a Loaded one, whose cause a failure passes on.
  // `function` names the load when it is not the table's own (createimage).
  template <class Create>
  LoadOutcome Load(int slot, Create&& create, const char* function = nullptr) {
    if (!InRange(slot)) {
      ReportOutOfRange(MessageKind::kReportedSingleBar, function ? function : texts_.load, texts_.object, slot, Capacity);
      return {SlotLoad::kOutOfRange, {}};
    }
    const int length = Length();
    if (Reserve(slot)) AnnounceGrowth(texts_.grown, length, slot + 1);
    if (InUse(slot)) EmptySlot(slot);
    auto made = create();
    if constexpr (kIsLoaded<decltype(made)>) {
      if (!made) return {SlotLoad::kNotCreated, std::move(made.cause)};
      Put(slot, Ptr(std::move(made.value)));
    } else {
      if (!made) return {SlotLoad::kNotCreated, {}};
      Put(slot, std::move(made));
    }
    return {SlotLoad::kStored, {}};
  }

  // Empties a slot (one not in use stays as it is); false, after the
  // message, for an index out of range.
  bool Destroy(int slot) {
    if (!InRange(slot)) {
      ReportOutOfRange(MessageKind::kReported, texts_.destroy, texts_.destroyObject, slot, Capacity);
      return false;
    }
    if (InUse(slot)) EmptySlot(slot);
    return true;
  }

  // Empties every slot in use in slot order, then frees the pointer array.
  void Clear() {
    for (int slot = 0; slot < Capacity; ++slot)
      if (InUse(slot)) EmptySlot(slot);
    objects_.clear();
    objects_.shrink_to_fit();
    used_.fill(0);
  }

  // Stores an object (growing the array as needed) and marks the slot used.
  void Put(int slot, Ptr object) {
    Reserve(slot);
    objects_[slot] = std::move(object);
    used_[slot] = 1;
  }
  // Frees the object of a slot and clears its flag, and nothing else.
  void Release(int slot) {
    if (!InRange(slot)) return;
    Ptr object;  // freed once the slot no longer holds it
    if (slot < Length()) object = std::move(objects_[slot]);
    used_[slot] = 0;
  }

  // A table as a save state holds it: the length of the pointer array and
  // the object of each slot in use.
  struct Saved {
    int length = 0;
    std::vector<std::pair<int, Ptr>> objects;
  };
  // `write(out, object)` writes one object.
  template <class Write>
  void WriteSlots(ByteWriter& out, Write&& write) const {
    out.I32(Length());
    int inUse = 0;
    for (int slot = 0; slot < Capacity; ++slot) inUse += InUse(slot) ? 1 : 0;
    out.I32(inUse);
    for (int slot = 0; slot < Capacity; ++slot) {
      if (!InUse(slot)) continue;
      out.I32(slot);
      write(out, *objects_[slot]);
    }
  }
  // `read(in)` reads one object, null when it is damaged; nothing when any
  // part is. Nothing of the table changes.
  template <class Read>
  static std::optional<Saved> ReadSlots(ByteReader& in, Read&& read) {
    Saved saved;
    saved.length = in.I32();
    const int32_t inUse = in.I32();
    if (in.Failed() || saved.length < 0 || saved.length > Capacity || inUse < 0 || inUse > saved.length)
      return std::nullopt;
    int previous = -1;
    for (int i = 0; i < inUse; ++i) {
      const int32_t slot = in.I32();
      if (in.Failed() || slot <= previous || slot >= saved.length) return std::nullopt;
      previous = slot;
      Ptr object = read(in);
      if (!object) return std::nullopt;
      saved.objects.emplace_back(slot, std::move(object));
    }
    return saved;
  }
  // Puts a read table in place of this one's slots, with neither messages
  // nor what emptying a slot involves: the objects it held just go.
  void PutBack(Saved saved) {
    std::vector<Ptr> old = std::move(objects_);
    objects_.clear();
    objects_.resize(static_cast<size_t>(saved.length));
    used_.fill(0);
    for (auto& [slot, object] : saved.objects) {
      objects_[static_cast<size_t>(slot)] = std::move(object);
      used_[static_cast<size_t>(slot)] = 1;
    }
  }

 protected:
  // What emptying a slot in use involves; a table class of its own may have
  // more to do (and Release too).
  void Empty(int slot) { Release(slot); }

  // Grows the pointer array so that `slot` fits; true when it grew.
  bool Reserve(int slot) {
    if (slot < Length()) return false;
    objects_.resize(static_cast<size_t>(slot) + 1);
    return true;
  }

 private:
  void EmptySlot(int slot) {
    if constexpr (std::is_void_v<Table>)
      Empty(slot);
    else
      static_cast<Table*>(this)->Empty(slot);
  }

  TableTexts texts_;
  std::array<uint8_t, Capacity> used_{};
  std::vector<Ptr> objects_;
};

}  // namespace zub
