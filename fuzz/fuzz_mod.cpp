// Feeds arbitrary bytes to the MOD loader and renders a little of whatever
// it accepts through the offline mixer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sound_system.h"
#include "backends/headless/offline_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zub::SoundSystem mixer;
  static const bool ready = [] {
    mixer.SetOutput(std::make_unique<zub::OfflineAudioOutput>());
    return mixer.Init(22050, 16, true, 2, 8) == 0;
  }();
  if (!ready) return 0;
  zub::MusicModule module;
  if (module.LoadFromMemory(data, size, true) != 0) return 0;
  module.SetLoop(size % 2 == 0);
  if (mixer.PlayModule(module) >= 0) {
    std::vector<uint8_t> out(2048 * 4);
    mixer.Render(out.data(), 2048);
  }
  mixer.StopAllMusic();
  return 0;
}
