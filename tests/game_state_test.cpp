// A running game in a save state: its interpreter with the player's tables,
// the display and the mixer, taken as they are and put back, so that the
// game goes on exactly as from where it was taken; and what does not fit
// the game it is loaded into is refused before anything changes.
#include <gtest/gtest.h>

#include <functional>

#include "backends/headless/offline_audio.h"
#include "support/audio_fixtures.h"
#include "support/game_runner.h"
#include "lib/registry.h"
#include "states/game_state.h"
#include "states/interpreter_state.h"
#include "storage/lzo_codec.h"

namespace zub::testing {
namespace {

// Draws into the screen and into created images, cuts a grid and a bitmap
// font from them, prints in several colours, and keeps a table keyed by
// tables; step() is one frame.
constexpr const char* kGame = R"(
createimage(0, 24, 8)
rendertarget(0)
clear(255, 0, 255)
for x = 0, 23 do point(x, 0, 0, 0, 0) end
for x = 0, 23, 4 do point(x, 0, 255, 0, 255) end
fillrect(1, 2, 3, 8, 255, 255, 255) fillrect(5, 2, 7, 8, 200, 0, 0)
rendertarget()
loadgfxfont(0, 0, 'AB', 1)
createimage(1, 16, 16)
rendertarget(1) clear(0, 80, 0) fillrect(8, 0, 16, 16, 0, 0, 160) rendertarget()
creategrid(0, 1, 20, 20, 8, 8)
fillgrid(0, 0)
createimage(2, 32, 32)
loadsound(0, 'beep')
loadmusic(0, 'tune')
playmusic(0, true)
openres('lines.txt', true)
openconfig('progress')
trail = openfile('trail', 'a')
keyed = {}
for i = 1, 10 do keyed[{}] = i end
frame = 0
function step()
  frame = frame + 1
  rendertarget(2)
  fillcircle(16, 16, frame % 16, frame * 9 % 256, 60, 200)
  rendertarget()
  clear(frame % 40, 0, 20)
  gridworldx(0, frame % 30)
  gridcell(0, frame % 20, frame * 7 % 20, frame % 2)
  drawgrid(0, 0, 0, 240, 160)
  drawimage(2, 120, 170)
  imagecolor(1, frame % 16, 3, 255, frame % 256, 0)
  drawgfxtext(0, 10, 200, 'ABBA', frame * 13 % 256, 0, 255)
  print(10, 300, 'FRAME ' .. frame, 255, frame * 3 % 256, 0)
  blending(frame % 2 == 0 and 128 or 255)
  fillrect(200, 10, 230, 40, 0, 255, 0)
  blending(255)
  if frame % 5 == 0 then keyed[{}] = frame end
  if frame % 7 == 0 then playsound(0) end
  if frame % 11 == 0 then musicvolume(0, frame % 64) end
  writeconfignumber('run', 'frame', frame)
  writefile(trail, 'f' .. frame)
  local line = getresline(frame % getresline())
  local order = {}
  for _, v in pairs(keyed) do order[#order + 1] = v end
  return table.concat(order, ',') .. ' ' .. tostring({}) .. ' ' .. collectgarbage('count') .. ' ' .. line ..
    ' ' .. posfile(trail) .. ' ' .. readconfignumber('run', 'frame') .. ' ' .. math.random(1000) ..
    ' ' .. tostring(soundvolume(0)) .. ' ' .. tostring(musicvolume(0))
end
)";

// A whole game in one object: archive, display, mixer and script host. Tests run Lua through Run,
// step and record frames through Frames, and hand the live parts to the capture and restore
// functions through Parts.
class World {
 public:
  explicit World(int32_t width = 240, int32_t height = 320, uint32_t effects = 8) {
    // The main script is empty because each test runs its own code; the other members are the
    // sounds, music and lines that kGame opens by name.
    dir.WriteArchive({Member("main.zub", ""), {"beep.wav", SineWave(22050, 16, 2, 800, 0.2)},
                      {"tune.mod", ToneModule()}, Member("lines.txt", "one\ntwo\nthree\n")});
    game = std::make_unique<GameContext>(dir.Path());
    display = Display::Create(width, height, 0);
    mixer.SetOutput(std::make_unique<OfflineAudioOutput>());
    EXPECT_EQ(mixer.Init(22050, 16, true, 2, effects), 0);
    // The host gets raw pointers to the display, mixer and context, so World has to keep all three
    // alive as long as the host.
    HostInputs inputs;
    inputs.display = display.get();
    inputs.sound = &mixer;
    inputs.bindings = Bindings();
    inputs.game = game.get();
    host = std::make_unique<ScriptHost>(inputs);
  }
  // Passes on the world's own objects, so a capture reads, and a restore changes, the game that
  // Frames goes on playing.
  GameParts Parts() { return {*host, *display, &mixer}; }
  // Runs a chunk inside a frame scope and returns its last value as text. A failure comes back as
  // "ERROR " and the message, and a chunk that returns nothing gives "", which the tests expect of
  // kGame.
  std::string Run(const std::string& chunk) {
    ScriptHost::FrameScope frame(*host, display.get());
    lua_State* L = host->Lua();
    if (luaL_dostring(L, chunk.c_str()) != 0) return std::string("ERROR ") + lua_tostring(L, -1);
    // Copied before the stack is cleared, since Lua's pointer is good only while the value is
    // still held.
    std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return result;
  }
  // Each frame's result and a checksum of its picture.
  std::vector<std::string> Frames(int count) {
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) {
      display->BeginFrame();
      const std::string result = Run("return step()");
      // 367 sample frames of 4 bytes each, two channels of 16 bits: about a sixtieth of a second
      // at 22050 Hz. Rendering once per step ties the mixer's progress to the frame count, so two
      // runs can be compared.
      std::vector<uint8_t> sound(367 * 4);
      mixer.Render(sound.data(), 367);
      const uint32_t soundCrc = Crc32(sound);
      const Surface& picture = display->BackBuffer();
      const auto* bytes = reinterpret_cast<const uint8_t*>(picture.Pixels());
      // The stride is in pixels of 2 bytes, so the checksum covers whole rows, with whatever lies
      // past the visible width.
      const uint32_t crc = Crc32({bytes, static_cast<size_t>(picture.Stride()) * picture.Height() * 2});
      // The script's result, the picture's checksum and the sound's stand side by side, so a
      // mismatch shows which part went astray.
      frames.push_back(result + " " + std::to_string(crc) + " " + std::to_string(soundCrc));
    }
    return frames;
  }

