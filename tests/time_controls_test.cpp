// The player's time controls on the headless shell: fast-forward, slow
// motion and frame by frame run the very frames a plain run runs (the same
// log, the same pictures, the same clock readings and channel occupancy),
// and only the shell's time between them differs.
#include <gtest/gtest.h>

#include <map>

#include "shell/player_key_table.h"
#include "support/audio_fixtures.h"
#include "support/game_runner.h"

namespace zub::testing {
namespace {

// Says each frame what it ran at and whether a ninth sound finds a free
// channel of eight, which their lengths in game time decide; draws the
// frame's number and a key held.
constexpr const char* kClockGame = R"(
local frame, held = 0, 0
for slot = 1, 9 do loadsound(slot, 'tone') end
function onmainloop()
  frame = frame + 1
  if frame % 40 == 1 then for slot = 1, 8 do playsound(slot) end end
  playsound(9)
  addconsole('F ' .. frame .. ' ' .. clock() .. ' ' .. getfps() .. ' ' .. soundvolume(9) .. ' ' .. held)
  clear(frame % 200, held * 100, 40)
  print(10, 10, tostring(frame), 255, 255, 255)
end
function onbuttondown(key) held = key addconsole('DOWN ' .. key .. ' ' .. frame) end
function onbuttonup(key) held = 0 addconsole('UP ' .. key .. ' ' .. frame) end
function onlostfocus() addconsole('LOST ' .. frame) end
)";

struct Played {
  GameRun run;
  std::map<uint32_t, std::vector<Color565>> pictures;  // by the game's frame
  std::vector<uint8_t> sound;
};

ShellEvent Action(PlayerAction action, bool pressed = true) {
  ShellEvent event{ShellEvent::kPlayerAction};
  event.code = static_cast<int32_t>(action);
  event.x = pressed ? 1 : 0;
  return event;
}

ShellEvent KeyEvent(ShellEvent::Kind kind, int32_t code) {
  ShellEvent event{kind};
  event.code = code;
  return event;
}

class TimeControls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("zub.ini", "[sound]\nmaxsfxchannels=8\n");
    dir_.WriteArchive({Member("main.zub", kClockGame), {"tone.wav", SineWave(22050, 16, 1, 500, 0.4)}});
  }

  // `ticked`: as the browser runs it, one tick per display refresh.
  Played Play(uint32_t frames, std::vector<TimedEvent> events, bool ticked = false) {
    Played played;
    HeadlessShell::Options options;
    options.frames = frames;
    options.events = std::move(events);
    AppOptions app = GameIn(dir_.Path());
    app.rewind = app.rewindAsked = rewind_;
    app.offlineSound = [&played](const uint8_t* bytes, size_t size) {
      played.sound.insert(played.sound.end(), bytes, bytes + size);
    };
    // The runner numbers the shown frames after onPresent: take each
    // picture's number from the list it keeps.
    std::vector<std::vector<Color565>> shown;
    options.onPresent = [&shown](const Surface& frame, uint32_t) {
      std::vector<Color565> pixels;
      for (int32_t y = 0; y < frame.Height(); ++y) pixels.insert(pixels.end(), frame.Row(y), frame.Row(y) + frame.Width());
      shown.push_back(std::move(pixels));
    };
    played.run = ticked ? RunGameTicked(dir_.Path(), std::move(options), std::move(app))
                        : RunGame(dir_.Path(), std::move(options), std::move(app));
    for (size_t i = 0; i < shown.size(); ++i) played.pictures[played.run.gameFrames.at(i)] = shown[i];
    return played;
  }

  // What a plain run of `frames` frames with `events` shows and logs.
  Played Plain(uint32_t frames, std::vector<TimedEvent> events = {}) { return Play(frames, std::move(events)); }

  // The controlled run's lines are the plain run's from the start, and each
  // frame it showed is the plain run's frame of that number.
  static void ExpectTheSameFrames(const Played& controlled, const Played& plain) {
    ASSERT_LE(controlled.run.log.size(), plain.run.log.size());
    ASSERT_GT(controlled.run.log.size(), 100u);
    for (size_t i = 0; i < controlled.run.log.size(); ++i)
      ASSERT_EQ(controlled.run.log[i], plain.run.log[i]) << "line " << i;
    for (const auto& [frame, pixels] : controlled.pictures) {
      ASSERT_TRUE(plain.pictures.count(frame)) << frame;
      ASSERT_TRUE(pixels == plain.pictures.at(frame)) << "frame " << frame;
    }
  }

  static uint32_t GameFrames(const Played& played) { return played.run.gameFrames.back(); }

  TempDir dir_;
  bool rewind_ = false;
  static constexpr uint32_t kPeriod = 16;  // 60 frames a second
};

