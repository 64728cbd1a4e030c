#pragma once
// A sound effect for the mixer: a RIFF WAVE file (8- or 16-bit PCM or 4-bit
// Microsoft ADPCM, mono or stereo), decoded once at load into signed 16-bit
// frames at the output's rate and channel count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_output.h"

namespace zub {

// Decoded frames, interleaved at the output's channel count. Shared with the
// channels that play them, so a sample deleted while an earlier start still
// sounds leaves that channel its frames until it ends.
struct PcmFrames {
  std::vector<int16_t> samples;
  uint32_t channels = 0;
  size_t frames = 0;
};

// The decoded content of a WAVE file at its own rate and channel count.
struct WaveContent {
  uint32_t rate = 0;
  uint32_t channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Decodes a RIFF WAVE file. False when the file is malformed, announces more
// data than it holds, or uses a format other than those above. A data chunk
// without a whole frame (an empty one) decodes to no samples.
bool DecodeWave(const uint8_t* data, size_t size, WaveContent& out);

// Converts decoded content to `format`'s rate and channel count (linear
// interpolation). Empty frames when the result would be unreasonably long.
std::shared_ptr<const PcmFrames> ConvertFrames(const WaveContent& wave, const AudioFormat& format);

class SoundSample {
 public:
  // Frames are converted for an output of `format`.
  explicit SoundSample(const AudioFormat& format = {}) : format_(format) {}
  virtual ~SoundSample() = default;
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  // 0, or negative for data that is not a WAVE file of the formats above.
  // A file whose data chunk holds no frame loads as a sound without audio
  // data, whose start gives no channel. The sample always keeps decoded
  // frames of its own, so `copy` changes nothing.
  int LoadFromMemory(const uint8_t* data, size_t size, bool copy);

  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  const AudioFormat& Format() const { return format_; }
  // Null before a successful load.
  const std::shared_ptr<const PcmFrames>& Frames() const { return frames_; }
  // For a save state: the frames the sound had.
  void PutBackFrames(std::shared_ptr<const PcmFrames> frames) { frames_ = std::move(frames); }

 private:
  AudioFormat format_;
  bool loop_ = false;
  std::shared_ptr<const PcmFrames> frames_;
};

}  // namespace zub
