// The headless runner's --audio-out: the sound of a whole run, frame by
// frame, at the format zub.ini asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/startup_settings.h"
#include "audio/sound_sample.h"
#include "platform/files.h"
#include "support/audio_fixtures.h"
#include "support/game_runner.h"

namespace zub::testing {
namespace {

constexpr const char* kGame = R"(
loadsound('beep')
loadmusic('tune')
playsound(0)
local frame = 0
function onmainloop()
  frame = frame + 1
  if frame == 40 then playmusic(0, true) end
end
)";

uint32_t Field(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void WriteGame(const TempDir& dir, const std::string& ini) {
  dir.WriteArchive({Member("main.zub", kGame), {"beep.wav", SineWave(22050, 16, 1, 1000, 0.3)},
                    {"tune.mod", ToneModule()}});
  dir.Write("zub.ini", ini);
}

// The WAV file of a headless run of the game in `dir`.
std::string RunAudio(const TempDir& dir) {
  const std::string wav = dir.File("out.wav");
  const std::string command = std::string(ZUB_HEADLESS_PATH) + " --frames 100 --audio-out " + wav + " " +
                              dir.Path() + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return dir.Read("out.wav");
}

// Plays the game with `ini` as zub.ini and checks the WAV of the run.
void CheckRun(const std::string& ini, uint32_t frequency, uint32_t bits, uint32_t channels) {
  TempDir dir;
  WriteGame(dir, ini);
  const std::string bytes = RunAudio(dir);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(Field(bytes, 22, 2), channels);
  EXPECT_EQ(Field(bytes, 24, 4), frequency);
  EXPECT_EQ(Field(bytes, 34, 2), bits);
  // 100 frames of 16 ms each.
  const uint32_t frames = frequency * 1600 / 1000;
  EXPECT_EQ(Field(bytes, 40, 4), frames * channels * bits / 8);

  WaveContent out;
  ASSERT_TRUE(DecodeWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out));
  ASSERT_EQ(out.samples.size(), size_t{frames} * channels);
  auto at = [&](double seconds) { return static_cast<size_t>(seconds * frequency); };
  auto level = [&](double hz, double from, double to) {
    return ToneLevel(out.samples, channels, 0, frequency, hz, at(from), at(to) - at(from));
  };
  // The effect starts in frame 2 and lasts 0.3 s; the music from frame 41 on.
  EXPECT_GT(level(1000, 0.05, 0.30), 0.4);
  EXPECT_LT(level(kToneModuleHz, 0.05, 0.30), 0.01);
  EXPECT_LT(Rms(out.samples, channels, at(0.35), at(0.25)), 0.01);
  EXPECT_GT(level(kToneModuleHz, 0.70, 1.55), 0.05);
  EXPECT_LT(level(1000, 0.70, 1.55), 0.01);
}

TEST(AudioHeadless, WritesTheEffectAndTheMusicOfTheRun) { CheckRun("", 44100, 16, 2); }

TEST(AudioHeadless, RecordsAtTheFormatOfZubIni) {
  CheckRun("[sound]\nfrequency=22050\nbps=8\nstereo=0\n", 22050, 8, 1);
}

// The music decoder adds no noise of its own (dither), so every run of a game
// sounds the same, to the sample.
TEST(AudioHeadless, EveryRunWritesTheSameSamples) {
  TempDir dir;
  WriteGame(dir, "");
  const std::string first = RunAudio(dir);
  ASSERT_GT(first.size(), 44u);
  EXPECT_TRUE(first == RunAudio(dir)) << "two runs of one game sound different";
}

}  // namespace
}  // namespace zub::testing