TEST_F(TimeControls, FastForwardRunsTheSameFramesUpToTheCapInOnePeriodAndMutesThem) {
  const Played fast = Play(200, {{60, Action(PlayerAction::kFastForwardToggle)},
                                 {80, Action(PlayerAction::kFastForwardToggle)},
                                 {120, Action(PlayerAction::kFastForwardHold)},
                                 {130, Action(PlayerAction::kFastForwardHold, false)}});
  // 20 + 10 shown frames each ran 8 of the game's: 7 more than shown.
  EXPECT_EQ(GameFrames(fast), 200u + 30 * 7);
  const Played plain = Plain(GameFrames(fast) + 10);
  ExpectTheSameFrames(fast, plain);
  // The shell's time went by the shown frames, the game's by its frames.
  EXPECT_NEAR(static_cast<double>(fast.run.shellMs), 200.0 * kPeriod, 2.0 * kPeriod);
  EXPECT_NEAR(static_cast<double>(plain.run.shellMs), GameFrames(plain) * double(kPeriod), 2.0 * kPeriod);

  // The sound of the fast frames is mixed (the occupancy above) but silent;
  // outside them it is the plain run's, to the byte.
  ASSERT_GE(plain.sound.size(), fast.sound.size());
  const size_t perFrame = fast.sound.size() / GameFrames(fast);
  ASSERT_GT(perFrame, 0u);
  auto span = [&](const std::vector<uint8_t>& sound, uint32_t from, uint32_t to) {
    return std::vector<uint8_t>(sound.begin() + from * perFrame, sound.begin() + to * perFrame);
  };
  EXPECT_EQ(span(fast.sound, 0, 58), span(plain.sound, 0, 58));
  const auto quiet = span(fast.sound, 62, 58 + 20 * 8 - 2);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_NE(span(plain.sound, 62, 58 + 20 * 8 - 2), quiet);
  EXPECT_EQ(span(fast.sound, 58 + 20 * 8 + 2, 58 + 20 * 8 + 30), span(plain.sound, 58 + 20 * 8 + 2, 58 + 20 * 8 + 30));
}

TEST_F(TimeControls, SlowMotionRunsTheSameFramesAtHalfAndQuarterSpeed) {
  const Played slow = Play(200, {{50, Action(PlayerAction::kSlowMotion)},
                                 {60, Action(PlayerAction::kSlowMotion)},
                                 {70, Action(PlayerAction::kSlowMotion)}});
  EXPECT_EQ(GameFrames(slow), 200u);
  ExpectTheSameFrames(slow, Plain(210));
  // Ten frames took two periods each and ten four.
  EXPECT_NEAR(static_cast<double>(slow.run.shellMs), (200.0 + 10 + 30) * kPeriod, 2.0 * kPeriod);
}

TEST_F(TimeControls, FrameByFrameRunsOneFramePerKeyWithTheInputThatCameMeanwhile) {
  const Played stepped = Play(200, {{50, Action(PlayerAction::kFrameAdvance)},
                                    {51, KeyEvent(ShellEvent::kKeyDown, 49)},
                                    {52, Action(PlayerAction::kFrameAdvance)},
                                    {53, Action(PlayerAction::kFrameAdvance)},
                                    {54, KeyEvent(ShellEvent::kKeyUp, 49)},
                                    {55, Action(PlayerAction::kFrameAdvance)},
                                    {56, Action(PlayerAction::kFastForwardToggle)}});
  // Frame 50 (the 48th of the main loop) waits for the key, and gets the
  // key that came before it; the game never loses the focus.
  const Played plain = Plain(210, {{50, KeyEvent(ShellEvent::kKeyDown, 49)}, {52, KeyEvent(ShellEvent::kKeyUp, 49)}});
  ExpectTheSameFrames(stepped, plain);
  EXPECT_NE(stepped.run.Joined().find("DOWN 49 48"), std::string::npos);
  EXPECT_EQ(stepped.run.Joined().find("LOST"), std::string::npos);
  // Every shown frame ran one of the game's; the pause took the shell's time.
  EXPECT_EQ(GameFrames(stepped), 200u);
  EXPECT_GE(stepped.run.shellMs, (200 + 2) * kPeriod);
}