  // The order of these members matters: they are destroyed from the last up, so the host goes
  // first, while the display, mixer and context it points to still exist, and the directory goes
  // last.
  TempDir dir;
  std::unique_ptr<GameContext> game;
  std::unique_ptr<Display> display;
  SoundSystem mixer;
  std::unique_ptr<ScriptHost> host;
};

// An empty problem means the capture worked. The sections are moved into a state file in memory;
// nothing goes to disk.
StateFile Take(World& world, const NativeCatalogue& catalogue) {
  GameCapture capture = CaptureGame(world.Parts(), catalogue);
  EXPECT_EQ(capture.problem, "");
  StateFile state;
  state.sections = std::move(capture.sections);
  return state;
}

TEST(GameState, PutBackTheGameGoesOnAsFromWhereItWasTaken) {
  World world;
  ASSERT_EQ(world.Run(kGame), "");
  // Thirty frames take the game well away from its start: by then keyed has 16 entries, the 10
  // first ones and one for every fifth frame, and the effect and the music volume have been used.
  world.Frames(30);
  const NativeCatalogue catalogue = CatalogueHost(*world.host);
  const StateFile state = Take(world, catalogue);
  // step() reports the pairs order of a table keyed by tables, the address of a new table and the
  // memory count. These repeat only if the heap comes back with its objects at the same addresses
  // and the same space free.
  const std::vector<std::string> expected = world.Frames(40);
  // Checked first, since a script that failed the same way each time would give equal frames and
  // pass the comparison.
  for (const std::string& frame : expected) ASSERT_EQ(frame.find("ERROR"), std::string::npos) << frame;
  // The game went on and changed: put back, it goes on as it did, twice.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    // Read anew for each round because putting back uses up what was loaded; the state itself is
    // unchanged and serves both rounds.
    auto loaded = ReadGame(state, world.Parts(), catalogue, &error);
    ASSERT_TRUE(loaded) << error;
    PutBackGame(world.Parts(), std::move(loaded), catalogue);
    EXPECT_EQ(world.Frames(40), expected) << "round " << round;
  }
}

