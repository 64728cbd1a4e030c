/*
 * Turns a WAVE file into frames at the mixer's rate and channel count. DecodeWave walks the
 * chunks, lets ParseFormat check the format, and has DecodePcm or DecodeAdpcm unpack the data into
 * interleaved 16-bit samples at the file's own rate. ConvertFrames then resamples them, and
 * LoadFromMemory stores the result only when both steps succeed. Samples stay 16 bits wide here,
 * whatever bit depth the mixer's format names.
 */
#include "audio/sound_sample.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/byte_order.h"

namespace zub {

namespace {

constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;
// About twelve minutes at 44100 Hz: more is a lying header, not a sound effect.
constexpr size_t kMaxFrames = size_t{1} << 25;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatMsAdpcm = 2;

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// blockAlign is the size of one frame for PCM, but of one whole compressed block for ADPCM.
struct WaveFormat {
  uint16_t tag = 0;
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint32_t blockAlign = 0;
  uint32_t bits = 0;
  uint32_t samplesPerBlock = 0;               // ADPCM
  std::vector<std::array<int32_t, 2>> coefs;  // ADPCM
};

constexpr std::array<std::array<int32_t, 2>, 7> kStandardCoefs = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};
// Indexed by the raw nibble, so entries 8 to 15 serve the negative values -8 to -1. The factors
// are in 256ths: 230 shrinks the delta a little, 768 triples it.
constexpr std::array<int32_t, 16> kAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                 768, 614, 512, 409, 307, 230, 230, 230};

bool ParseFormat(const uint8_t* p, uint32_t size, WaveFormat& f) {
  if (size < 16) return false;
  f.tag = ReadLe16(p);
  f.channels = ReadLe16(p + 2);
  f.rate = ReadLe32(p + 4);
  f.blockAlign = ReadLe16(p + 12);
  f.bits = ReadLe16(p + 14);
  // The limit of two channels is relied on later: the decoder state and the interpolation buffer
  // have room for two. The rate is also a divisor in ConvertFrames.
  if (f.channels < 1 || f.channels > 2 || f.rate < kMinRate || f.rate > kMaxRate) return false;
  if (f.tag == kFormatPcm) {
    if (f.bits != 8 && f.bits != 16) return false;
    f.blockAlign = f.channels * f.bits / 8;  // the only layout PCM has
    return true;
  }
  if (f.tag != kFormatMsAdpcm || f.bits != 4 || size < 20) return false;
  // Each channel has 7 header bytes: one for the predictor and two each for the delta and the two
  // starting samples.
  const uint32_t header = 7 * f.channels;
  if (f.blockAlign <= header) return false;
  // Two nibbles per byte, plus the two samples held in the header: a mono block of 256 bytes gives
  // 249 * 2 + 2 = 500 samples.
  const uint32_t fullBlock = (f.blockAlign - header) * 2 / f.channels + 2;
  f.samplesPerBlock = ReadLe16(p + 18);
  if (f.samplesPerBlock == 0) f.samplesPerBlock = fullBlock;
  // Below 2, the subtraction of the header samples in DecodeAdpcm would wrap around.
  if (f.samplesPerBlock < 2 || f.samplesPerBlock > fullBlock) return false;
  const uint32_t coefCount = size >= 22 ? ReadLe16(p + 20) : 0;
  // A table that is absent, or announces more pairs than the chunk has room for, is replaced by
  // the standard one.
  if (coefCount > 0 && size >= 22 + 4 * coefCount) {
    for (uint32_t i = 0; i < coefCount; ++i)
      f.coefs.push_back({static_cast<int16_t>(ReadLe16(p + 22 + 4 * i)),
                         static_cast<int16_t>(ReadLe16(p + 24 + 4 * i))});
  } else {
    f.coefs.assign(kStandardCoefs.begin(), kStandardCoefs.end());
  }
  return true;
}

void DecodePcm(const uint8_t* p, uint32_t size, const WaveFormat& f, std::vector<int16_t>& out) {
  // Rounds down, so a partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2
  // frames.
  const size_t frames = size / f.blockAlign;
  const size_t count = frames * f.channels;
  out.resize(count);
  if (f.bits == 8) {
    // Unsigned bytes are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((p[i] - 128) << 8);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(ReadLe16(p + 2 * i));
  }
}