// Input that comes while the game goes back waits for the frame it plays on
// with, as it waits frame by frame.
TEST_F(TimeControls, InputWhileRewindingGoesToTheFirstFrameAfter) {
  rewind_ = true;
  const Played rewound = Play(160, {{100, Action(PlayerAction::kRewind)},
                                    {105, KeyEvent(ShellEvent::kKeyDown, 49)},
                                    {110, Action(PlayerAction::kRewind, false)}});
  const std::vector<uint32_t>& frames = rewound.run.gameFrames;
  ASSERT_EQ(frames[108], 89u);  // ten steps back from frame 99
  const uint32_t from = frames[109] - 1;
  ASSERT_LE(from, 89u);
  const std::string joined = rewound.run.Joined();
  // Main-loop frame n is the player's frame n + 1: the key comes after the
  // state's frame, before the next.
  const size_t down = joined.find("DOWN 49 ");
  ASSERT_NE(down, std::string::npos);
  EXPECT_EQ(joined.find("DOWN 49 " + std::to_string(from - 1) + "\n"), down) << joined.substr(down, 20);
  EXPECT_EQ(joined.find("DOWN", down + 1), std::string::npos);
}

// The browser calls a frame at each display refresh: fast-forward runs up to
// the cap in one, slow motion one every two or four periods' worth.
TEST_F(TimeControls, AtTheDisplaysRefreshTheSpeedsHoldToo) {
  const Played fast = Play(200, {{100, Action(PlayerAction::kFastForwardToggle)}}, true);
  EXPECT_EQ(GameFrames(fast), 99u + 101 * 8);
  const Played slow = Play(200, {{100, Action(PlayerAction::kSlowMotion)}}, true);
  EXPECT_EQ(GameFrames(slow), 200u);
  const Played plain = Play(200, {}, true);
  // 100 frames at half speed took two periods each, where a plain one
  // takes a refresh (16.67 ms: the period is shorter).
  EXPECT_NEAR(static_cast<double>(slow.run.shellMs - plain.run.shellMs), 100.0 * (2 * kPeriod - 50.0 / 3), 17.0);
}

// What a rewind has to bring back: pictures drawn into an image, the
// random generator, a coroutine, a gmatch iterator, the order of a table
// keyed by tables that grows, the collector's count, an effect and a music.
constexpr const char* kRewindGame = R"(
local frame = 0
local keyed = {}
for i = 1, 12 do keyed[{}] = i end
local walker = coroutine.wrap(function()
  local n = 0
  while true do n = n + 1 coroutine.yield(n) end
end)
local words = string.gmatch(string.rep('a bb ccc ', 400), '%a+')
math.randomseed(7)
createimage(1, 32, 32)
loadsound(1, 'tone')
loadmusic(1, 'tune')
function onmainloop()
  frame = frame + 1
  if frame == 5 then playmusic(1, true) end
  if frame % 30 == 0 then playsound(1) end
  rendertarget(1)
  fillcircle(16, 16, frame % 16, frame % 256, 90, 200)
  rendertarget()
  clear(frame % 100, 20, 60)
  drawimage(1, 50 + frame % 100, 80)
  if frame % 7 == 0 then keyed[{}] = frame end
  local order = {}
  for _, v in pairs(keyed) do order[#order + 1] = v end
  addconsole('F ' .. frame .. ' ' .. clock() .. ' ' .. math.random(1000) .. ' ' .. walker() .. ' ' ..
             (words() or '-') .. ' ' .. collectgarbage('count') .. ' ' .. table.concat(order, ','))
  print(4, 4, tostring(frame), 255, 255, 255)
end
)";

class Rewind : public TimeControls {
 protected:
  void SetUp() override {
    dir_.Write("zub.ini", "[sound]\nfrequency=22050\nbps=16\nstereo=0\n");
    dir_.WriteArchive({Member("main.zub", kRewindGame),
                       {"tone.wav", SineWave(22050, 16, 1, 700, 0.3)},
                       {"tune.mod", BusyModule(4, 3)}});
  }
  // The sound's bytes up to the end of frame `frame` (16 ms of 22050 Hz mono
  // 16-bit samples a frame, no fraction lost).
  static size_t SoundThrough(uint32_t frame) { return size_t{frame} * kPeriod * 22050 / 1000 * 2; }
};