TEST(GameState, WhatDoesNotFitTheGameIsRefusedAndTheGameGoesOn) {
  World world;
  ASSERT_EQ(world.Run(kGame), "");
  world.Frames(10);
  const NativeCatalogue catalogue = CatalogueHost(*world.host);
  const StateFile good = Take(world, catalogue);
  std::string error;
  // The undamaged state must be accepted first, so that the refusals below are due to the damage.
  // The result is dropped without being put back.
  ASSERT_TRUE(ReadGame(good, world.Parts(), catalogue, &error)) << error;

  // Each section cut short, and one missing.
  for (size_t i = 0; i < good.sections.size(); ++i) {
    StateFile cut = good;
    // One section loses its second half while the others stay whole, so every section's own
    // reading has to notice it.
    cut.sections[i].bytes.resize(cut.sections[i].bytes.size() / 2);
    EXPECT_FALSE(ReadGame(cut, world.Parts(), catalogue, &error)) << i;
    EXPECT_FALSE(error.empty());
    StateFile missing = good;
    missing.sections.erase(missing.sections.begin() + static_cast<long>(i));
    EXPECT_FALSE(ReadGame(missing, world.Parts(), catalogue, &error)) << i;
    EXPECT_EQ(error, "a part of it is missing");
  }
  // Nothing of the game changed, and the settings file the read states held
  // was not written.
  EXPECT_FALSE(world.dir.Exists("progress.zubff"));
  // An empty answer means the heap is consistent after all the refused reads; the frame that
  // follows shows that the script still runs on it.
  EXPECT_EQ(world.host->Memory().Heap().Check(), "");
  const std::string next = world.Frames(1).front();
  EXPECT_EQ(next.find("ERROR"), std::string::npos) << next;
}

TEST(GameState, AGameWithOtherSettingsRefusesIt) {
  std::string error;
  StateFile state;
  NativeCatalogue saved;
  {
    World world;
    ASSERT_EQ(world.Run(kGame), "");
    // Catalogue and state are declared outside the block, so they outlast the world they came from
    // and are tried on another.
    saved = CatalogueHost(*world.host);
    state = Take(world, saved);
  }
  // 120 by 160 against the 240 by 320 of the saved game, with the sound settings the same.
  World smaller(120, 160);
  ASSERT_EQ(smaller.Run(kGame), "");
  EXPECT_FALSE(ReadGame(state, smaller.Parts(), CatalogueHost(*smaller.host), &error));
  EXPECT_EQ(error, "its picture does not fit this display");
  // The first world ended with its block and this host ends here, so no two script hosts are alive
  // at once in this test. Keep that when adding another world.
  smaller.host.reset();
  // The display matches this time, so the 16 effects in place of 8 are what the refusal must name.
  World fewerChannels(240, 320, 16);
  ASSERT_EQ(fewerChannels.Run(kGame), "");
  EXPECT_FALSE(ReadGame(state, fewerChannels.Parts(), CatalogueHost(*fewerChannels.host), &error));
  EXPECT_EQ(error, "it was made with other sound settings");
}

TEST(GameState, AGameHoldingNativeMemoryHasNoState) {
  World world;
  // Held in a global so that the socket is still reachable, and not collected, when the capture
  // runs.
  ASSERT_EQ(world.Run("tcp = socket.tcp()"), "");
  const GameCapture capture = CaptureGame(world.Parts(), CatalogueHost(*world.host));
  // The native flag marks this case as distinct from other problems; the problem text is printed
  // only if the flag is missing.
  EXPECT_TRUE(capture.native) << capture.problem;
  // A refused capture hands over no sections, not even those that could have been taken.
  EXPECT_TRUE(capture.sections.empty());
}

}  // namespace
}  // namespace zub::testing
