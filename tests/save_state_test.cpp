// Save states in the headless runner: a run that saves at frame N and goes
// on to frame M shows the same frames and logs the same lines from N + 1 on
// as a new process that starts from the game's files as they were at N and
// loads the state; a state of another game or build, or a damaged one, is
// refused with a notice, and the game plays from its start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "graphics/image_member.h"
#include "platform/files.h"
#include "states/interpreter_state.h"
#include "states/state_file.h"
#include "storage/pack_writer.h"
#include "support/audio_fixtures.h"
#include "support/game_runner.h"
#include "support/process.h"

namespace zub::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct HeadlessRun {
  ProcessResult process;
  std::vector<std::string> log;
};

// zub-headless on `game` with `options`, its log and its frames in `out`.
HeadlessRun Headless(const std::string& game, const std::string& options, const std::string& out) {
  fs::create_directories(out + "/frames");
  HeadlessRun run;
  run.process = RunCommand(std::string(ZUB_HEADLESS_PATH) + " " + options + " --dump-frames " + ShellQuote(out) +
                           "/frames --log " + ShellQuote(out) + "/log.txt " + ShellQuote(game));
  const auto log = ReadWholeFile(out + "/log.txt");
  if (log) run.log = Lines(std::string(log->begin(), log->end()));
  return run;
}

std::string Frame(const std::string& out, uint32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frames/frame-%05u.png", frame);
  const auto bytes = ReadWholeFile(out + name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The lines a run that loaded a state logs before the state's next frame:
// the start of every run, up to its main script compiled.
size_t StartLines(const std::vector<std::string>& log) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i] == "HOST 2 INF||MAIN SCRIPT LOADED!") return i + 1;
  return log.size();
}

