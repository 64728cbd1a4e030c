// The demo game's generated assets, as make_demo_assets leaves them in the
// build's source folder of the demo: pictures with their sizes and see-through
// pixels, the font's marker row, well-formed WAVE files and a consistent
// 4-channel module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/files.h"

namespace {

const std::string kStage = ZUB_BINARY_DIR "/games/demo-source/";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Pixels are packed RGB rows from the top, so x and y must lie inside the picture and rgb must
  // be filled. In a picture 24 wide, pixel (1, 2) starts at byte (2 * 24 + 1) * 3 = 147.
  bool Is(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return p[0] == r && p[1] == g && p[2] == b;
  }
  bool Key(int x, int y) const { return Is(x, y, 255, 0, 255); }
};

// A picture that fails to load comes back with empty rgb, which callers must check before they
// read a pixel. Asking for 3 channels drops any alpha, so only the magenta key can mark
// see-through pixels.
Picture LoadPicture(const std::string& name) {
  Picture p;
  int channels = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> data(
      stbi_load((kStage + name).c_str(), &p.width, &p.height, &channels, 3), stbi_image_free);
  if (data) p.rgb.assign(data.get(), data.get() + size_t(p.width) * p.height * 3);
  return p;
}

// A file that can't be read looks the same as an empty one, so callers check the size before
// indexing.
std::vector<uint8_t> Bytes(const std::string& name) {
  auto bytes = zub::ReadWholeFile(kStage + name);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// These readers need every byte they touch to be inside the vector. The bytes 2C 01 read as 300
// here, and 01 2C read as 300 in Be16.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
uint32_t Be16(const std::vector<uint8_t>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

TEST(DemoAssets, PicturesHaveTheirSizesAndSeeThroughCorners) {
  struct Case {
    const char* name;
    int width, height;
    bool keyedCorner;  // the top-left pixel is magenta
  } cases[] = {
      {"ship.png", 24, 24, true},    {"saucer.png", 64, 16, true}, {"spinner.png", 16, 16, true},
      {"rock.png", 32, 32, true},    {"boom.png", 144, 24, true},  {"shots.png", 16, 8, false},
      {"planet.png", 80, 80, false}, {"tiles.png", 128, 16, false},
  };
  for (const Case& c : cases) {
    const Picture p = LoadPicture(c.name);
    ASSERT_FALSE(p.rgb.empty()) << c.name << " does not load";
    EXPECT_EQ(p.width, c.width) << c.name;
    EXPECT_EQ(p.height, c.height) << c.name;
    EXPECT_EQ(p.Key(0, 0), c.keyedCorner) << c.name;
    int keyed = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) keyed += p.Key(x, y);
    const int all = p.width * p.height;
    if (std::string(c.name) == "tiles.png" || std::string(c.name) == "planet.png") {
      EXPECT_EQ(keyed, 0) << c.name << " must be opaque";
    } else {
      // This also covers shots.png, whose corner is not keyed but which must still have
      // see-through pixels elsewhere.
      EXPECT_GT(keyed, 0) << c.name;
      EXPECT_LT(keyed, all) << c.name << " is empty";
    }
  }
  // The planet stands on black, which the game keys out with colormask.
  const Picture planet = LoadPicture("planet.png");
  ASSERT_FALSE(planet.rgb.empty());
  // (0, 79) is the bottom-left corner of the 80 by 80 picture, and (40, 40) lies in its middle.
  EXPECT_TRUE(planet.Is(0, 79, 0, 0, 0));
  EXPECT_FALSE(planet.Is(40, 40, 0, 0, 0));
}

TEST(DemoAssets, FontMarkerRowHasOneRunPerCharacter) {
  const Picture font = LoadPicture("font.png");
  ASSERT_FALSE(font.rgb.empty());
  const std::vector<uint8_t> chars = Bytes("fontchars.txt");
  ASSERT_FALSE(chars.empty());
  ASSERT_GE(font.height, 3);

  // Runs of marker pixels in row 0, each closed by a key pixel.
  struct Run {
    int from, to;
  };
  // A run is half open: marker pixels at x 0 to 4 and a key pixel at 5 give {0, 5}. Runs are
  // collected from left to right, so run i belongs to character i of fontchars.txt.
  std::vector<Run> runs;
  int start = -1;
  for (int x = 0; x < font.width; ++x) {
    if (!font.Key(x, 0)) {
      if (start < 0) start = x;
    } else if (start >= 0) {
      runs.push_back({start, x});
      start = -1;
    }
  }
  // A start still set after the loop means that no key pixel closed the last run, so it was never
  // added to runs.
  EXPECT_LT(start, 0) << "a run reaches the right edge and is no glyph";
  // The loop below indexes chars by run, so a mismatch has to stop the test here.
  ASSERT_EQ(runs.size(), chars.size());

  for (int x = 0; x < font.width; ++x) EXPECT_TRUE(font.Key(x, 1)) << "row 1 belongs to no glyph, x " << x;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Ink is counted from row 2 down, because row 0 holds the markers and row 1 must be all key.
    int ink = 0;
    for (int y = 2; y < font.height; ++y)
      for (int x = runs[i].from; x < runs[i].to; ++x) ink += !font.Key(x, y);
    if (chars[i] == ' ')
      EXPECT_EQ(ink, 0) << "space";
    else
      EXPECT_GT(ink, 0) << "glyph of '" << char(chars[i]) << "' is empty";
  }
  // Every character the game writes in this font is there.
  const std::string wanted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !:-.";
  for (char c : wanted) EXPECT_NE(std::memchr(chars.data(), c, chars.size()), nullptr) << c;
}

