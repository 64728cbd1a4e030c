/*
 * Drives the sound mixer without a device: samples of a known sine tone are started on channels,
 * audio is rendered in stretches of chosen length, and the output is measured for tone level or
 * silence. Render on the fixture returns the frame where the new stretch begins, and the
 * measurements are offset from that. Since playback advances only by rendering, positions and
 * endings are exact in the single-threaded tests. The last test instead renders from a second
 * thread while samples are started, stopped and destroyed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/audio_fixtures.h"

namespace zub::testing {
namespace {

// Shared by the generator and the level measurement, which must look for the same tone.
constexpr double kHz = 1000;

// The source is 22050 Hz mono whatever the target, so loading has to convert it to the given
// format. At full volume the tone measures 0.5, the reference for the levels below.
std::unique_ptr<SoundSample> Sample(const AudioFormat& format, double seconds, bool loop = false) {
  auto sample = std::make_unique<SoundSample>(format);
  const auto file = SineWave(22050, 16, 1, kHz, seconds);
  EXPECT_EQ(sample->LoadFromMemory(file.data(), file.size(), true), 0);
  sample->SetLoop(loop);
  return sample;
}

// Measures the first channel of stereo output at 44100 Hz only, so 0.1 seconds is 4410 frames.
// Other formats need ToneLevel directly.
double Level(const OfflineMixer& m, size_t first, double seconds) {
  return ToneLevel(m.out, 2, 0, 44100, kHz, first, static_cast<size_t>(seconds * 44100));
}

// Requests are clamped, music to 1 through 64 and effects to 8 through 128. With 2 and 16 there
// are 18 channels: the first effect gets handle 2 and the last valid handle is 17.
TEST(MixerInit, BoundsChannelCountsAndOrdersHandles) {
  const struct {
    uint32_t music, effects, wantMusic, wantEffects;
  } cases[] = {{0, 0, 1, 8}, {2, 16, 2, 16}, {100, 500, 64, 128}, {64, 128, 64, 128}, {1, 7, 1, 8}};
  for (const auto& c : cases) {
    OfflineMixer m(44100, 16, true, c.music, c.effects);
    ASSERT_EQ(m.initResult, 0);
    EXPECT_EQ(m->MusicChannelCount(), c.wantMusic);
    EXPECT_EQ(m->ChannelCount(), c.wantMusic + c.wantEffects);
    // Effects come after the music channels; the lowest idle one is taken.
    auto sample = Sample(m->Format(), 0.1);
    EXPECT_EQ(m->PlaySample(*sample), static_cast<int>(c.wantMusic));
    // Nothing was rendered in between, so the first channel is still busy and the next one is
    // taken.
    EXPECT_EQ(m->PlaySample(*sample), static_cast<int>(c.wantMusic) + 1);
    EXPECT_EQ(m->GetChannel(-1), nullptr);
    EXPECT_EQ(m->GetChannel(static_cast<int>(m->ChannelCount())), nullptr);
    EXPECT_NE(m->GetChannel(static_cast<int>(m->ChannelCount()) - 1), nullptr);
  }
}

TEST(MixerInit, FailsWithoutAnOutputOrTwice) {
  SoundSystem none;
  EXPECT_LT(none.Init(44100, 16, true, 2, 16), 0);
  EXPECT_FALSE(none.Initialised());
  auto sample = Sample(none.Format(), 0.1);
  EXPECT_LT(none.PlaySample(*sample), 0);
  EXPECT_EQ(none.GetChannel(0), nullptr);
  none.PauseOutput();  // no effect before init
  none.StopAllEffects();

  OfflineMixer m;
  // The fixture has already initialised this mixer, so a second Init must fail.
  EXPECT_LT(m->Init(44100, 16, true, 2, 16), 0);
  for (uint32_t frequency : {0u, 999u, 1000000u}) {
    OfflineMixer bad(frequency);
    EXPECT_LT(bad.initResult, 0) << frequency;
  }
  m->Shutdown();
  // A repeated shutdown has no effect.
  m->Shutdown();
  EXPECT_FALSE(m->Initialised());
}

TEST(MixerEffects, PlaysStopsEndsAndLoops) {
  OfflineMixer m;
  auto once = Sample(m->Format(), 0.2);
  auto looped = Sample(m->Format(), 0.2, true);

  MixerChannel* a = m->GetChannel(m->PlaySample(*once));
  ASSERT_NE(a, nullptr);
  size_t at = m.Render(0.1);
  EXPECT_NEAR(Level(m, at, 0.1), 0.5, 0.05);
  at = m.Render(0.2);  // the sound ends half-way
  EXPECT_TRUE(a->Idle());
  EXPECT_NEAR(Level(m, at, 0.1), 0.5, 0.05);
  // The remaining 0.1 seconds fill 4410 frames of this stretch. The check skips 10 more as a
  // margin at the end of the sound, then covers the last 4400 of 8820.
  EXPECT_EQ(Rms(m.out, 2, at + 4410 + 10, 4400), 0.0);

  MixerChannel* b = m->GetChannel(m->PlaySample(*looped));
  ASSERT_NE(b, nullptr);
  at = m.Render(1.0);  // five times its length
  EXPECT_FALSE(b->Idle());
  // One pass of the sample is 8820 frames, so frame 40000 lies in the fifth pass.
  EXPECT_NEAR(Level(m, at + 40000, 0.1), 0.5, 0.05);
  b->Stop();
  // Stop takes effect at once, without waiting for a render.
  EXPECT_TRUE(b->Idle());
  at = m.Render(0.1);
  EXPECT_EQ(Rms(m.out, 2, at, 4410), 0.0);
}

TEST(MixerEffects, ScalesByVolume) {
  OfflineMixer m;
  auto sample = Sample(m->Format(), 1.0, true);
  MixerChannel* c = m->GetChannel(m->PlaySample(*sample));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetVolume(), 64u);
  // Volume scales linearly with 64 as full: 32 gives 0.5 * 32 / 64 = 0.25. Larger values such as
  // 200 are cut to 64.
  const struct {
    uint32_t set, get;
    double level;
  } cases[] = {{32, 32, 0.25}, {16, 16, 0.125}, {0, 0, 0.0}, {200, 64, 0.5}, {64, 64, 0.5}};
  for (const auto& v : cases) {
    c->SetVolume(v.set);
    EXPECT_EQ(c->GetVolume(), v.get);
    const size_t at = m.Render(0.1);
    EXPECT_NEAR(Level(m, at, 0.1), v.level, 0.01) << v.set;
  }
  // A new start always begins at full volume.
  c->SetVolume(10);
  // Stopping frees the lowest effect channel, so the next start gets the same one back and the old
  // volume of 10 could show.
  c->Stop();
  MixerChannel* again = m->GetChannel(m->PlaySample(*sample));
  EXPECT_EQ(again, c);
  EXPECT_EQ(again->GetVolume(), 64u);
}

TEST(MixerEffects, PauseHoldsThePositionAndResumeGoesOn) {
  OfflineMixer m;
  auto sample = Sample(m->Format(), 0.2);
  const int handle = m->PlaySample(*sample);
  MixerChannel* c = m->GetChannel(handle);
  m.Render(0.1);
  c->Pause();
  EXPECT_TRUE(c->Paused());
  // Far longer than the 0.1 seconds left, so a position that kept moving would reach the end here.
  size_t at = m.Render(0.5);
  EXPECT_EQ(Rms(m.out, 2, at, 22050), 0.0);
  // A paused channel is not idle: a new start takes the next one.
  EXPECT_EQ(m->PlaySample(*sample), handle + 1);
  // Otherwise this second sound would mix into the level and the silence measured next.
  m->GetChannel(handle + 1)->Stop();
  c->Resume();
  at = m.Render(0.3);
  // The window of 0.09 seconds stays inside the 0.1 seconds that remain.
  EXPECT_NEAR(Level(m, at, 0.09), 0.5, 0.05);  // the other half
  EXPECT_EQ(Rms(m.out, 2, at + 4410 + 10, 4400), 0.0);
  EXPECT_TRUE(c->Idle());
  // Pause and resume do nothing to an idle channel.
  c->Pause();
  EXPECT_TRUE(c->Idle());
  c->Resume();
  EXPECT_TRUE(c->Idle());
}

TEST(MixerEffects, OverlappingStartsAddUpAndFillTheChannels) {
  OfflineMixer m(44100, 16, true, 2, 8);
  auto sample = Sample(m->Format(), 1.0, true);
  const int first = m->PlaySample(*sample);
  const int second = m->PlaySample(*sample);
  EXPECT_EQ(second, first + 1);
  size_t at = m.Render(0.1);
  EXPECT_NEAR(Level(m, at, 0.1), 1.0, 0.05);  // two in phase: twice as loud
  // Six more starts fill the eight effect channels, so the ninth must be refused instead of
  // replacing a playing sound.
  for (int i = 2; i < 8; ++i) EXPECT_GE(m->PlaySample(*sample), 0);
  EXPECT_LT(m->PlaySample(*sample), 0);  // all effect channels busy
  m->StopAllMusic();                     // leaves the effects alone
  EXPECT_FALSE(m->GetChannel(first)->Idle());
  m->StopAllEffects();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(m->GetChannel(first + i)->Idle());
  at = m.Render(0.1);
  EXPECT_EQ(Rms(m.out, 2, at, 4410), 0.0);
}

TEST(MixerEffects, ADeletedSampleStillPlayingKeepsItsFrames) {
  OfflineMixer m;
  auto sample = Sample(m->Format(), 0.3);
  MixerChannel* c = m->GetChannel(m->PlaySample(*sample));
  m.Render(0.1);
  // The sample goes with 0.2 seconds still to play. The channel must keep the frames alive by
  // itself until it reaches their end.
  sample.reset();
  const size_t at = m.Render(0.3);
  EXPECT_NEAR(Level(m, at, 0.15), 0.5, 0.05);
  EXPECT_TRUE(c->Idle());
}

TEST(MixerOutput, PausedOutputIsSilentAndHoldsItsPlace) {
  OfflineMixer m;
  auto sample = Sample(m->Format(), 0.2);
  MixerChannel* c = m->GetChannel(m->PlaySample(*sample));
  m.Render(0.1);
  m->PauseOutput();
  EXPECT_TRUE(m->OutputPaused());
  // Pausing the output stops every channel's progress without changing its state: a full second
  // passes, yet the channel with 0.1 seconds left is not idle.
  size_t at = m.Render(1.0);
  EXPECT_EQ(Rms(m.out, 2, at, 44100), 0.0);
  EXPECT_FALSE(c->Idle());
  m->ResumeOutput();
  at = m.Render(0.2);
  EXPECT_NEAR(Level(m, at, 0.09), 0.5, 0.05);
  EXPECT_TRUE(c->Idle());
}

TEST(MixerOutput, RendersEightBitMonoAtTheAskedRate) {
  OfflineMixer m(22050, 8, false, 2, 16);
  ASSERT_EQ(m.initResult, 0);
  EXPECT_EQ(m->Format().BytesPerFrame(), 1u);
  // Filled with zeros so that the value 128 can only come from the render. One byte per frame
  // makes 1000 frames fill it exactly.
  std::vector<uint8_t> bytes(1000, 0);
  m->Render(bytes.data(), 1000);
  for (uint8_t b : bytes) ASSERT_EQ(b, 128);  // unsigned silence
  auto sample = Sample(m->Format(), 0.5);
  ASSERT_GE(m->PlaySample(*sample), 0);
  const size_t at = m.Render(0.2);
  EXPECT_NEAR(ToneLevel(m.out, 1, 0, 22050, kHz, at, 4410), 0.5, 0.05);
  // A sample converted for another output is refused.
  auto stereo = Sample(AudioFormat{44100, 16, 2}, 0.1);
  // Playing does not convert: the sample's format has to match the mixer's.
  EXPECT_LT(m->PlaySample(*stereo), 0);
}

// Starts, stops and deletions on this thread while another one renders, as
// the device's thread does. Under the sanitizers this shows races on freed
// frames.
TEST(MixerOutput, StartsAndStopsWhileAnotherThreadRenders) {
  OfflineMixer m;
  std::atomic<bool> done{false};
  std::thread renderer([&] {
    // Room for 256 frames of 16-bit stereo, four bytes each.
    std::vector<uint8_t> bytes(256 * 4);
    while (!done) m->Render(bytes.data(), 256);
  });
  for (int i = 0; i < 300; ++i) {
    // Each sample is destroyed at the end of its pass, often while its channel is still in use.
    // Every second one loops and would never end by itself.
    auto sample = Sample(m->Format(), 0.01, i % 2 == 0);
    MixerChannel* c = m->GetChannel(m->PlaySample(*sample));
    // The channel is null when no effect channel was free. Every fifteenth pass pauses and then
    // stops the same channel.
    if (c && i % 3 == 0) c->Pause();
    if (c && i % 5 == 0) c->Stop();
    if (i % 50 == 0) m->StopAllEffects();
  }
  done = true;
  // The renderer must be finished before the final state is checked and before the mixer it uses
  // is destroyed.
  renderer.join();
  m->StopAllEffects();
  for (uint32_t i = m->MusicChannelCount(); i < m->ChannelCount(); ++i)
    EXPECT_TRUE(m->GetChannel(static_cast<int>(i))->Idle());
}

}  // namespace
}  // namespace zub::testing
