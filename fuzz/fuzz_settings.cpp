// Feeds arbitrary bytes to the settings reader, from memory: the first byte
// is the scramble key, the rest is the file. The text is read plain and
// scrambled, looked up, written back and read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t key = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Scrambling is exact for any text.
  if (zub::UnscrambleText(zub::ScrambleText(text, key), key) != text) std::abort();
  (void)zub::UnscrambleText(text, key);

  for (const uint8_t k : {uint8_t{0}, key}) {
    zub::SettingsDocument document;
    document.Parse(text, k);
    for (const char* section : {"startup", "sound", "", "-"})
      for (const char* name : {"fps", "stereo", "ignore_include_void", "-"})
        if (const std::string* value = document.Find(section, name)) (void)zub::LeadingInteger(*value);
    document.Set("startup", "fps", "30");
    zub::SettingsDocument again;
    again.Parse(document.Serialize(k), k);
    (void)again.Serialize(k);
  }
  return 0;
}