// Saves at `at` in a run to `to` and in a run that ends at `at`; a third run
// in a copy of the game as the second left it loads the second's state. Its
// frames and log from `at` + 1 on are the first run's.
void ExpectTheSameFromTheState(const TempDir& work, const std::string& game, const std::string& events,
                               uint32_t at, uint32_t to) {
  const std::string full = work.File("full"), upTo = work.File("upto"), loaded = work.File("loaded");
  fs::copy(game, work.File("game-full"), fs::copy_options::recursive);
  fs::copy(game, work.File("game-upto"), fs::copy_options::recursive);
  const std::string eventsOption = events.empty() ? "" : " --events " + ShellQuote(events);
  const HeadlessRun reference = Headless(work.File("game-full"),
                                 "--frames " + std::to_string(to) + " --save-state-at " + std::to_string(at) + " " +
                                     ShellQuote(work.File("full.state")) + eventsOption + " --audio-out " +
                                     ShellQuote(work.File("full.wav")),
                                 full);
  ASSERT_EQ(reference.process.code, 0) << reference.process.Output();
  const HeadlessRun first = Headless(work.File("game-upto"),
                             "--frames " + std::to_string(at) + " --save-state-at " + std::to_string(at) + " " +
                                 ShellQuote(work.File("upto.state")) + eventsOption,
                             upTo);
  ASSERT_EQ(first.process.code, 0) << first.process.Output();
  // Both runs made the same state: the same player's part, and the same
  // heap but for bytes that no one reads (padding and unused fields, which
  // keep what was there before, addresses of the process among it).
  std::string error;
  const auto a = DecodeStateFile(*ReadWholeFile(work.File("full.state")), &error);
  const auto b = DecodeStateFile(*ReadWholeFile(work.File("upto.state")), &error);
  ASSERT_TRUE(a && b) << error;
  ASSERT_EQ(a->sections.size(), b->sections.size());
  for (size_t i = 1; i < a->sections.size(); ++i) EXPECT_TRUE(a->sections[i].bytes == b->sections[i].bytes) << i;
  const auto heapA = DecodeInterpreter(a->sections[0].bytes, &error);
  const auto heapB = DecodeInterpreter(b->sections[0].bytes, &error);
  ASSERT_TRUE(heapA && heapB) << error;
  EXPECT_EQ(heapA->heap.size(), heapB->heap.size());
  EXPECT_EQ(heapA->budgetUsed, heapB->budgetUsed);
  EXPECT_TRUE(std::equal(heapA->references.begin(), heapA->references.end(), heapB->references.begin(),
                         heapB->references.end(), [](const NativeReference& x, const NativeReference& y) {
                           return x.offset == y.offset && x.kind == y.kind && x.id == y.id;
                         }));
  EXPECT_EQ(a->frame, at);

  fs::copy(work.File("game-upto"), work.File("game-loaded"), fs::copy_options::recursive);
  const HeadlessRun second = Headless(work.File("game-loaded"),
                              "--frames " + std::to_string(to) + " --load-state " +
                                  ShellQuote(work.File("upto.state")) + eventsOption + " --audio-out " +
                                  ShellQuote(work.File("loaded.wav")),
                              loaded);
  ASSERT_EQ(second.process.code, 0) << second.process.Output();
  EXPECT_NE(second.process.err.find("a loaded state does not undo what the game has written to its files since"),
            std::string::npos);
  EXPECT_EQ(Frame(loaded, at), "") << "the loaded run starts after the state's frame";
  for (uint32_t frame = at + 1; frame <= to; ++frame) {
    const std::string expected = Frame(full, frame);
    ASSERT_FALSE(expected.empty()) << frame;
    ASSERT_TRUE(Frame(loaded, frame) == expected) << "frame " << frame << " differs";
  }
  const size_t start = StartLines(second.log);
  ASSERT_LT(start, second.log.size());
  const size_t after = second.log.size() - start;
  ASSERT_GT(reference.log.size(), after);
  const std::vector<std::string> tail(reference.log.end() - static_cast<long>(after), reference.log.end());
  EXPECT_EQ(std::vector<std::string>(second.log.begin() + static_cast<long>(start), second.log.end()), tail);
  // The sound goes on to the sample, music included: the loaded run's is
  // the end of the reference run's.
  const std::string fullSound = work.Read("full.wav").substr(44), loadedSound = work.Read("loaded.wav").substr(44);
  ASSERT_GT(loadedSound.size(), 0u);
  ASSERT_GT(fullSound.size(), loadedSound.size());
  EXPECT_TRUE(fullSound.compare(fullSound.size() - loadedSound.size(), loadedSound.size(), loadedSound) == 0)
      << "the sound after the state differs";
  // And the files it wrote are the reference run's.
  for (const auto& entry : fs::directory_iterator(work.File("game-full"))) {
    if (entry.path().extension() != ".zubff") continue;
    EXPECT_EQ(work.Read("game-loaded/" + entry.path().filename().string()),
              work.Read("game-full/" + entry.path().filename().string()))
        << entry.path();
  }
}

// The demo's committed session without the files it starts with, which go
// into the game's copy: the runs play in that copy, not in scratch copies.
std::string DemoGame(const TempDir& work) {
  const auto text = ReadWholeFile(std::string(ZUB_SOURCE_DIR) + "/tests/data/demo_session/session.txt");
  EXPECT_TRUE(text);
  std::string events;
  fs::copy(std::string(ZUB_BINARY_DIR) + "/games/demo", work.File("demo"), fs::copy_options::recursive);
  std::string error;
  const auto script = ParseSession(std::string(text->begin(), text->end()), &error);
  EXPECT_TRUE(script) << error;
  for (const SnapshotFile& file : script->files) work.Write("demo/" + file.name, file.bytes);
  for (const std::string& line : Lines(std::string(text->begin(), text->end())))
    if (line.rfind("0 file", 0) != 0) events += line + "\n";
  work.Write("demo-events.txt", events);
  return work.File("demo");
}

TEST(SaveStates, TheDemoSessionSavedAtFrame700GoesOnAlikeInANewProcess) {
  TempDir work;
  const std::string game = DemoGame(work);
  ExpectTheSameFromTheState(work, game, work.File("demo-events.txt"), 700, 1500);
}

