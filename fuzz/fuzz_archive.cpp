// Feeds arbitrary bytes to the archive reader as zub.dat: open, look up a few
// names, unpack whatever is found.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "storage/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/zub-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  const std::string path = dir + "/zub.dat";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  for (const char* name : {"main.zub", "a", "level1.zub"}) {
    zub::ResourcePack pack;
    if (!pack.OpenPath(path)) return 0;
    zub::PackEntry entry;
    if (pack.Extract(name, entry) && entry.Unpack() && entry.Size() > 0) {
      volatile uint8_t last = entry.Data()[entry.Size() - 1];
      (void)last;
    }
  }
  return 0;
}