struct AdpcmState {
  int32_t coef1 = 0, coef2 = 0, delta = 0, sample1 = 0, sample2 = 0;

  // Predicts from the last two samples and adds the signed nibble times delta. With coefficients
  // 512 and -256, samples 100 and 50, delta 16 and nibble 15, that is 150 - 16 = 134.
  int16_t Next(int nibble) {
    const int32_t signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    // 64-bit: coefficients and deltas from a file can be anything.
    int64_t predicted = (int64_t{sample1} * coef1 + int64_t{sample2} * coef2) / 256 +
                        int64_t{signedNibble} * delta;
    predicted = std::clamp<int64_t>(predicted, -32768, 32767);
    sample2 = sample1;
    sample1 = static_cast<int32_t>(predicted);
    // The floor of 16 keeps delta from shrinking to zero, where nibbles would no longer change
    // anything: 230 * 16 / 256 is 14 and goes back up to 16.
    delta = static_cast<int32_t>(std::clamp<int64_t>(int64_t{kAdaptation[nibble]} * delta / 256, 16, 1 << 24));
    return static_cast<int16_t>(predicted);
  }
};

bool DecodeAdpcm(const uint8_t* p, uint32_t size, const WaveFormat& f, std::vector<int16_t>& out) {
  const uint32_t ch = f.channels;
  const uint32_t header = 7 * ch;
  // A rest shorter than a block header is ignored; a last block with a full header but less data
  // is decoded as far as it goes.
  for (uint32_t offset = 0; offset + header <= size; offset += f.blockAlign) {
    const uint8_t* block = p + offset;
    const uint32_t blockSize = std::min(f.blockAlign, size - offset);
    std::array<AdpcmState, 2> state;
    for (uint32_t c = 0; c < ch; ++c) {
      // The header is grouped by field, not by channel: both predictors come first, then both
      // deltas, so the right channel's delta is at byte 4 in stereo.
      const uint8_t predictor = block[c];
      if (predictor >= f.coefs.size()) return false;
      state[c].coef1 = f.coefs[predictor][0];
      state[c].coef2 = f.coefs[predictor][1];
      state[c].delta = static_cast<int16_t>(ReadLe16(block + ch + 2 * c));
      state[c].sample1 = static_cast<int16_t>(ReadLe16(block + 3 * ch + 2 * c));
      state[c].sample2 = static_cast<int16_t>(ReadLe16(block + 5 * ch + 2 * c));
    }
    // sample2 is the older of the two, so it goes out first.
    for (uint32_t c = 0; c < ch; ++c) out.push_back(static_cast<int16_t>(state[c].sample2));
    for (uint32_t c = 0; c < ch; ++c) out.push_back(static_cast<int16_t>(state[c].sample1));
    // Nibbles, high one first; in stereo they alternate left, right.
    const size_t nibbleLimit = static_cast<size_t>(f.samplesPerBlock - 2) * ch;
    // Nibbles beyond the announced samples per block are padding and are not decoded.
    const size_t nibbleCount = std::min<size_t>(static_cast<size_t>(blockSize - header) * 2, nibbleLimit);
    for (size_t n = 0; n + ch <= nibbleCount; n += ch) {
      for (uint32_t c = 0; c < ch; ++c) {
        const size_t i = n + c;
        const uint8_t byte = block[header + i / 2];
        out.push_back(state[c].Next((i % 2 == 0) ? byte >> 4 : byte & 0x0F));
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeWave(const uint8_t* data, size_t size, WaveContent& out) {
  out = WaveContent{};
  if (!data || size < 20 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE") || !Tag(data + 12, "fmt "))
    return false;
  // Added in 64 bits, so that a size field near the 32-bit maximum cannot wrap and pass the test.
  const uint64_t riffEnd = uint64_t{ReadLe32(data + 4)} + 8;
  if (riffEnd > size) return false;  // announces more than there is
  const size_t end = static_cast<size_t>(riffEnd);

  WaveFormat format;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= end;) {
    const uint32_t chunkSize = ReadLe32(data + at + 4);
    const uint8_t* body = data + at + 8;
    // The loop condition guarantees 8 bytes for the chunk header, so this subtraction cannot go
    // below zero.
    if (chunkSize > end - at - 8) return false;
    if (Tag(data + at, "fmt ")) {
      if (!ParseFormat(body, chunkSize, format)) return false;
      haveFormat = true;
    } else if (Tag(data + at, "data")) {
      if (!haveFormat) return false;
      if (format.tag == kFormatPcm) {
        DecodePcm(body, chunkSize, format, out.samples);
      } else if (!DecodeAdpcm(body, chunkSize, format, out.samples)) {
        out.samples.clear();
        return false;
      }
      out.rate = format.rate;
      out.channels = format.channels;
      // The first data chunk ends the walk; whatever follows it is not looked at.
      return true;
    }
    // Chunks of odd size are followed by a pad byte: a body of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
  }
  return false;
}

// The result is never null; input that cannot be converted gives an object without samples.
std::shared_ptr<const PcmFrames> ConvertFrames(const WaveContent& wave, const AudioFormat& format) {
  auto pcm = std::make_shared<PcmFrames>();
  pcm->channels = format.channels;
  if (wave.channels == 0 || wave.rate == 0 || format.frequency == 0) return pcm;
  const size_t inFrames = wave.samples.size() / wave.channels;
  // 1000 frames at 22050 Hz become 2000 at 44100 Hz, each output frame moving half a source frame
  // on.
  const uint64_t outFrames = static_cast<uint64_t>(inFrames) * format.frequency / wave.rate;
  if (inFrames == 0 || outFrames == 0 || outFrames > kMaxFrames) return pcm;

  // Source position in 32.32 fixed point; linear interpolation between frames.
  const uint64_t step = (static_cast<uint64_t>(wave.rate) << 32) / format.frequency;
  const int16_t* in = wave.samples.data();
  auto at = [&](size_t frame, uint32_t channel) -> int32_t {
    // Past the end the last frame repeats, so interpolating there needs no special case.
    return in[std::min(frame, inFrames - 1) * wave.channels + std::min(channel, wave.channels - 1)];
  };
  pcm->samples.resize(static_cast<size_t>(outFrames) * format.channels);
  int16_t* out = pcm->samples.data();
  uint64_t position = 0;
  for (size_t i = 0; i < outFrames; ++i, position += step) {
    const size_t frame = static_cast<size_t>(position >> 32);
    const int32_t fraction = static_cast<int32_t>((position >> 16) & 0xFFFF);
    int32_t value[2] = {0, 0};
    for (uint32_t c = 0; c < wave.channels; ++c) {
      const int32_t a = at(frame, c), b = at(frame + 1, c);
      // Halfway between 100 and 300 the fraction is 32768 and the result 200. The product is taken
      // in 64 bits because a full swing times the fraction exceeds 32.
      value[c] = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * fraction) >> 16);
    }
    // Stereo is averaged down to mono, and mono is doubled for a stereo mixer.
    if (format.channels == 1) {
      *out++ = static_cast<int16_t>(wave.channels == 2 ? (value[0] + value[1]) / 2 : value[0]);
    } else {
      *out++ = static_cast<int16_t>(value[0]);
      *out++ = static_cast<int16_t>(wave.channels == 2 ? value[1] : value[0]);
    }
  }
  pcm->frames = static_cast<size_t>(outFrames);
  return pcm;
}

int SoundSample::LoadFromMemory(const uint8_t* data, size_t size, bool) {
  // Dropped before decoding, so a failed reload leaves the sound without frames; other holders of
  // the shared frames keep them.
  frames_.reset();
  WaveContent wave;
  if (!DecodeWave(data, size, wave)) return -1;
  auto frames = ConvertFrames(wave, format_);
  // Frames that came to nothing are refused, but a file without any is a
  // sound without audio data, which never gets a channel.
  if (frames->frames == 0 && !wave.samples.empty()) return -2;
  frames_ = std::move(frames);
  return 0;
}

}  // namespace zub
