/*
 * Words the range and growth messages of the slot tables once, outside the template, so that its
 * instantiations share them.
 */
#include "lib/script_table.h"

#include "base/log.h"

namespace zub {

void ReportOutOfRange(MessageKind kind, const char* function, const char* object, int slot, int capacity) {
  Emit(kind, "%s: OUTBOUND %s INDEX %d - MAX: %d", function, object, slot, capacity);
}

void AnnounceGrowth(const char* grown, int from, int to) {
  Emit(MessageKind::kAnnounced, "REALLOCATE %s FROM %d TO %d", grown, from, to);
}

}  // namespace zub
