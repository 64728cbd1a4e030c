#include "lib/script_table.h"

#include "base/log.h"

namespace zub {

// A load's range check has one bar in the host log ("ERR|"), destroy's two.
void ReportOutOfRange(SlotCheck check, const char* function, const char* object, int slot, int capacity) {
  static constexpr char kText[] = "%s: OUTBOUND %s INDEX %d - MAX: %d";
  (check == SlotCheck::kLoad ? ReportedSingleBar : Reported)(kText, function, object, slot, capacity);
}

void AnnounceGrowth(const char* grown, int from, int to) { Announced("REALLOCATE %s FROM %d TO %d", grown, from, to); }

}  // namespace zub
