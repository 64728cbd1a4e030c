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

#include "platform/files.h"
#include "states/interpreter_state.h"
#include "states/state_file.h"
#include "storage/pack_writer.h"
#include "support/audio_fixtures.h"
#include "support/every_table_game.h"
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

// Rewind keeps a state at every frame; taking them changes nothing: the
// demo's session and the every-table game run with it as without, frame
// for frame, line for line, sample for sample.
TEST(SaveStates, RewindArmedLeavesTheRunAsItIs) {
  TempDir work;
  const std::string demo = DemoGame(work), every = EveryTableGame(work);
  struct Case {
    std::string game, events;
    uint32_t frames;
  };
  for (const Case& c : {Case{demo, work.File("demo-events.txt"), 1500}, Case{every, work.File("every-events.txt"), 900}}) {
    std::vector<HeadlessRun> runs;
    for (const char* rewind : {"", " --rewind"}) {
      const std::string name = std::string(c.game == demo ? "demo" : "every") + (*rewind ? "-armed" : "-plain");
      fs::copy(c.game, work.File("game-" + name), fs::copy_options::recursive);
      runs.push_back(Headless(work.File("game-" + name),
                              "--frames " + std::to_string(c.frames) + " --events " + ShellQuote(c.events) +
                                  " --audio-out " + ShellQuote(work.File(name + ".wav")) + rewind,
                              work.File(name)));
      ASSERT_EQ(runs.back().process.code, 0) << runs.back().process.Output();
    }
    const std::string plain = work.File(c.game == demo ? "demo-plain" : "every-plain");
    const std::string armed = work.File(c.game == demo ? "demo-armed" : "every-armed");
    EXPECT_EQ(runs[1].log, runs[0].log);
    EXPECT_GT(runs[0].log.size(), 100u);
    for (uint32_t frame = 1; frame <= c.frames; ++frame) {
      const std::string expected = Frame(plain, frame);
      ASSERT_FALSE(expected.empty()) << frame;
      ASSERT_TRUE(Frame(armed, frame) == expected) << "frame " << frame << " differs";
    }
    EXPECT_TRUE(work.Read(fs::path(plain).filename().string() + ".wav") ==
                work.Read(fs::path(armed).filename().string() + ".wav"));
  }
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
