#pragma once
#include "audio/audio_output.h"

namespace zub {

// An output without a device: opening always works, and the source is never
// called; the owner renders with SoundSystem::Render.
class OfflineAudioOutput : public AudioOutput {
 public:
  bool Open(const AudioFormat&, Source) override { return true; }
  void Close() override {}
  void SetPaused(bool) override {}
};

}  // namespace zub