// A game that keeps every kind of table in motion: loaded and created
// images drawn into, a bitmap font whose image changes, a grid, sounds and a
// music by slot on the mixer's channels, a settings file held open, a data
// file appended to, the resource text, a table keyed by tables, a
// coroutine, a gmatch iterator and math.random.
constexpr const char* kEveryTable = R"(
local frame = 0
local function say(...)
  local parts = {...}
  for i = 1, select('#', ...) do parts[i] = tostring(parts[i]) end
  addconsole(table.concat(parts, ' '))
end
loadimage(0, 'tiles')
createimage(1, 24, 8)
rendertarget(1)
clear(255, 0, 255)
for x = 0, 23 do point(x, 0, 0, 0, 0) end
for x = 0, 23, 8 do point(x, 0, 255, 0, 255) end
fillrect(2, 2, 6, 8, 255, 255, 255) fillrect(10, 2, 14, 8, 200, 0, 0) fillrect(18, 2, 22, 8, 0, 0, 200)
rendertarget()
createimage(2, 32, 32)
colormask(2, 255, 0, 255)
loadgfxfont(0, 1, 'ABC', 1)
creategrid(0, 0, 40, 30, 8, 8)
fillgrid(0, 1)
loadsound(3, 'beep')
loadsound(4, 'blip')
loadmusic(1, 'tune')
openconfig('progress')
local trail = openfile('trail', 'a')
openres('lines.txt', true)
local keyed = {}
for i = 1, 12 do keyed[{}] = i end
local walker = coroutine.wrap(function()
  local n = 0
  while true do n = n + 1 coroutine.yield(n * n) end
end)
local words = string.gmatch('one two three four five six seven eight nine ten', '%a+')
math.randomseed(42)

function onmainloop()
  frame = frame + 1
  rendertarget(2)
  fillcircle(16, 16, frame % 16, (frame * 7) % 256, 40, 200)
  rendertarget()
  clear(frame % 64, 0, 0)
  drawgrid(0, 0, 0, 240, 200)
  gridworldx(0, frame % 80)
  gridcell(0, frame % 40, (frame * 3) % 30, frame % 4)
  drawimage(2, 100, 100)
  imagecolor(0, frame % 8, 0, frame % 256, 0, 0)
  drawgfxtext(0, 10, 210, 'ABCAB', (frame * 5) % 256, 100, 100)
  print(10, 230, 'F' .. frame .. ' ' .. getnumiterations() .. ' ' .. math.random(100), 255, (frame * 11) % 256, 0)
  if frame % 30 == 0 then say('PLAY', playsound(3)) end
  if frame % 45 == 0 then playsound(4, false) soundvolume(4, frame % 64) end
  if frame == 20 then playmusic(1, true) end
  if frame % 100 == 50 then musicvolume(1, 32 + frame % 32) end
  if frame == 600 then stopmusic(1) end
  if frame == 650 then playmusic(1, true) end
  writeconfignumber('run', 'frame', frame)
  if frame % 10 == 0 then writefile(trail, 'f' .. frame .. ';') end
  if frame % 25 == 0 then say('POS', posfile(trail), getresline(frame / 25 % getresline())) end
  if frame % 50 == 0 then
    local order = {}
    for _, v in pairs(keyed) do order[#order + 1] = v end
    say('ORDER', table.concat(order, ','), walker(), words() or '-', collectgarbage('count'), math.random())
    keyed[{}] = frame
  end
  if frame % 200 == 0 then rendertarget(1) point(3, 4, 0, 255, 0) rendertarget() end
  if frame == 700 then closeconfig() openconfig('progress') say('READ', readconfignumber('run', 'frame')) end
  say('F', frame, clock(), numkeypress(keyfire1()), mousex(), mousey(), tostring({}), soundvolume(4), musicvolume(1))
end

function onbuttondown(key) say('DOWN', key, frame) end
function onstylusdown(x, y) say('PEN', x, y, frame) end
)";

