#pragma once
// Writes PCM frames as a RIFF WAVE file.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_output.h"

namespace zub {

// The bytes of a WAVE file holding `pcm` (frames in `format`, 16-bit ones in
// native order).
std::vector<uint8_t> WaveFileBytes(const AudioFormat& format, const std::vector<uint8_t>& pcm);

bool WriteWav(const std::string& path, const AudioFormat& format, const std::vector<uint8_t>& pcm);

}  // namespace zub
