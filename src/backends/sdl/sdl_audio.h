#pragma once
// The sound device on SDL2, for the desktop player.
#include <cstdint>

#include "audio/audio_output.h"

namespace zub {

class SdlAudioOutput : public AudioOutput {
 public:
  // `quiet` silences the sound library's own diagnostics (ALSA prints a
  // dozen lines on a machine without a sound card).
  explicit SdlAudioOutput(bool quiet = true) : quiet_(quiet) {}
  ~SdlAudioOutput() override { Close(); }

  bool Open(const AudioFormat& format, Source source) override;
  void Close() override;
  void SetPaused(bool paused) override;

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  bool quiet_;
  uint32_t device_ = 0;
  size_t frameBytes_ = 0;
  uint8_t silence_ = 0;
  Source source_;
};

}  // namespace zub
