/*
 * Builds sound files and tracker modules in memory and measures what the mixer makes of them. The
 * wave builders start from a computed sine, pack or encode its samples and put a RIFF header
 * around them; the module builders lay out headers, patterns and samples byte by byte at the
 * format's fixed offsets. OfflineMixer renders into a growing list of 16-bit samples, and the
 * level functions measure a window of such a list. Nothing here is random: the same arguments give
 * the same bytes.
 */
#include "support/audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "backends/headless/offline_audio.h"

namespace zub::testing {
namespace {

// Low byte first, as RIFF and XM want it: 0x0104 becomes 04 01. Bits above the sixteenth are
// dropped, and negative samples come through as two's complement once cast to uint16_t.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The array type admits only literals of four characters and their terminator, and the terminator
// is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Microsoft ADPCM encoding with the linear predictor (512, -256).
struct AdpcmEncoder {
  // Factors in 256ths for the next step size, indexed by the raw four-bit code, so 8 to 15 stand
  // for -8 to -1. Code 0 shrinks the step to 230/256 of itself, code 8 makes it three times as
  // large.
  static constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
  int32_t delta = 64, sample1 = 0, sample2 = 0;

  // Codes one sample as its distance from the prediction in steps of delta, and keeps the value a
  // decoder would get, not the input, so that errors do not add up. From a fresh state, 200 is
  // 3.125 steps: the code is 3, the decoded value 192 and the next delta 230 * 64 / 256 = 57.
  int Encode(int32_t value) {
    const int32_t predicted = (sample1 * 512 + sample2 * -256) / 256;
    const double step = static_cast<double>(value - predicted) / delta;
    const int nibble = static_cast<int>(std::clamp(std::lround(step), -8L, 7L));
    const int32_t decoded = std::clamp(predicted + nibble * delta, -32768, 32767);
    sample2 = sample1;
    sample1 = decoded;
    const int code = nibble & 0x0F;
    // The floor of 16 also keeps delta from shrinking to 0, by which the next call would divide.
    delta = std::max(kAdaptation[code] * delta / 256, 16);
    return code;
  }
};

}  // namespace

std::vector<uint8_t> WaveFile(const WaveHeader& h, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  const uint32_t fmtSize = 16 + static_cast<uint32_t>(h.extra.size());
  // Counts all that follows this field: "WAVE", the fmt chunk and the data chunk with their
  // eight-byte headers. With a 16-byte fmt and 100 bytes of data that is 4 + 8 + 16 + 8 + 100 =
  // 136, in a file of 144.
  Put32(out, 4 + 8 + fmtSize + 8 + static_cast<uint32_t>(data.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, fmtSize);
  Put16(out, h.tag);
  Put16(out, h.channels);
  Put32(out, h.rate);
  Put32(out, h.rate * h.blockAlign);
  Put16(out, h.blockAlign);
  Put16(out, h.bits);
  out.insert(out.end(), h.extra.begin(), h.extra.end());
  PutTag(out, "data");
  Put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// In stereo the samples alternate left and right, the right at half the level, so that a test can
// tell the channels apart.
std::vector<int16_t> Sine(uint32_t rate, uint16_t channels, double hz, double seconds, double amplitude) {
  const size_t frames = static_cast<size_t>(std::lround(rate * seconds));
  std::vector<int16_t> samples;
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    samples.push_back(static_cast<int16_t>(std::lround(v)));
    if (channels == 2) samples.push_back(static_cast<int16_t>(std::lround(v / 2)));
  }
  return samples;
}

std::vector<uint8_t> SineWave(uint32_t rate, uint16_t bits, uint16_t channels, double hz, double seconds,
                              double amplitude) {
  const std::vector<int16_t> samples = Sine(rate, channels, hz, seconds, amplitude);
  std::vector<uint8_t> data;
  for (int16_t s : samples) {
    // Wave files hold 8-bit samples unsigned around 128: -32768 becomes 0, silence 128 and 32767
    // becomes 255.
    if (bits == 8)
      data.push_back(static_cast<uint8_t>((s >> 8) + 128));
    else
      Put16(data, static_cast<uint16_t>(s));
  }
  WaveHeader h;
  h.channels = channels;
  h.rate = rate;
  h.bits = bits;
  h.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  return WaveFile(h, data);
}

std::vector<uint8_t> AdpcmSineWave(uint32_t rate, uint16_t channels, double hz, double seconds,
                                   uint16_t blockAlign, double amplitude) {
  const std::vector<int16_t> samples = Sine(rate, channels, hz, seconds, amplitude);
  const size_t frames = samples.size() / channels;
  // Each channel has a seven-byte header that holds two samples, and every further byte holds two
  // more. A mono block of 256 bytes gives 249 * 2 + 2 = 500 frames, a stereo one 244.
  const size_t perBlock = (blockAlign - 7u * channels) * 2u / channels + 2u;
  std::vector<uint8_t> data;
  // Only whole blocks are written: of 1200 frames at 500 to a block, the last 200 are left out.
  for (size_t first = 0; first + perBlock <= frames; first += perBlock) {
    auto at = [&](size_t frame, int c) { return samples[(first + frame) * channels + c]; };
    // A new encoder for each block, since a decoder starts again from the block's header. There
    // are two, so channels may be 1 or 2.
    AdpcmEncoder enc[2];
    for (int c = 0; c < channels; ++c) data.push_back(1);  // predictor (512, -256)
    for (int c = 0; c < channels; ++c) Put16(data, static_cast<uint16_t>(enc[c].delta));
    // The later of the two samples comes first in the header, and each field is written for all
    // channels before the next field.
    for (int c = 0; c < channels; ++c) Put16(data, static_cast<uint16_t>(at(1, c)));
    for (int c = 0; c < channels; ++c) Put16(data, static_cast<uint16_t>(at(0, c)));
    for (int c = 0; c < channels; ++c) {
      enc[c].sample1 = at(1, c);
      enc[c].sample2 = at(0, c);
    }
    std::vector<int> nibbles;
    // Frames 0 and 1 are already in the header. In stereo the left code goes into the high half of
    // the byte and the right into the low; in mono the earlier sample is the high one. The count
    // is always even, so the pairs below come out whole.
    for (size_t f = 2; f < perBlock; ++f)
      for (int c = 0; c < channels; ++c) nibbles.push_back(enc[c].Encode(at(f, c)));
    for (size_t n = 0; n < nibbles.size(); n += 2) data.push_back(static_cast<uint8_t>((nibbles[n] << 4) | nibbles[n + 1]));
  }
  WaveHeader h;
  h.tag = 2;
  h.channels = channels;
  h.rate = rate;
  h.bits = 4;
  h.blockAlign = blockAlign;
  // cbSize, samples per block, the seven standard coefficient pairs.
  const int16_t coefs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  // The bytes that follow this field: 2 for the samples per block, 2 for the number of pairs and 7
  // * 4 for the pairs.
  Put16(h.extra, 32);
  Put16(h.extra, static_cast<uint32_t>(perBlock));
  Put16(h.extra, 7);
  for (const auto& pair : coefs) {
    Put16(h.extra, static_cast<uint16_t>(pair[0]));
    Put16(h.extra, static_cast<uint16_t>(pair[1]));
  }
  return WaveFile(h, data);
}

std::vector<uint8_t> ToneModule(const ToneModuleOptions& o) {
  // "M.K." means four channels, "6CHN" gives 6 from its one digit and "12CH" gives 12 from two.
  const size_t channels = o.signature[0] == 'M' ? 4
                          : o.signature[1] == 'C' ? static_cast<size_t>(o.signature[0] - '0')
                                                  : static_cast<size_t>((o.signature[0] - '0') * 10 + (o.signature[1] - '0'));
  // A title of 20 bytes, 31 instruments of 30, song length and restart, 128 order entries and the
  // four-byte signature make 1084.
  std::vector<uint8_t> mod(1084, 0);
  std::memcpy(mod.data(), "zub tone", 8);
  uint8_t* instrument = mod.data() + 20;  // instrument 1
  std::memcpy(instrument, "sine", 4);
  instrument[22] = 0, instrument[23] = 16;  // 16 words
  instrument[25] = 64;                      // volume
  instrument[26] = 0, instrument[27] = 0;   // loop from 0
  instrument[28] = 0, instrument[29] = 16;  // over 16 words
  for (int i = 1; i < 31; ++i) mod[20 + 30 * i + 29] = 1;  // empty instruments: no loop
  mod[950] = 1;    // song length
  mod[951] = 127;  // no restart position of its own
  for (uint8_t p = 0; p < o.patternCount; ++p) mod[952 + p] = 0;
  // The song plays only pattern 0. The number of patterns is not stored but follows from the
  // highest entry of the whole table, so the last entry, far past the song's end, names the last
  // pattern.
  mod[952 + 127] = static_cast<uint8_t>(o.patternCount - 1);
  std::memcpy(mod.data() + 1080, o.signature.data(), 4);

  for (uint8_t p = 0; p < o.patternCount; ++p) {
    std::vector<uint8_t> pattern(64 * channels * 4, 0);
    auto cell = [&](int row, size_t channel) { return pattern.data() + (row * channels + channel) * 4; };
    for (size_t c = 0; c < 2 && c < channels; ++c) {
      uint8_t* note = cell(0, c);
      note[0] = 0x01;  // instrument 1 (high nibble 0), period 428 = 0x1AC
      note[1] = 0xAC;
      note[2] = 0x10;
    }
    // With one or two channels this cell already holds a note, so the mask keeps the instrument in
    // the high half: 0x10 becomes 0x1F.
    uint8_t* speed = cell(0, 2 < channels ? 2 : 0);
    speed[2] = static_cast<uint8_t>((speed[2] & 0xF0) | 0x0F);
    speed[3] = 1;  // one tick per row
    if (o.rows < 64) {
      uint8_t* stop = cell(o.rows - 1, channels > 3 ? 3 : 0);
      stop[2] = static_cast<uint8_t>((stop[2] & 0xF0) | 0x0D);  // pattern break
    }
    mod.insert(mod.end(), pattern.begin(), pattern.end());
  }
  // One cycle of a sine in 32 signed bytes, just the 16 words the instrument's header promises.
  for (int i = 0; i < 32; ++i)
    mod.push_back(static_cast<uint8_t>(static_cast<int8_t>(std::lround(100 * std::sin(2 * std::numbers::pi * i / 32)))));
  return mod;
}

// An XM file that also carries the MOD signature where a MOD reader looks, for testing which
// format is recognised. Its own content ends at byte 345, so the marks at 950 and 1080 fall in the
// padding and leave it whole.
std::vector<uint8_t> XmWithModMarkers() {
  std::vector<uint8_t> xm;
  auto text = [&xm](const char* s, size_t width) {
    const size_t at = xm.size();
    xm.resize(at + width, 0);
    std::memcpy(xm.data() + at, s, std::min(width, std::strlen(s)));
  };
  text("Extended Module: ", 17);
  text("zub disguised", 20);
  xm.push_back(0x1A);
  text("zub", 20);
  Put16(xm, 0x0104);  // version
  // Four bytes for this field, eight 16-bit fields and the 256 bytes of the order table.
  Put32(xm, 276);     // header size, from this field on
  Put16(xm, 1);       // song length
  Put16(xm, 0);       // restart position
  Put16(xm, 4);       // channels
  Put16(xm, 1);       // patterns
  Put16(xm, 0);       // instruments
  Put16(xm, 1);       // linear frequencies
  Put16(xm, 6);       // speed
  Put16(xm, 125);     // tempo
  xm.resize(xm.size() + 256, 0);  // order table: pattern 0
  Put32(xm, 9);   // pattern header size
  xm.push_back(0);  // packing
  Put16(xm, 64);  // rows
  Put16(xm, 0);   // packed size: empty
  // What the MOD header reads: no sample lengths (all zero above), one
  // pattern of four channels.
  xm.resize(1084 + 64 * 4 * 4, 0);
  xm[950] = 1;
  std::memcpy(xm.data() + 1080, "M.K.", 4);
  return xm;
}

std::vector<uint8_t> BusyModule(int channels, unsigned seed) {
  constexpr int kInstruments = 4;
  constexpr int kPatterns = 4;
  const uint16_t lengths[kInstruments] = {32, 64, 128, 256};  // in words
  std::vector<uint8_t> mod(1084, 0);
  std::memcpy(mod.data(), "zub busy", 8);
  for (int i = 0; i < 31; ++i) {
    uint8_t* instrument = mod.data() + 20 + 30 * i;
    if (i < kInstruments) {
      instrument[22] = static_cast<uint8_t>(lengths[i] >> 8);
      instrument[23] = static_cast<uint8_t>(lengths[i]);
      instrument[25] = 48;
      instrument[28] = static_cast<uint8_t>(lengths[i] >> 8);
      instrument[29] = static_cast<uint8_t>(lengths[i]);
    } else {
      instrument[29] = 1;
    }
  }
  mod[950] = kPatterns;
  mod[951] = 127;
  for (int p = 0; p < kPatterns; ++p) mod[952 + p] = static_cast<uint8_t>(p);
  if (channels == 4) {
    std::memcpy(mod.data() + 1080, "M.K.", 4);
  } else {
    // Both forms fill the four bytes: 8 gives "8CHN" and 12 gives "12CH".
    const std::string signature = std::to_string(channels) + (channels < 10 ? "CHN" : "CH");
    std::memcpy(mod.data() + 1080, signature.data(), 4);
  }
  const uint16_t periods[12] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453};
  static const uint8_t kEffects[4][2] = {{0x4, 0x46}, {0xA, 0x02}, {0x0, 0x37}, {0xC, 0x30}};
  unsigned state = seed;
  // A small generator of its own, so that a seed gives the same module on every platform. Unsigned
  // overflow wraps, and the result is 15 bits from the upper half.
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (int p = 0; p < kPatterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < channels; ++c) {
        const unsigned octave = next() % 3;
        // Halving the period raises the note by an octave: 856, 428, 214. All stay within the 12
        // bits a cell has for it.
        const uint16_t period = static_cast<uint16_t>(periods[next() % 12] >> octave);
        // Each channel moves to the next instrument every 16 rows: channel 0 plays 1, then 2, 3
        // and 4.
        const uint8_t instrument = static_cast<uint8_t>(1 + (c + row / 16) % kInstruments);
        const auto& effect = kEffects[(c + p) % 4];
        mod.push_back(static_cast<uint8_t>((instrument & 0xF0) | (period >> 8)));
        mod.push_back(static_cast<uint8_t>(period));
        mod.push_back(static_cast<uint8_t>(((instrument & 0x0F) << 4) | effect[0]));
        mod.push_back(effect[1]);
      }
    }
  }
  // The samples follow in the order of their instruments, with the lengths given in the headers;
  // in another order each instrument would play the wrong bytes.
  for (int i = 0; i < kInstruments; ++i) {
    const int bytes = lengths[i] * 2;
    for (int k = 0; k < bytes; ++k) {
      const double t = 2 * std::numbers::pi * k / bytes;
      const double v = i == 0   ? std::sin(t)
                       : i == 1 ? (k < bytes / 2 ? 0.8 : -0.8)
                       : i == 2 ? 2.0 * k / bytes - 1
                                : std::sin(3 * t) * std::sin(t);
      mod.push_back(static_cast<uint8_t>(static_cast<int8_t>(std::lround(100 * v))));
    }
  }
  return mod;
}

