// Feeds arbitrary bytes to the archive reader as zub.dat, from memory: open,
// look up a few names, unpack whatever is found.
#include <cstdint>
#include <cstdio>

#include "storage/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  for (const char* name : {"main.zub", "a", "level1.zub"}) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    zub::ResourcePack pack;
    if (!file || !pack.OpenStream(file)) return 0;
    zub::PackEntry entry;
    if (pack.Extract(name, entry) && entry.Unpack() && entry.Size() > 0) {
      volatile uint8_t last = entry.Data()[entry.Size() - 1];
      (void)last;
    }
  }
  return 0;
}
