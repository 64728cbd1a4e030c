/*
 * Plays generated tone modules through an offline mixer and judges the result by measuring the
 * rendered samples. Module() builds and loads a song, PlayModule() gives a channel number or a
 * negative value, and the channel is then controlled between calls of Render(). Render() adds to
 * the output and returns the frame where the new stretch begins, which Level() needs as its
 * starting point.
 */
#include <gtest/gtest.h>

#include "support/audio_fixtures.h"

namespace zub::testing {
namespace {

// The generated bytes die on return, so the module is loaded with true, which makes it keep a copy
// of its own.
std::unique_ptr<MusicModule> Module(const ToneModuleOptions& options = {}, bool loop = false) {
  auto module = std::make_unique<MusicModule>();
  const auto bytes = ToneModule(options);
  EXPECT_EQ(module->LoadFromMemory(bytes.data(), bytes.size(), true), 0);
  module->SetLoop(loop);
  return module;
}

// Both output channels carry the tone (it plays on a left and a right one).
double Level(const OfflineMixer& m, size_t first, double seconds) {
  // Counted in frames, not samples: 0.4 s is 17640 frames of two interleaved samples.
  const size_t frames = static_cast<size_t>(seconds * 44100);
  return ToneLevel(m.out, 2, 0, 44100, kToneModuleHz, first, frames) +
         ToneLevel(m.out, 2, 1, 44100, kToneModuleHz, first, frames);
}

TEST(MixerMusic, PlaysTheModuleUntilItsEnd) {
  OfflineMixer m;
  auto module = Module({.rows = 32});  // 32 rows of 20 ms
  const int handle = m->PlayModule(*module);
  ASSERT_EQ(handle, 0);  // music channels come first
  MixerChannel* c = m->GetChannel(handle);
  size_t at = m.Render(0.5);
  // Measures 0.05 to 0.45 s, inside the song's 32 * 20 ms = 0.64 s.
  const double playing = Level(m, at + 2205, 0.4);
  EXPECT_GT(playing, 0.1);
  // A control at a frequency that is no multiple of the tone: broadband noise would raise this
  // level too.
  EXPECT_LT(ToneLevel(m.out, 2, 0, 44100, 3.3 * kToneModuleHz, at + 2205, 17640), playing / 10);
  at = m.Render(1.0);
  EXPECT_TRUE(c->Idle());
  // The song ended at 0.64 s; this looks at 1.0 to 1.5 s of the run.
  EXPECT_LT(Rms(m.out, 2, at + 22050, 22050), 1e-4);
}

TEST(MixerMusic, ALoopingModuleGoesOnAtItsRestart) {
  OfflineMixer m;
  auto module = Module({.rows = 16}, true);  // 0.32 s a pass
  MixerChannel* c = m->GetChannel(m->PlayModule(*module));
  ASSERT_NE(c, nullptr);
  const size_t at = m.Render(3.0);
  EXPECT_FALSE(c->Idle());
  // At 2.0 s the song is in its seventh pass, as 2.0 / 0.32 = 6.25.
  EXPECT_GT(Level(m, at + 2 * 44100, 0.5), 0.1);
  c->Stop();
  const size_t after = m.Render(0.2);
  // Exactly zero from the first frame on: Stop() leaves no fade or tail.
  EXPECT_EQ(Rms(m.out, 2, after, 8820), 0.0);
}

TEST(MixerMusic, VolumePauseAndChannelLimits) {
  OfflineMixer m;  // two music channels
  auto module = Module({}, true);
  const int first = m->PlayModule(*module);
  const int second = m->PlayModule(*module);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_LT(m->PlayModule(*module), 0);
  // Both channels play the same tone, so the second must stop before the first is measured alone.
  m->GetChannel(second)->Stop();

  MixerChannel* c = m->GetChannel(first);
  size_t at = m.Render(0.3);
  const double full = Level(m, at + 4410, 0.2);
  c->SetVolume(16);
  at = m.Render(0.3);
  // Volume 16 gives a quarter of the starting level; the tolerance allows 0.20 to 0.30 of it.
  EXPECT_NEAR(Level(m, at + 4410, 0.2), full / 4, full * 0.05);
  c->Pause();
  at = m.Render(0.3);
  EXPECT_EQ(Rms(m.out, 2, at, 13230), 0.0);
  c->Resume();
  at = m.Render(0.3);
  // The volume set before the pause still holds after it.
  EXPECT_NEAR(Level(m, at + 4410, 0.2), full / 4, full * 0.05);
  m->StopAllEffects();  // leaves the music alone
  EXPECT_FALSE(c->Idle());
  m->StopAllMusic();
  EXPECT_TRUE(c->Idle());

  // A module that loads but has more channels than the mixer plays.
  auto wide = Module({.signature = "33CH"});
  EXPECT_EQ(wide->Channels(), 33u);
  // Both music channels are free by now, so the refusal comes from the 33 channels and not from a
  // lack of room.
  EXPECT_LT(m->PlayModule(*wide), 0);
  MusicModule empty;
  EXPECT_LT(m->PlayModule(empty), 0);
}

TEST(MixerMusic, AModuleDeletedWhilePlayingGoesOn) {
  OfflineMixer m;
  auto module = Module({}, true);
  MixerChannel* c = m->GetChannel(m->PlayModule(*module));
  m.Render(0.1);
  // The channel must keep what it plays alive by itself, since the caller's module is gone from
  // here on.
  module.reset();
  const size_t at = m.Render(0.5);
  EXPECT_GT(Level(m, at + 4410, 0.4), 0.1);
  EXPECT_FALSE(c->Idle());
}

TEST(MixerMusic, EffectsAndMusicMix) {
  OfflineMixer m;
  auto module = Module({}, true);
  SoundSample sample(m->Format());
  const auto file = SineWave(44100, 16, 2, 1500, 1.0);
  ASSERT_EQ(sample.LoadFromMemory(file.data(), file.size(), true), 0);
  ASSERT_GE(m->PlayModule(*module), 0);
  ASSERT_GE(m->PlaySample(sample), 0);
  const size_t at = m.Render(0.5);
  EXPECT_GT(Level(m, at + 4410, 0.4), 0.1);
  // Each source is measured at its own frequency, so the music does not disturb this reading of
  // the effect's amplitude.
  EXPECT_NEAR(ToneLevel(m.out, 2, 0, 44100, 1500, at + 4410, 17640), 0.5, 0.05);
}

}  // namespace
}  // namespace zub::testing
