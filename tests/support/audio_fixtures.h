#pragma once
// Sounds and modules made by tests (and the mixer benchmark), and the
// measurements that tell what the mixer put out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_system.h"

namespace zub::testing {

// The fields of a WAVE file's "fmt " chunk.
struct WaveHeader {
  uint16_t tag = 1;  // 1 PCM, 2 Microsoft ADPCM
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
  std::vector<uint8_t> extra;  // bytes after the first 16 (ADPCM)
};

// A RIFF WAVE file from a header and the bytes of its data chunk.
std::vector<uint8_t> WaveFile(const WaveHeader& header, const std::vector<uint8_t>& data);

// Interleaved samples of a sine of `hz` (amplitude 0..1 of full scale); the
// right channel of a stereo one is the left one at half the amplitude.
std::vector<int16_t> Sine(uint32_t rate, uint16_t channels, double hz, double seconds, double amplitude);

// PCM WAVE files of a sine.
std::vector<uint8_t> SineWave(uint32_t rate, uint16_t bits, uint16_t channels, double hz, double seconds,
                              double amplitude = 0.5);
// The same, 4-bit Microsoft ADPCM with blocks of `blockAlign` bytes.
std::vector<uint8_t> AdpcmSineWave(uint32_t rate, uint16_t channels, double hz, double seconds,
                                   uint16_t blockAlign = 256, double amplitude = 0.5);

// A MOD file with one looping single-cycle instrument (32 bytes) played on
// the first two channels from row 0 at period 428, about 259 Hz. `rows`
// rows at one tick each (20 ms) before the song ends; `signature` at 1080.
struct ToneModuleOptions {
  int rows = 64;
  std::string signature = "M.K.";
  uint8_t patternCount = 1;
};
std::vector<uint8_t> ToneModule(const ToneModuleOptions& options = {});
constexpr double kToneModuleHz = 7093789.2 / (2 * 428) / 32;

// An XM module (one empty pattern, no instruments) whose bytes also pass as
// MOD's header: song length 1 at 950, order table of pattern 0 and "M.K." at
// 1080, and exactly as long as that MOD header announces.
std::vector<uint8_t> XmWithModMarkers();

// A module that keeps every channel busy: four looping instruments, a note
// on every row of every channel, vibrato, volume slides and arpeggios, four
// patterns at the default speed. For the mixer benchmark.
std::vector<uint8_t> BusyModule(int channels, unsigned seed);

// Amplitude (0..1 of full scale) of the `hz` component of one channel of
// interleaved samples, over [first, first + frames).
double ToneLevel(const std::vector<int16_t>& samples, uint32_t channels, uint32_t channel, uint32_t rate,
                 double hz, size_t first, size_t frames);
// Root mean square (0..1) of all channels over [first, first + frames).
double Rms(const std::vector<int16_t>& samples, uint32_t channels, size_t first, size_t frames);

// A mixer on the offline output, rendering on the test's thread.
class OfflineMixer {
 public:
  explicit OfflineMixer(uint32_t frequency = 44100, uint32_t bits = 16, bool stereo = true,
                        uint32_t musicChannels = 2, uint32_t effectChannels = 16);
  SoundSystem& operator*() { return mixer; }
  SoundSystem* operator->() { return &mixer; }
  // Renders `seconds` of 16-bit output and appends it to `out`; returns the
  // first frame rendered.
  size_t Render(double seconds);
  std::vector<int16_t> out;
  SoundSystem mixer;
  int initResult = 0;
};

}  // namespace zub::testing
