/*
 * Builds a complete WAVE file in memory, a 44-byte header followed by the samples, and WriteWav
 * hands it to the file layer in one piece.
 */
#include "audio/wav_writer.h"

#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "platform/files.h"

namespace zub {

std::vector<uint8_t> WaveFileBytes(const AudioFormat& format, const std::vector<uint8_t>& pcm) {
  const uint32_t dataSize = static_cast<uint32_t>(pcm.size());
  const uint32_t frameBytes = static_cast<uint32_t>(format.BytesPerFrame());
  std::vector<uint8_t> out(44);
  std::memcpy(&out[0], "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header but counts the pad byte: 5 data bytes
  // give 36 + 5 + 1 = 42.
  WriteLe(&out[4], 36 + dataSize + (dataSize & 1), 4);
  std::memcpy(&out[8], "WAVEfmt ", 8);
  WriteLe(&out[16], 16, 4);
  WriteLe(&out[20], 1, 2);  // PCM
  WriteLe(&out[22], format.channels, 2);
  WriteLe(&out[24], format.frequency, 4);
  WriteLe(&out[28], format.frequency * frameBytes, 4);
  WriteLe(&out[32], frameBytes, 2);
  WriteLe(&out[34], format.bits, 2);
  std::memcpy(&out[36], "data", 4);
  WriteLe(&out[40], dataSize, 4);
  out.reserve(44 + pcm.size() + 1);
  // WAVE samples are little-endian, so a big-endian host swaps each pair.
  if (format.bits == 16 && std::endian::native == std::endian::big) {
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
      out.push_back(pcm[i + 1]);
      out.push_back(pcm[i]);
    }
  } else {
    out.insert(out.end(), pcm.begin(), pcm.end());
  }
  // Chunks are padded to an even length; dataSize itself excludes the pad.
  if (dataSize & 1) out.push_back(0);
  return out;
}

bool WriteWav(const std::string& path, const AudioFormat& format, const std::vector<uint8_t>& pcm) {
  const std::vector<uint8_t> bytes = WaveFileBytes(format, pcm);
  return WriteFileReplacing(path, bytes.data(), bytes.size());
}

}  // namespace zub