std::string EveryTableGame(const TempDir& work) {
  fs::create_directories(work.File("every"));
  auto tiles = Surface::Create(32, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 32; ++x) tiles->Row(y)[x] = static_cast<Color565>(x * 2048 + y * 64 + (x / 8) * 5);
  const std::vector<uint8_t> image = EncodeImageMember(*tiles);
  std::vector<PackMember> members = {Member("main.zub", kEveryTable),
                                     {"tiles.img", image},
                                     {"beep.wav", SineWave(22050, 16, 1, 900, 0.25)},
                                     {"blip.wav", SineWave(11025, 8, 1, 400, 0.6)},
                                     {"tune.mod", BusyModule(4, 7)},
                                     Member("lines.txt", "alpha\nbeta\ngamma\ndelta\n")};
  std::string error;
  const auto bytes = BuildArchive(members, &error);
  EXPECT_TRUE(bytes) << error;
  work.Write("every/zub.dat", *bytes);
  work.Write("every-events.txt",
             "30 key_down 32\n34 key_up 32\n200 pen_down 50 60\n203 pen_move 55 66\n206 pen_up 55 66\n"
             "399 key_down 32\n400 key_up 32\n401 key_down 13\n402 pen_down 10 20\n410 key_up 13\n"
             "412 pen_up 10 20\n650 focus_lost\n652 focus_gained\n700 key_down 32\n760 key_up 32\n");
  return work.File("every");
}

TEST(SaveStates, AGameWithEveryKindOfTableGoesOnAlikeInANewProcess) {
  TempDir work;
  const std::string game = EveryTableGame(work);
  ExpectTheSameFromTheState(work, game, work.File("every-events.txt"), 401, 900);
}

TEST(SaveStates, AStateThatDoesNotFitIsRefusedAndTheGamePlaysFromItsStart) {
  TempDir work;
  const std::string demo = DemoGame(work);
  const std::string every = EveryTableGame(work);
  const HeadlessRun saving = Headless(every, "--frames 50 --save-state-at 50 " + ShellQuote(work.File("every.state")),
                              work.File("saving"));
  ASSERT_EQ(saving.process.code, 0) << saving.process.Output();
  const auto state = ReadWholeFile(work.File("every.state"));
  ASSERT_TRUE(state);
  std::string error;
  auto decoded = DecodeStateFile(*state, &error);
  ASSERT_TRUE(decoded) << error;
  decoded->build = "another build";
  work.Write("other-build.state", EncodeStateFile(*decoded));
  work.Write("cut.state", std::vector<uint8_t>(state->begin(), state->begin() + static_cast<long>(state->size() / 2)));
  std::vector<uint8_t> noise(4000);
  std::mt19937 random(5);
  for (auto& byte : noise) byte = static_cast<uint8_t>(random());
  work.Write("noise.state", noise);

  const HeadlessRun plain = Headless(demo, "--frames 120", work.File("plain"));
  ASSERT_EQ(plain.process.code, 0) << plain.process.Output();
  struct Case {
    const char* file;
    const char* notice;
  };
  const Case cases[] = {
      {"every.state", "it was made by another game"},
      {"other-build.state", "it was made by another build of the player"},
      {"cut.state", "it is cut short"},
      {"noise.state", "it is not a save state"},
      {"missing.state", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const HeadlessRun run = Headless(demo, "--frames 120 --load-state " + ShellQuote(work.File(c.file)),
                             work.File(std::string("run-") + c.file));
    EXPECT_EQ(run.process.code, 0) << c.file;
    EXPECT_NE(run.process.err.find("the state " + work.File(c.file) + " was not loaded: " + c.notice),
              std::string::npos)
        << c.file << ": " << run.process.err;
    EXPECT_EQ(run.log, plain.log) << c.file;
    EXPECT_TRUE(Frame(work.File(std::string("run-") + c.file), 120) == Frame(work.File("plain"), 120)) << c.file;
  }
}

}  // namespace
}  // namespace zub::testing