TEST(DemoAssets, WaveFilesAreWellFormedPcm) {
  for (const char* name : {"shoot.wav", "boom.wav", "hurt.wav", "start.wav"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> w = Bytes(name);
    // The fixed offsets below rely on a 44-byte header: 12 bytes of RIFF, 24 of format chunk and 8
    // of data chunk header. A file of 1044 bytes must then state 1036 at offset 4 and 1000 at
    // offset 40.
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(w, 4), w.size() - 8);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(w, 16), 16u);
    EXPECT_EQ(Le16(w, 20), 1u) << "PCM";
    const uint32_t channels = Le16(w, 22), rate = Le32(w, 24), bits = Le16(w, 34);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(Le32(w, 28), rate * channels * bits / 8) << "byte rate";
    EXPECT_EQ(Le16(w, 32), channels * bits / 8) << "block align";
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    const uint32_t size = Le32(w, 40);
    EXPECT_EQ(size, w.size() - 44);
    EXPECT_EQ(size % 2, 0u);
    // Not silence, and short enough for an effect.
    int loudest = 0;
    // The cast brings back the sign, so FF FF counts as -1 and not 65535. The absolute value is
    // taken as an int, so -32768 gives 32768 without overflow.
    for (size_t i = 44; i + 1 < w.size(); i += 2) loudest = std::max(loudest, std::abs(int16_t(Le16(w, i))));
    EXPECT_GT(loudest, 8000);
    // With two bytes per mono sample, size / 2 is the sample count, and rate * 2 is two seconds of
    // them.
    EXPECT_LT(size / 2, rate * 2);
  }
}

TEST(DemoAssets, ModuleIsAFourChannelProTrackerSong) {
  const std::vector<uint8_t> m = Bytes("tune.mod");
  // The header is a 20-byte title, 31 instrument records of 30 bytes, the song length and one more
  // byte, 128 orders and a 4-byte tag, which makes 1084. This check keeps the header reads below
  // in bounds.
  ASSERT_GE(m.size(), 1084u);
  EXPECT_EQ(std::string(m.begin() + 1080, m.begin() + 1084), "M.K.");
  const int songLength = m[950];
  ASSERT_GE(songLength, 1);
  ASSERT_LE(songLength, 128);
  int patterns = 0;
  // Patterns are numbered from 0, so the highest order plus one is their count: orders 0, 1, 0, 2
  // mean 3 patterns.
  for (int i = 0; i < 128; ++i) patterns = std::max(patterns, m[952 + i] + 1);
  for (int i = songLength; i < 128; ++i) EXPECT_EQ(m[952 + i], 0) << "order " << i;
  EXPECT_GE(patterns, 2);

  size_t sampleBytes = 0;
  int instruments = 0;
  for (int i = 0; i < 31; ++i) {
    const size_t at = 20 + i * 30;
    const uint32_t words = Be16(m, at + 22), volume = m[at + 25];
    // The loop's start and length are in 2-byte words, like the sample length, so they can be
    // compared without conversion.
    const uint32_t loopStart = Be16(m, at + 26), loopLength = Be16(m, at + 28);
    EXPECT_LE(volume, 64u) << "instrument " << i + 1;
    if (words > 0) {
      ++instruments;
      EXPECT_LE(loopStart + loopLength, std::max<uint32_t>(words, 1)) << "instrument " << i + 1;
    }
    sampleBytes += size_t(words) * 2;
  }
  EXPECT_GE(instruments, 4);
  // A pattern takes 64 rows * 4 channels * 4 bytes = 1024 bytes. Three patterns and 10000 sample
  // bytes would need exactly 14156 bytes. This only expects, so a short file does not stop the
  // test before the pattern reads below.
  EXPECT_EQ(m.size(), 1084 + size_t(patterns) * 1024 + sampleBytes);

  // Every note names an instrument that has a sample and a period of the
  // three ProTracker octaves.
  int notes = 0;
  for (int p = 0; p < patterns; ++p)
    for (int cell = 0; cell < 64 * 4; ++cell) {
      const size_t at = 1084 + size_t(p) * 1024 + size_t(cell) * 4;
      // The instrument number is split over two bytes, with the period's top bits between its
      // halves. A cell starting 11 AC 2C gives instrument 0x10 | 2 = 18 and period 0x1AC = 428.
      const int instrument = (m[at] & 0xF0) | (m[at + 2] >> 4);
      const int period = ((m[at] & 0x0F) << 8) | m[at + 1];
      // A cell with period 0 starts no note, so its instrument is not checked.
      if (period == 0) continue;
      ++notes;
      EXPECT_GE(period, 113);
      EXPECT_LE(period, 856);
      // Instruments count from 1 and their records from 0. These two limits must stop the test,
      // since the number picks the record read next.
      ASSERT_GE(instrument, 1);
      ASSERT_LE(instrument, 31);
      EXPECT_GT(Be16(m, 20 + (instrument - 1) * 30 + 22), 0u);
    }
  EXPECT_GT(notes, 100);
}

}  // namespace