double ToneLevel(const std::vector<int16_t>& samples, uint32_t channels, uint32_t channel, uint32_t rate,
                 double hz, size_t first, size_t frames) {
  // Goertzel over the window, scaled to the amplitude of a matching sine.
  const double w = 2 * std::numbers::pi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    const size_t at = (first + i) * channels + channel;
    // Past the end the samples count as silence while the divisor stays the same, so a sound that
    // stops early in the window measures lower.
    const double x = at < samples.size() ? samples[at] / 32768.0 : 0.0;
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  // Rounding can leave the power slightly below 0, whose root would be no number.
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(frames);
}

// Takes all channels together. Unlike ToneLevel it averages only over the samples there are, and
// an empty window gives 0.
double Rms(const std::vector<int16_t>& samples, uint32_t channels, size_t first, size_t frames) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = first * channels; i < (first + frames) * channels && i < samples.size(); ++i, ++count)
    sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

OfflineMixer::OfflineMixer(uint32_t frequency, uint32_t bits, bool stereo, uint32_t musicChannels,
                           uint32_t effectChannels) {
  // The output goes in before Init. The result of Init is kept for the test to check, as the
  // constructor itself reports nothing.
  mixer.SetOutput(std::make_unique<OfflineAudioOutput>());
  initResult = mixer.Init(frequency, bits, stereo, musicChannels, effectChannels);
}

// Adds to what was rendered before and returns the frame where the new part begins, ready to be
// the start of a window for ToneLevel or Rms. Two calls for half a second at 44100 Hz return 0 and
// 22050.
size_t OfflineMixer::Render(double seconds) {
  const AudioFormat& f = mixer.Format();
  const size_t frames = static_cast<size_t>(std::lround(seconds * f.frequency));
  const size_t first = out.size() / f.channels;
  std::vector<uint8_t> bytes(frames * f.BytesPerFrame());
  mixer.Render(bytes.data(), frames);
  for (size_t i = 0; i < frames * f.channels; ++i) {
    if (f.bits == 8) {
      // Brings 8-bit output to the 16-bit scale, so that both are measured alike: 128 becomes 0
      // and 255 becomes 32512.
      out.push_back(static_cast<int16_t>((bytes[i] - 128) << 8));
    } else {
      int16_t s;
      std::memcpy(&s, &bytes[2 * i], 2);
      out.push_back(s);
    }
  }
  return first;
}

}  // namespace zub::testing
