#pragma once
// The mixer's output in the browser: a Web Audio context at the format of
// zub.ini's [sound] section, whose script processor asks the mixer for each
// block on the page's thread (where the game runs too, so the two never
// overlap). Browsers keep a context silent until the user has interacted
// with the page; the page starts the game on a click or key for that reason.
#include <vector>

#include "audio/audio_output.h"

namespace zub {

class WebAudioOutput : public AudioOutput {
 public:
  WebAudioOutput() = default;
  ~WebAudioOutput() override { Close(); }
  WebAudioOutput(const WebAudioOutput&) = delete;
  WebAudioOutput& operator=(const WebAudioOutput&) = delete;

  bool Open(const AudioFormat& format, Source source) override;
  void Close() override;
  void SetPaused(bool paused) override;

  // Fills the context's two channels with `frames` frames; called from the
  // script processor. Returns the planar samples, left then right.
  const float* Fill(int frames);

 private:
  bool open_ = false;
  AudioFormat format_;
  Source source_;
  std::vector<uint8_t> block_;
  std::vector<float> planar_;
};

}  // namespace zub
