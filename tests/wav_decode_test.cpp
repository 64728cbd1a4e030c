/*
 * Feeds generated WAVE files, good and damaged, to DecodeWave and to SoundSample::LoadFromMemory.
 * Good files are judged by ToneLevel at the frequency they were made with, not sample by sample,
 * so lossy ADPCM and rate conversion pass within a tolerance. Damaged files are mostly good ones
 * with single header bytes patched, which ties the tests to the fixtures' layout: "fmt " at byte
 * 12 and, for PCM, "data" at byte 36.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound_sample.h"
#include "support/audio_fixtures.h"

namespace zub::testing {
namespace {

// One input file with what DecodeWave must report for it; rate times seconds gives the expected
// frame count.
struct Encoded {
  const char* name;
  std::vector<uint8_t> file;
  uint32_t rate;
  uint32_t channels;
  double seconds;
};

// Every accepted encoding decodes to the sine it was made from, at its own
// rate, and converts to the output's rate and channel count.
TEST(WavDecode, DecodesEveryEncodingToItsSine) {
  const double hz = 440;
  const std::vector<Encoded> cases = {
      {"8-bit mono", SineWave(11025, 8, 1, hz, 0.5), 11025, 1, 0.5},
      {"8-bit stereo", SineWave(22050, 8, 2, hz, 0.5), 22050, 2, 0.5},
      {"16-bit mono", SineWave(44100, 16, 1, hz, 0.5), 44100, 1, 0.5},
      {"16-bit stereo", SineWave(16000, 16, 2, hz, 0.5), 16000, 2, 0.5},
      {"ADPCM mono", AdpcmSineWave(22050, 1, hz, 0.5), 22050, 1, 0.5},
      {"ADPCM stereo", AdpcmSineWave(22050, 2, hz, 0.5, 512), 22050, 2, 0.5},
  };
  for (const Encoded& c : cases) {
    SCOPED_TRACE(c.name);
    WaveContent wave;
    ASSERT_TRUE(DecodeWave(c.file.data(), c.file.size(), wave));
    EXPECT_EQ(wave.rate, c.rate);
    EXPECT_EQ(wave.channels, c.channels);
    // Samples are interleaved, so a stereo file holds two per frame.
    const size_t frames = wave.samples.size() / c.channels;
    // ADPCM keeps whole blocks only.
    EXPECT_NEAR(static_cast<double>(frames), c.rate * c.seconds, c.rate * c.seconds * 0.05);
    EXPECT_NEAR(ToneLevel(wave.samples, c.channels, 0, c.rate, hz, 0, frames), 0.5, 0.05);
    // A clean sine has next to nothing at three times its frequency; clipping or wrongly decoded
    // samples would show up here.
    EXPECT_LT(ToneLevel(wave.samples, c.channels, 0, c.rate, 3 * hz, 0, frames), 0.02);
    if (c.channels == 2) {  // the right channel is the left one at half the amplitude
      EXPECT_NEAR(ToneLevel(wave.samples, 2, 1, c.rate, hz, 0, frames), 0.25, 0.03);
    }

    // The first format makes mono files stereo and resamples the other rates upwards; the second
    // covers the mix down to one channel and 8-bit output.
    for (const AudioFormat& out : {AudioFormat{44100, 16, 2}, AudioFormat{22050, 8, 1}}) {
      SoundSample sample(out);
      ASSERT_EQ(sample.LoadFromMemory(c.file.data(), c.file.size(), true), 0);
      const PcmFrames& pcm = *sample.Frames();
      EXPECT_EQ(pcm.channels, out.channels);
      EXPECT_NEAR(static_cast<double>(pcm.frames), out.frequency * c.seconds, out.frequency * c.seconds * 0.05);
      // Mono output takes the mean of a stereo file's two channels.
      const double expected = out.channels == 1 && c.channels == 2 ? 0.375 : 0.5;
      EXPECT_NEAR(ToneLevel(pcm.samples, out.channels, 0, out.frequency, hz, 0, pcm.frames), expected, 0.06);
    }
  }
}

TEST(WavDecode, FindsTheDataChunkBehindOtherChunks) {
  std::vector<uint8_t> file = SineWave(22050, 16, 1, 440, 0.1);
  // A "LIST" chunk of odd size (one pad byte) between "fmt " and "data".
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 is the end of the 12-byte RIFF header and the 24-byte "fmt " chunk. The inserted chunk
  // states 3 bytes but takes 8 + 3 + 1 = 12, so a reader that ignores the pad byte looks for
  // "data" one byte too early.
  file.insert(file.begin() + 36, list.begin(), list.end());
  // The RIFF size leaves out the first 8 bytes and must grow with the insertion. The memcpy stores
  // it in the host's byte order, which is the file's on a little-endian machine.
  const uint32_t riff = static_cast<uint32_t>(file.size() - 8);
  std::memcpy(&file[4], &riff, 4);
  WaveContent wave;
  ASSERT_TRUE(DecodeWave(file.data(), file.size(), wave));
  EXPECT_EQ(wave.samples.size(), 2205u);
}

// Takes the file by value, so the original stays intact and calls can be nested to patch several
// bytes.
std::vector<uint8_t> WithByte(std::vector<uint8_t> file, size_t at, uint8_t value) {
  file[at] = value;
  return file;
}

TEST(WavDecode, RejectsBrokenAndLyingFiles) {
  const std::vector<uint8_t> pcm = SineWave(22050, 16, 1, 440, 0.1);
  const std::vector<uint8_t> adpcm = AdpcmSineWave(22050, 1, 440, 0.1);
  WaveHeader stereo24;
  stereo24.bits = 24;
  stereo24.blockAlign = 3;
  WaveHeader float32;
  float32.tag = 3;
  float32.bits = 32;
  float32.blockAlign = 4;
  std::vector<uint8_t> noData(pcm.begin(), pcm.begin() + 36);
  noData[4] = 28;  // RIFF size of what is left
  std::vector<uint8_t> truncated(pcm.begin(), pcm.end() - 1);
  truncated[4] = static_cast<uint8_t>(truncated[4] - 1);  // RIFF size fits, data size does not

  // Patched offsets are those of little-endian header fields: byte 7 is the top byte of the RIFF
  // size, 19 that of the "fmt " size, 22 the channel count, 24 to 27 the sample rate, 32 and 33
  // the block size. Setting byte 27 to 1 adds 16777216 to the rate of 22050.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(pcm.begin(), pcm.begin() + 12)},
      {"not RIFF", WithByte(pcm, 0, 'X')},
      {"not WAVE", WithByte(pcm, 8, 'X')},
      {"fmt not at byte 12", WithByte(pcm, 12, 'X')},
      {"RIFF size beyond the buffer", WithByte(pcm, 7, 0x7F)},
      {"data chunk beyond the buffer", truncated},
      {"fmt chunk beyond the buffer", WithByte(pcm, 19, 0x40)},
      {"no data chunk", noData},
      {"zero channels", WithByte(pcm, 22, 0)},
      {"three channels", WithByte(pcm, 22, 3)},
      {"sample rate 0", WithByte(WithByte(WithByte(pcm, 24, 0), 25, 0), 26, 0)},
      {"sample rate 16 MHz", WithByte(pcm, 27, 1)},
      {"24-bit PCM", WaveFile(stereo24, std::vector<uint8_t>(30, 0))},
      {"float samples", WaveFile(float32, std::vector<uint8_t>(40, 0))},
      {"ADPCM block size 0", WithByte(WithByte(adpcm, 32, 0), 33, 0)},
      {"ADPCM block smaller than its header", WithByte(WithByte(adpcm, 32, 6), 33, 0)},
      {"ADPCM more samples per block than fit", WithByte(adpcm, 39, 0x7F)},
      {"ADPCM predictor beyond the coefficients", WithByte(adpcm, 78, 9)},
  };
  // Both entry points must refuse the file, and a failed load must leave no frames behind.
  for (const auto& c : cases) {
    WaveContent wave;
    EXPECT_FALSE(DecodeWave(c.file.data(), c.file.size(), wave)) << c.name;
    SoundSample sample;
    EXPECT_LT(sample.LoadFromMemory(c.file.data(), c.file.size(), true), 0) << c.name;
    EXPECT_FALSE(sample.Frames()) << c.name;
  }
}

TEST(WavDecode, AnEmptyDataChunkIsASoundWithoutAudioData) {
  SoundSample sample(AudioFormat{44100, 16, 2});
  const auto file = WaveFile(WaveHeader{}, {});
  ASSERT_EQ(sample.LoadFromMemory(file.data(), file.size(), true), 0);
  // Frames() is present but empty here, unlike after a failed load, where it is null.
  ASSERT_TRUE(sample.Frames());
  EXPECT_EQ(sample.Frames()->frames, 0u);
  EXPECT_TRUE(sample.Frames()->samples.empty());
}

}  // namespace
}  // namespace zub::testing