TEST_F(Rewind, ArmedItChangesNothingOfTheRun) {
  const Played plain = Play(400, {});
  rewind_ = true;
  const Played armed = Play(400, {});
  EXPECT_EQ(armed.run.log, plain.run.log);
  EXPECT_TRUE(armed.pictures == plain.pictures);
  EXPECT_EQ(armed.sound, plain.sound);
  EXPECT_EQ(armed.run.notices, plain.run.notices);
}

TEST_F(Rewind, SteppingBackAndPlayingOnShowsTheFramesOfTheRunFromThere) {
  rewind_ = true;
  // Held from after frame 299 is shown to after frame 339: 40 steps back.
  const Played rewound = Play(600, {{300, Action(PlayerAction::kRewind)}, {340, Action(PlayerAction::kRewind, false)}});
  const std::vector<uint32_t>& frames = rewound.run.gameFrames;
  ASSERT_EQ(frames.size(), 600u);
  for (uint32_t i = 0; i < 299; ++i) ASSERT_EQ(frames[i], i + 1);
  for (uint32_t i = 299; i < 339; ++i) ASSERT_EQ(frames[i], 299 - (i - 298)) << "backwards, one frame a step";
  // On from the newest whole state at or before frame 259 (rewind keeps
  // one every few frames where they are big).
  const uint32_t from = frames[339] - 1;
  ASSERT_LE(from, 259u);
  ASSERT_GE(from, 259u - 16);
  for (uint32_t i = 339; i < 600; ++i) ASSERT_EQ(frames[i], from + 1 + (i - 339)) << i;
  rewind_ = false;
  const Played plain = Play(frames.back(), {});
  // Every frame shown, going back and going on, is the plain run's frame.
  for (const auto& [frame, pixels] : rewound.pictures) ASSERT_TRUE(pixels == plain.pictures.at(frame)) << frame;
  // The log: the plain run's to frame 299, then its lines from there on.
  const auto first = [](const std::vector<std::string>& log, const std::string& prefix) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) -
           log.begin();
  };
  // Main-loop frame n is the player's frame n + 1; its lines end with its "F".
  const size_t end299 = first(plain.run.log, "SYS F 298 ") + 1;
  const size_t resumed = first(plain.run.log, "SYS F " + std::to_string(from - 1) + " ") + 1;
  ASSERT_LT(resumed, end299);
  std::vector<std::string> expected(plain.run.log.begin(), plain.run.log.begin() + end299);
  expected.insert(expected.end(), plain.run.log.begin() + resumed, plain.run.log.end());
  EXPECT_EQ(rewound.run.log, expected);
  // Silent while it went back; then the sound from there on, the music's
  // exactly where it was.
  ASSERT_EQ(plain.sound.size(), SoundThrough(frames.back()));
  std::vector<uint8_t> sound(plain.sound.begin(), plain.sound.begin() + SoundThrough(299));
  sound.insert(sound.end(), plain.sound.begin() + SoundThrough(from), plain.sound.end());
  EXPECT_TRUE(rewound.sound == sound);
}

TEST_F(Rewind, GoesBackNoFurtherThanTheLastLoadedState) {
  rewind_ = true;
  // Quick save after frame 99, quick load after frame 199 (the game, and the
  // runner's count, go on from 100), then rewind held for longer than was
  // played since the load.
  const Played played = Play(320, {{100, Action(PlayerAction::kQuickSave)},
                                   {200, Action(PlayerAction::kQuickLoad)},
                                   {130, Action(PlayerAction::kRewind)},
                                   {190, Action(PlayerAction::kRewind, false)}});
  const std::vector<uint32_t>& frames = played.run.gameFrames;
  ASSERT_GT(frames.size(), 260u);
  ASSERT_EQ(frames[199], 100u) << "the loaded state's frame";
  // From the load on, one frame a step either way, never into the run the
  // load replaced.
  uint32_t lowest = frames[199];
  for (size_t i = 200; i < frames.size(); ++i) {
    ASSERT_LE(std::max(frames[i], frames[i - 1]) - std::min(frames[i], frames[i - 1]), 1u) << "shown frame " << i;
    lowest = std::min(lowest, frames[i]);
  }
  EXPECT_GE(lowest, 100u);
  EXPECT_LE(lowest, 101u) << "back to the loaded state";
}

}  // namespace
}  // namespace zub::testing
