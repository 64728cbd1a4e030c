#pragma once
// The one sequence of every load into a numbered slot: the range check, the
// growth of the pointer array, the release of what the slot held, the
// creation of the new object and, when that made one, storing it.
#include <utility>

#include "base/log.h"

namespace zub {

// How a load names itself in its messages: the function, the object of the
// range message and the objects of the growth message, e.g. "LOADIMAGE",
// "IMAGE", "SURFACES".
struct SlotNames {
  const char* function;
  const char* object;
  const char* grown;
};

enum class SlotLoad { kOutOfRange, kNotCreated, kStored };

// `release(slot)` empties the slot; `create()` returns the new object or
// null (after its own message). An index out of range reports
// "<FUNCTION>: OUTBOUND <OBJECT> INDEX i - MAX: n" and changes nothing; a
// growth announces "REALLOCATE <GROWN> FROM old TO new".
template <class Table, class Release, class Create>
SlotLoad LoadIntoSlot(Table& table, int slot, const SlotNames& names, Release&& release, Create&& create) {
  if (!table.InRange(slot)) {
    ReportedSingleBar("%s: OUTBOUND %s INDEX %d - MAX: %d", names.function, names.object, slot,
                      Table::kCapacity);
    return SlotLoad::kOutOfRange;
  }
  const int length = table.Length();
  if (table.Reserve(slot)) Announced("REALLOCATE %s FROM %d TO %d", names.grown, length, slot + 1);
  release(slot);
  auto object = create();
  if (!object) return SlotLoad::kNotCreated;
  table.Put(slot, std::move(object));
  return SlotLoad::kStored;
}

}  // namespace zub
