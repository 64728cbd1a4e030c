// Feeds arbitrary bytes to the MOD loader and renders a little of whatever
// it accepts through the offline mixer. At exit it says how many inputs
// reached the decoder (the library's probe), which the seeds are meant to
// keep at half or more: "fuzz_mod: decoder reached by N of M inputs".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/sound_system.h"
#include "backends/headless/offline_audio.h"

namespace {

struct Reach {
  unsigned long long inputs = 0, decoded = 0;
  ~Reach() { std::fprintf(stderr, "fuzz_mod: decoder reached by %llu of %llu inputs\n", decoded, inputs); }
};
Reach reach;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zub::SoundSystem mixer;
  static const bool ready = [] {
    mixer.SetOutput(std::make_unique<zub::OfflineAudioOutput>());
    return mixer.Init(22050, 16, true, 2, 8) == 0;
  }();
  if (!ready) return 0;
  zub::MusicModule module;
  const int loaded = module.LoadFromMemory(data, size, true);
  ++reach.inputs;
  // 0 and the codes from -3 on come after the probe.
  if (loaded == 0 || loaded <= -3) ++reach.decoded;
  if (loaded != 0) return 0;
  module.SetLoop(size % 2 == 0);
  if (mixer.PlayModule(module) >= 0) {
    std::vector<uint8_t> out(2048 * 4);
    mixer.Render(out.data(), 2048);
  }
  mixer.StopAllMusic();
  return 0;
}
