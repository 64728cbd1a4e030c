#include "audio/music_module.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <string>

namespace zub {
namespace {

constexpr size_t kSignatureAt = 1080;
constexpr size_t kHeaderSize = 1084;
constexpr size_t kInstrumentCount = 31;

bool Digit(uint8_t c) { return c >= '0' && c <= '9'; }

std::string Metadata(openmpt_module* module, const char* key) {
  const char* value = openmpt_module_get_metadata(module, key);
  std::string text = value ? value : "";
  openmpt_free_string(value);
  return text;
}

// The decoder picks the format from the content, and MOD's markers prove
// little: another format can carry them. Only what its ProTracker loader read
// (type "mod", in no packed container) is MOD, so a game's music reaches no
// other loader of the library after the probe.
bool DecodedAsMod(openmpt_module* module) {
  return Metadata(module, "type") == "mod" && Metadata(module, "container").empty();
}

}  // namespace

uint32_t ModChannelsFromSignature(const uint8_t* data, size_t size) {
  if (!data || size < kHeaderSize) return 0;
  const uint8_t* s = data + kSignatureAt;
  if (s[0] == 'M' && s[2] == 'K') return 4;
  // "6CHN" gives 6; "0CHN" gives 0, which the callers treat as no MOD file.
  if (Digit(s[0]) && s[1] == 'C' && s[2] == 'H' && s[3] == 'N') return s[0] - '0';
  if (Digit(s[0]) && Digit(s[1]) && s[2] == 'C' && s[3] == 'H') return (s[0] - '0') * 10 + (s[1] - '0');
  return 0;
}

size_t ModAnnouncedSize(const uint8_t* data, size_t size) {
  const uint32_t channels = ModChannelsFromSignature(data, size);
  if (channels == 0) return 0;
  size_t samples = 0;
  for (size_t i = 0; i < kInstrumentCount; ++i) {
    const uint8_t* instrument = data + 20 + 30 * i;
    // Lengths are big-endian counts of 16-bit words: the bytes 01 00 mean 256 words, so 512 bytes.
    samples += 2 * static_cast<size_t>((instrument[22] << 8) | instrument[23]);
  }
  // Patterns: one more than the highest number in the whole order table.
  const uint8_t* orders = data + 952;
  const size_t patterns = size_t{*std::max_element(orders, orders + 128)} + 1;
  // With 4 channels and 9 as the highest pattern number this is 1084 + 10 * 64 * 4 * 4 = 11324
  // bytes plus the samples.
  return kHeaderSize + patterns * 64 * channels * 4 + samples;
}

int MusicModule::LoadFromMemory(const uint8_t* data, size_t size, bool copy) {
  channels_ = 0;
  data_ = nullptr;
  size_ = 0;
  copy_.clear();
  const uint32_t channels = ModChannelsFromSignature(data, size);
  if (channels == 0) return -1;
  const uint8_t songLength = data[950];
  if (songLength == 0 || songLength > 128) return -1;
  if (size < ModAnnouncedSize(data, size)) return -2;  // truncated

  // The renderer must take it as well, or every start would fail later.
  int error = 0;
  openmpt_module* probe = openmpt_module_create_from_memory2(
      data, size, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
  if (!probe) return -3;
  const bool mod = DecodedAsMod(probe);
  openmpt_module_destroy(probe);
  if (!mod) return -4;

  if (copy) {
    copy_.assign(data, data + size);
    data_ = copy_.data();
  } else {
    data_ = data;
  }
  size_ = size;
  channels_ = channels;
  return 0;
}

}  // namespace zub
