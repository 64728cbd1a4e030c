/*
 * Runs script calls for sounds and music against an offline mixer and compares their results,
 * their log lines and the state of the mixer channels. Each test writes an archive of small
 * generated files where it needs one, loads from it by script, then looks at the slot tables or
 * renders a short stretch to measure what is heard. Most cases use a working mixer; two smaller
 * fixtures cover a host without one and a mixer that refused its settings. Several tests keep a
 * channel pointer from an earlier start, because a slot refers only to its latest one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "backends/headless/offline_audio.h"
#include "support/audio_fixtures.h"
#include "support/host_fixture.h"

namespace zub::testing {
namespace {

// The script host over a running offline mixer (2 music, 16 effect channels).
class AudioFunctions : public HostFixture {
 protected:
  void SetUp() override {
    sound.SetOutput(std::make_unique<OfflineAudioOutput>());
    // The mixer is set up before the base fixture. An ASSERT that fails here returns at once, so
    // the base set-up is then skipped.
    ASSERT_EQ(sound.Init(44100, 16, true, 2, 16), 0);
    HostFixture::SetUp();
  }
  // All sounds share one wave and all musics one module, so tests built on this differ in names
  // and slots, not in content.
  void Archive(std::vector<std::string> sounds, std::vector<std::string> musics = {}) {
    std::vector<PackMember> members;
    const auto wav = SineWave(22050, 16, 1, 1000, 0.5);
    const auto mod = ToneModule();
    for (const auto& name : sounds) members.push_back({name, wav});
    for (const auto& name : musics) members.push_back({name, mod});
    dir.WriteArchive(members);
  }
  MixerChannel* SoundChannel(int slot) { return Tables().sounds.Channel(slot); }
  MixerChannel* MusicChannel(int slot) { return Tables().musics.Channel(slot); }
  double Heard(double seconds = 0.05) {
    // A frame is two 16-bit samples, 4 bytes. The default 0.05 seconds is 2205 frames, or 8820
    // bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(seconds * 44100) * 4);
    // Rendering moves the mixer forward, so each call hears the stretch after the previous one.
    sound.Render(bytes.data(), bytes.size() / 4);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    // Measures the first of the two channels; the last argument is the number of frames.
    return Rms(samples, 2, 0, samples.size() / 2);
  }
};

TEST_F(AudioFunctions, LoadChoosesSlotsAndMemberNames) {
  Archive({"boom.wav", "a.wa.wav", "wav.wav", ".wav", "5.wav", "Boom.WAV"}, {"tune.mod"});
  EXPECT_EQ(Number("loadsound('boom')"), 0);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 0 - boom.wav"));
  EXPECT_TRUE(Logged("HOST 3 INF||LOADED SOUND 0 - boom.wav"));
  EXPECT_EQ(Number("loadsound('Boom.WAV')"), 1);  // kept as it is; the archive ignores case
  EXPECT_TRUE(Logged("SYS LOADED SOUND 1 - Boom.WAV"));
  // The extension is added because the name does not end in it, although it has a dot of its own.
  EXPECT_EQ(Number("loadsound('a.wa')"), 2);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 2 - a.wa.wav"));
  EXPECT_EQ(Number("loadsound('wav')"), 3);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 3 - wav.wav"));
  EXPECT_EQ(Number("loadsound('.wav')"), 4);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 4 - .wav"));
  // A single number is a file name, not a slot. Slot 5 comes out because 0 to 4 are taken, and the
  // log line below shows that the member was 5.wav.
  EXPECT_EQ(Number("loadsound(5)"), 5);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 5 - 5.wav"));
  // Loads without an index grow the table by one slot at a time.
  EXPECT_TRUE(Logged("SYS REALLOCATE SOUNDS FROM 5 TO 6"));

  EXPECT_EQ(Eval("destroysound(1)"), "true");
  // Slot 1 was freed in the middle, so it is filled before the table grows.
  EXPECT_EQ(Number("loadsound('boom')"), 1);  // the lowest free slot again

  EXPECT_EQ(Number("loadmusic('tune')"), 0);
  EXPECT_TRUE(Logged("SYS LOADED MUSIC 0 - tune.mod"));
  EXPECT_TRUE(Logged("HOST 3 INF||REALLOCATE MUSICS FROM 0 TO 1"));
  // With two arguments the first is the slot, and the name keeps its own spelling in the log.
  EXPECT_EQ(Number("loadmusic(9, 'tune.MOD')"), 9);
  EXPECT_TRUE(Logged("SYS LOADED MUSIC 9 - tune.MOD"));
}

TEST_F(AudioFunctions, GrowsToTheHighestSlotAndRejectsOthers) {
  Archive({"boom.wav"}, {"tune.mod"});
  EXPECT_EQ(Number("loadsound(7, 'boom')"), 7);
  // The table grows just far enough to hold the index: slot 7 needs a length of 8.
  EXPECT_TRUE(Logged("SYS REALLOCATE SOUNDS FROM 0 TO 8"));
  EXPECT_EQ(Tables().sounds.Length(), 8);
  ClearLog();
  EXPECT_EQ(Number("loadsound(3, 'boom')"), 3);
  // Slot 3 already lies within the 8 slots, so no line may speak of growing. The log was cleared
  // to drop the earlier one.
  for (const auto& line : log) EXPECT_EQ(line.find("REALLOCATE"), std::string::npos) << line;

  // Slots run from 0 to 499, so 500 is the first index refused.
  EXPECT_EQ(Eval("loadsound(500, 'boom')"), "false");
  EXPECT_TRUE(Logged("SYS LOADSOUND: OUTBOUND SOUND INDEX 500 - MAX: 500"));
  EXPECT_TRUE(Logged("HOST 0 ERR|LOADSOUND: OUTBOUND SOUND INDEX 500 - MAX: 500"));
  EXPECT_EQ(Eval("loadsound(-1, 'boom')"), "false");
  EXPECT_TRUE(Logged("SYS LOADSOUND: OUTBOUND SOUND INDEX -1 - MAX: 500"));
  EXPECT_EQ(Eval("loadmusic(50, 'tune')"), "false");
  EXPECT_TRUE(Logged("HOST 0 ERR|LOADMUSIC: OUTBOUND MUSIC INDEX 50 - MAX: 50"));

  // All 500 in use: a load without index finds no slot.
  Run("for i = 0, 499 do loadsound(i, 'boom') end");
  ClearLog();
  EXPECT_EQ(Eval("loadsound('boom')"), "false");
  // The search for a free slot ends one past the last, which gives the same message as asking for
  // slot 500.
  EXPECT_TRUE(Logged("SYS LOADSOUND: OUTBOUND SOUND INDEX 500 - MAX: 500"));
}

TEST_F(AudioFunctions, FailedLoadsLeaveTheSlotFree) {
  Archive({"boom.wav"}, {"tune.mod"});
  dir.WriteArchive({{"boom.wav", SineWave(22050, 16, 1, 1000, 0.5)},
                    {"bad.wav", {'R', 'I', 'F', 'F'}},
                    {"tune.mod", ToneModule()},
                    {"song.mod", XmWithModMarkers()}});
  ASSERT_EQ(Number("loadsound(2, 'boom')"), 2);
  // Looped, so that the channel cannot fall idle by reaching the end of the sound; the idle check
  // below then shows that the load stopped it.
  Run("playsound(2, true)");
  // Kept now, because the failed load empties the slot while the channel itself must still be
  // examined.
  MixerChannel* playing = SoundChannel(2);
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(Eval("loadsound(2, 'missing')"), "false");
  EXPECT_TRUE(Logged("SYS CANNOT LOAD SOUND 2"));
  EXPECT_TRUE(Logged("HOST 0 ERR||CANNOT LOAD SOUND 2"));
  EXPECT_FALSE(Tables().sounds.InUse(2));
  EXPECT_TRUE(playing->Idle());  // the old sound was stopped and deleted
  EXPECT_EQ(Eval("playsound(2)"), "false");
  EXPECT_EQ(Eval("loadsound(3, 'bad')"), "false");
  // The member exists and its bytes are a wave, so the refusal comes from its content and not from
  // a missing file.
  EXPECT_EQ(Eval("loadmusic(1, 'boom.wav')"), "false");  // not a module
  EXPECT_TRUE(Logged("SYS CANNOT LOAD MUSIC 1"));
  EXPECT_EQ(Eval("loadmusic(3, 'song.mod')"), "false");  // another format in MOD's clothes
  EXPECT_TRUE(Logged("SYS CANNOT LOAD MUSIC 3"));
  EXPECT_TRUE(Logged("HOST 0 ERR||CANNOT LOAD MUSIC 3"));
  // The same slot accepts a proper module after the failure.
  EXPECT_EQ(Number("loadmusic(3, 'tune.mod')"), 3);
  // No usable name: nothing is loaded, and the slot keeps what it had.
  ASSERT_EQ(Number("loadsound(4, 'boom')"), 4);
  // A table cannot serve as a name. Unlike the missing file above, this is refused before the slot
  // is emptied.
  EXPECT_EQ(Eval("loadsound(4, {})"), "false");
  EXPECT_TRUE(Logged("SYS CANNOT LOAD SOUND 4"));
  EXPECT_TRUE(Tables().sounds.InUse(4));
  EXPECT_EQ(Eval("loadsound()"), "false");
}

TEST_F(AudioFunctions, ASoundWithoutAudioDataLoadsAndPlaysOnNoChannel) {
  dir.WriteArchive({{"boom.wav", SineWave(22050, 16, 1, 1000, 0.5)}, {"silent.wav", WaveFile(WaveHeader{}, {})}});
  ASSERT_EQ(Number("loadsound('boom')"), 0);
  // The result stays in a script variable, so the calls below use exactly what the load returned.
  Run("silent = loadsound('silent')");
  EXPECT_EQ(Number("silent"), 1);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 1 - silent.wav"));
  EXPECT_EQ(Eval("playsound(silent)"), "true");
  EXPECT_TRUE(Logged("SYS PLAY SOUND: 1"));
  EXPECT_EQ(SoundChannel(1), nullptr);
  // A slot without a channel reports volume 0, while stopping it still answers true.
  EXPECT_EQ(Number("soundvolume(silent)"), 0);
  EXPECT_EQ(Eval("stopsound(silent)"), "true");
  // A refused load would have left false, which playsound reads as slot 0.
  EXPECT_EQ(SoundChannel(0), nullptr);
  EXPECT_LT(Heard(), 1e-4);
}

TEST_F(AudioFunctions, PlayLoopsOnlyForExactlyATrueSecondArgument) {
  Archive({"boom.wav"});
  ASSERT_EQ(Number("loadsound('boom')"), 0);
  // Looping needs exactly two arguments and a second one that Lua counts as true. In Lua 0 and 'x'
  // are true, while nil and false are not; a third argument turns looping off again.
  const struct {
    const char* call;
    bool loop;
  } cases[] = {{"playsound(0, true)", true}, {"playsound(0, 0)", true},     {"playsound(0, 'x')", true},
               {"playsound(0)", false},      {"playsound(0, false)", false}, {"playsound(0, nil)", false},
               {"playsound(0, true, 1)", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.call), "true") << c.call;
    // The flag sits on the loaded sound and each start sets it anew. The first non-looping case
    // follows looping ones, so it also shows that the flag is cleared.
    EXPECT_EQ(Tables().sounds.Get(0)->Loop(), c.loop) << c.call;
  }
  EXPECT_TRUE(Logged("SYS PLAY SOUND: 0"));
  EXPECT_TRUE(Logged("HOST 3 INF||PLAY SOUND: 0"));
}

TEST_F(AudioFunctions, ChannelOperationsReachTheLastStart) {
  Archive({"boom.wav"});
  ASSERT_EQ(Number("loadsound('boom')"), 0);
  Run("playsound(0, true)");
  // Follows the first start throughout the test, also after the slot has moved on to a later
  // channel.
  MixerChannel* c = SoundChannel(0);
  ASSERT_NE(c, nullptr);
  EXPECT_GT(Heard(), 0.1);
  EXPECT_EQ(Eval("pausesound(0)"), "true");
  EXPECT_TRUE(c->Paused());
  // Exactly zero: a paused channel adds nothing to the mix.
  EXPECT_EQ(Heard(), 0.0);
  EXPECT_EQ(Eval("resumesound(0)"), "true");
  EXPECT_GT(Heard(), 0.1);

  // select('#', ...) counts the values returned. A returned nil would count as 1, so 0 means the
  // setter returns nothing.
  Run("__n = select('#', soundvolume(0, 30))");
  EXPECT_EQ(Number("__n"), 0);  // no value at all
  EXPECT_EQ(Number("soundvolume(0)"), 30);
  Run("soundvolume(0, 200)");
  // Volumes are held within 0 to 64: 200 becomes 64, and -5 below becomes 0.
  EXPECT_EQ(Number("soundvolume(0)"), 64);
  Run("soundvolume(0, -5)");
  EXPECT_EQ(Number("soundvolume(0)"), 0);
  // The first channel is turned down to 10 before the second start, so reading 64 afterwards shows
  // that a start does not inherit the volume.
  Run("soundvolume(0, 10) playsound(0)");
  EXPECT_EQ(Number("soundvolume(0)"), 64);  // the new start
  EXPECT_NE(SoundChannel(0), c);            // overlapping: a further channel
  EXPECT_FALSE(c->Idle());

  // Stopping by slot reaches the latest channel alone.
  EXPECT_EQ(Eval("stopsound(0)"), "true");
  EXPECT_TRUE(SoundChannel(0)->Idle());
  EXPECT_FALSE(c->Idle());  // the earlier start goes on looping...
  EXPECT_EQ(Eval("stopallsounds()"), "true");
  EXPECT_TRUE(c->Idle());  // ...until all are stopped
  EXPECT_NE(SoundChannel(0), nullptr);  // references stay
  EXPECT_EQ(Heard(), 0.0);
}

TEST_F(AudioFunctions, NotLoadedSlotsAnswerFalse) {
  // Indexes beyond the capacity, such as 600 or -2, get the same answer as an empty slot, except
  // when destroying, where the range itself is checked.
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"playsound(3)", "TRYING TO PLAY A SOUND NOT LOADED! 3"},
      {"playmusic(-2)", "TRYING TO PLAY A MUSIC NOT LOADED! -2"},
      {"pausesound(3)", "TRYING TO PAUSE A SOUND NOT LOADED! 3"},
      {"pausemusic(3)", "TRYING TO PAUSE A MUSIC NOT LOADED! 3"},
      {"resumesound(3)", "TRYING TO RESUME A SOUND NOT LOADED! 3"},
      {"resumemusic(3)", "TRYING TO RESUME A MUSIC NOT LOADED! 3"},
      {"stopsound(600)", "TRYING TO STOP A SOUND NOT LOADED! 600"},
      {"stopmusic(3)", "TRYING TO STOP A MUSIC NOT LOADED! 3"},
      {"soundvolume(3)", "TRYING TO SOUNDVOLUME A SOUND NOT LOADED! 3"},
      {"soundvolume(3, 10)", "TRYING TO SOUNDVOLUME A SOUND NOT LOADED! 3"},
      {"musicvolume(60)", "TRYING TO MUSICVOLUME A SOUND NOT LOADED! 60"},
      {"destroysound(600)", "DESTROYSOUND: OUTBOUND SOUNDS INDEX 600 - MAX: 500"},
      {"destroymusic(50)", "DESTROYMUSIC: OUTBOUND MUSIC INDEX 50 - MAX: 50"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because two rows expect the same text and an earlier line could
    // otherwise satisfy the later one.
    ClearLog();
    EXPECT_EQ(Eval(c.call), "false") << c.call;
    EXPECT_TRUE(Logged(std::string("SYS ") + c.message)) << c.call;
    EXPECT_TRUE(Logged(std::string("HOST 0 ERR||") + c.message)) << c.call;
  }
  EXPECT_EQ(Eval("destroysound(499)"), "true");  // free, within range
  EXPECT_EQ(Eval("stopallmusics()"), "true");
}

TEST_F(AudioFunctions, BusyChannelsMakeSilentStarts) {
  Archive({"boom.wav"}, {"tune.mod"});
  ASSERT_EQ(Number("loadsound('boom')"), 0);
  // Looping starts occupy all 16 effect channels, so the next start finds none free.
  Run("for i = 1, 16 do playsound(0, true) end");
  EXPECT_EQ(Eval("playsound(0)"), "true");
  // The start answered true, yet the slot's reference is now empty instead of pointing at the
  // sixteenth channel.
  EXPECT_EQ(SoundChannel(0), nullptr);
  EXPECT_EQ(Eval("stopsound(0)"), "true");
  EXPECT_EQ(Eval("pausesound(0)"), "true");
  EXPECT_EQ(Eval("resumesound(0)"), "true");
  EXPECT_EQ(Number("soundvolume(0)"), 0);

  ASSERT_EQ(Number("loadmusic('tune')"), 0);
  // Music has its own 2 channels, so it still starts while the effect channels are full. Two
  // looping starts use both up.
  Run("playmusic(0, true)");
  MixerChannel* first = MusicChannel(0);
  Run("playmusic(0, true)");
  MixerChannel* second = MusicChannel(0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(Eval("playmusic(0)"), "true");
  EXPECT_EQ(MusicChannel(0), nullptr);
  EXPECT_EQ(Eval("stopmusic(0)"), "true");
  // The third start left the slot without a channel, so stopping it touches neither of the earlier
  // loops.
  EXPECT_FALSE(first->Idle());
  EXPECT_FALSE(second->Idle());
}

TEST_F(AudioFunctions, DestroySilencesTheSlotsChannel) {
  Archive({"boom.wav"}, {"tune.mod"});
  ASSERT_EQ(Number("loadsound('boom')"), 0);
  ASSERT_EQ(Number("loadmusic('tune')"), 0);
  Run("playsound(0, true) playmusic(0, true)");
  // Both pointers are taken before the slots are destroyed, and both starts loop, so idle channels
  // afterwards mean that they were stopped.
  MixerChannel* effect = SoundChannel(0);
  MixerChannel* music = MusicChannel(0);
  EXPECT_EQ(Eval("destroysound(0)"), "true");
  EXPECT_EQ(Eval("destroymusic(0)"), "true");
  EXPECT_TRUE(effect->Idle());
  EXPECT_TRUE(music->Idle());
  EXPECT_FALSE(Tables().sounds.InUse(0));
  EXPECT_EQ(Heard(), 0.0);
  // Destroying a slot that is already free counts as success.
  EXPECT_EQ(Eval("destroysound(0)"), "true");
}

TEST_F(AudioFunctions, TeardownStopsEveryChannelFirst) {
  Archive({"boom.wav"}, {"tune.mod"});
  // The second playsound takes over the slot's reference, so the first looping channel can no
  // longer be reached through the slot. Teardown has to stop that one as well.
  Run("loadsound('boom') loadmusic('tune') playsound(0, true) playsound(0, true) playmusic(0, true)");
  // Destroys the host while the mixer lives on, so its channels can still be examined.
  host.reset();
  for (uint32_t i = 0; i < sound.ChannelCount(); ++i) EXPECT_TRUE(sound.GetChannel(static_cast<int>(i))->Idle());
  EXPECT_EQ(Heard(), 0.0);
}

// Without a mixer (no device) loads work, starts fail quietly.
class SilentAudioFunctions : public HostFixture {};

TEST_F(SilentAudioFunctions, LoadsButNothingSounds) {
  dir.WriteArchive({{"boom.wav", SineWave(22050, 16, 1, 1000, 0.1)}, {"tune.mod", ToneModule()}});
  EXPECT_EQ(Number("loadsound('boom')"), 0);
  EXPECT_EQ(Number("loadmusic('tune')"), 0);
  // The start answers true although there is no channel to play on; scripts see no difference
  // until they ask for the volume, which is 0.
  EXPECT_EQ(Eval("playsound(0, true)"), "true");
  EXPECT_EQ(Eval("playmusic(0)"), "true");
  EXPECT_EQ(Number("soundvolume(0)"), 0);
  EXPECT_EQ(Eval("stopsound(0)"), "true");
  EXPECT_EQ(Eval("stopallsounds()"), "true");
}

// A mixer that refused its settings (a frequency of 0, as an unreadable
// setting gives) still lets sounds load; only the starts fail.
class RefusedAudioFunctions : public HostFixture {
 protected:
  void SetUp() override {
    sound.SetOutput(std::make_unique<OfflineAudioOutput>());
    // A negative result is required here, so the test cannot go on by mistake with a working
    // mixer.
    ASSERT_LT(sound.Init(0, 16, true, 2, 16), 0);
    HostFixture::SetUp();
  }
};

TEST_F(RefusedAudioFunctions, LoadsButNothingSounds) {
  dir.WriteArchive({{"boom.wav", SineWave(22050, 16, 1, 1000, 0.1)}});
  EXPECT_EQ(Number("loadsound('boom')"), 0);
  EXPECT_TRUE(Logged("SYS LOADED SOUND 0 - boom.wav"));
  EXPECT_EQ(Eval("playsound(0)"), "true");
  // The start above answered true, so the empty channel is what shows that nothing plays.
  EXPECT_EQ(Tables().sounds.Channel(0), nullptr);
}

}  // namespace
}  // namespace zub::testing
