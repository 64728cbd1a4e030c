#pragma once
// The sound device on SDL2, for the desktop player.
#include <cstdint>

#include "platform/audio_output.h"

namespace zub {

class SdlAudioOutput : public AudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() override { Close(); }

  bool Open(const AudioFormat& format, Source source) override;
  void Close() override;
  void SetPaused(bool paused) override;

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  uint32_t device_ = 0;
  size_t frameBytes_ = 0;
  uint8_t silence_ = 0;
  Source source_;
};

}  // namespace zub
