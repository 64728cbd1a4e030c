// Feeds arbitrary bytes to the WAVE decoder, converting whatever decodes for
// two output formats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/sound_sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const zub::AudioFormat& format : {zub::AudioFormat{44100, 16, 2}, zub::AudioFormat{8000, 8, 1}}) {
    zub::SoundSample sample(format);
    if (sample.LoadFromMemory(data, size, true) == 0) {
      const auto& frames = sample.Frames();
      if (frames->samples.size() != frames->frames * frames->channels) std::abort();
      if (!frames->samples.empty()) {
        volatile int16_t last = frames->samples.back();
        (void)last;
      }
    }
  }
  return 0;
}
