// The player's mute silences the output and keeps the mix going.
#include <gtest/gtest.h>

#include "support/audio_fixtures.h"

namespace zub {
namespace {

// Two mixers play the same sample and render the same lengths; one is muted for the first half
// second. The other shows what the muted one should have reached by then.
TEST(MixerMute, SilentWhileMutedAndTheSoundsKeepTheirTime) {
  testing::OfflineMixer muted, heard;
  for (testing::OfflineMixer* m : {&muted, &heard}) {
    ASSERT_EQ(m->initResult, 0);
  }
  const auto wave = testing::SineWave(44100, 16, 1, 440, 2.0);
  // One sample serves both mixers, although it is created with the format of the muted one. Its 2
  // s outlast the 1 s rendered.
  SoundSample sample(muted->Format());
  ASSERT_EQ(sample.LoadFromMemory(wave.data(), wave.size(), false), 0);
  const int a = muted->PlaySample(sample), b = heard->PlaySample(sample);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  muted->SetMuted(true);
  const size_t first = muted.Render(0.5);
  heard.Render(0.5);
  EXPECT_EQ(testing::Rms(muted.out, 2, first, 22050), 0.0);
  EXPECT_GT(testing::Rms(heard.out, 2, first, 22050), 0.1);
  EXPECT_EQ(muted->GetChannel(a)->GetVolume(), MixerChannel::kMaxVolume) << "the game's volumes stay";
  muted->SetMuted(false);
  const size_t later = muted.Render(0.5);
  heard.Render(0.5);
  // Compares sample by sample from the unmuting on. A mute that paused the sound would leave it
  // half a second behind. Frames are doubled because the output is interleaved stereo.
  EXPECT_EQ(std::vector<int16_t>(muted.out.begin() + later * 2, muted.out.end()),
            std::vector<int16_t>(heard.out.begin() + later * 2, heard.out.end()))
      << "unmuted, the sound goes on where it would have been";
}

}  // namespace
}  // namespace zub
