// Feeds arbitrary bytes to the settings reader: the first byte is the scramble
// key, the rest is the file. The file is read plain and scrambled, typed
// reads run over it, and it is written back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "storage/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/zub-fuzz-settings-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  if (size == 0) return 0;
  const uint8_t key = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Scrambling is exact for any text.
  if (zub::UnscrambleText(zub::ScrambleText(text, key), key) != text) std::abort();
  (void)zub::UnscrambleText(text, key);

  for (const uint8_t k : {uint8_t{0}, key}) {
    zub::SettingsDocument document;
    document.Parse(text, k);
    zub::SettingsDocument again;
    again.Parse(document.Serialize(k), k);
    (void)again.Serialize(k);
  }

  const std::string path = dir + "/fuzz.ini";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  zub::SettingsFile file(path, false);
  file.SetScrambleKey(key);
  file.Open();
  (void)file.ReadString("startup", "ignore_include_void", std::nullopt);
  (void)file.ReadNumber("startup", "fps", 60);
  (void)file.ReadBool("sound", "stereo", true);
  (void)file.ReadString("", "-", std::string(600, 'd'));
  file.WriteNumber("startup", "fps", 30);
  file.Close();
  return 0;
}
