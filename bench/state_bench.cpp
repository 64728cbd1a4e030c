// Save states and rewind on the demo (playing its committed session) and
// on the test game with every kind of table: the size of a state, the time
// to save and to load one, and rewind's figures: the main thread's time for
// each frame's state while it is armed, the memory its 30 seconds take, and
// the time of a step back. The run is in real time (about 36 s a game).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "backends/headless/headless_shell.h"
#include "backends/headless/offline_audio.h"
#include "platform/files.h"
#include "session/session_file.h"
#include "shell/player_key_table.h"
#include "support/every_table_game.h"
#include "support/game_runner.h"

namespace {

using namespace zub;
using Steady = std::chrono::steady_clock;

double MsSince(Steady::time_point from) {
  return std::chrono::duration<double, std::milli>(Steady::now() - from).count();
}

// Takes its own copy to sort. For an even count it picks the upper of the two middle values: of
// four loads, index 2, the third smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The press and the release are the same event, told apart by x.
ShellEvent RewindKey(bool pressed) {
  ShellEvent event{ShellEvent::kPlayerAction};
  event.code = static_cast<int32_t>(PlayerAction::kRewind);
  event.x = pressed ? 1 : 0;
  return event;
}

// One game to measure. When values is empty, Measure runs the game without a session.
struct Game {
  std::string name, dir;
  std::vector<TimedEvent> events;
  std::vector<RecordedValue> values;  // a session's, replayed
};

constexpr uint32_t kSaveAt = 700;
constexpr uint32_t kRewindAt = 2000;  // after more than 30 s of frames
constexpr uint32_t kSteps = 120;
constexpr int kRepeats = 5;

// Plays the game twice. The first run saves the state file and then rewinds; the second starts
// afresh and loads that file, so their order matters.
void Measure(const Game& game, const std::string& work) {
  std::vector<TimedEvent> events = game.events;
  events.push_back({kRewindAt, RewindKey(true)});
  events.push_back({kRewindAt + kSteps, RewindKey(false)});
  // Being stable, the sort keeps events of one frame in the order they were added, so the rewind
  // key comes after the game's own events of frame 2000.
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
  Session session;
  session.Replay(game.values);

  HeadlessShell::Options shellOptions;
  // 2000 + 120 + 60 = 2180 frames: the 60 after the key's release leave time for play to resume,
  // which the letting go figure needs.
  shellOptions.frames = kRewindAt + kSteps + 60;
  shellOptions.events = std::move(events);
  shellOptions.keepLastFrame = false;
  // At the game's rate, as in the window: the ring's thread keeps up with
  // frames that come no faster.
  shellOptions.realTime = true;
  // The callbacks are made before the App exists, so they reach it through this pointer, which
  // must be set before Main. They also hold references to the locals here, which therefore have to
  // outlive the shell.
  App* running = nullptr;
  const std::string path = work + "/" + game.name + ".state";
  std::vector<double> saves;
  size_t ringFrames = 0, ringBytes = 0;
  uint32_t spacing = 0;
  shellOptions.onPresent = [&](const Surface&, uint32_t shown) {
    // All repeats save at the same frame to the same path, so they time the same work and the last
    // file written is the one loaded later.
    if (shown == kSaveAt)
      for (int i = 0; i < kRepeats; ++i) {
        const auto start = Steady::now();
        if (!running->SaveState(path)) std::fprintf(stderr, "%s: not saved\n", game.name.c_str());
        saves.push_back(MsSince(start));
      }
    // Reads the ring one frame before the rewind key goes down, while stepping back has not yet
    // touched it.
    if (shown == kRewindAt - 1) {
      ringFrames = running->RewindFrames();
      ringBytes = running->RewindBytes();
      spacing = running->RewindSpacing();
    }
  };
  double snapshotMean = 0, snapshotMost = 0, stepMean = 0, stepMost = 0, letGo = 0;
  uint16_t period = 0;
  {
    HeadlessShell shell(std::move(shellOptions));
    AppOptions options;
    options.game = std::make_unique<GameContext>(game.dir);
    if (!game.values.empty()) options.session = &session;
    options.offlineSound = [](const uint8_t*, size_t) {};
    options.rewind = options.rewindAsked = true;
    App app(shell, std::make_unique<OfflineAudioOutput>(), std::move(options));
    running = &app;
    app.Main();
    // The figures are copied out here because the App is gone at the end of this block, before the
    // printing.
    snapshotMean = app.SnapshotMsAverage();
    snapshotMost = app.SnapshotMsMost();
    stepMean = app.StepMsAverage();
    stepMost = app.StepMsMost();
    letGo = app.LetGoMs();
    period = app.FramePeriodMs();
  }

  // Loading, in a run of its own: the first load makes the catalogue of
  // the interpreter's functions, which later ones use again.
  std::vector<double> loads;
  HeadlessShell::Options loadOptions;
  loadOptions.frames = 4;
  loadOptions.onPresent = [&](const Surface&, uint32_t shown) {
    // Loads once the game has shown a few frames, all repeats within the one callback; the run
    // ends a frame later.
    if (shown != 3) return;
    for (int i = 0; i < kRepeats; ++i) {
      const auto start = Steady::now();
      if (!running->LoadState(path)) std::fprintf(stderr, "%s: not loaded\n", game.name.c_str());
      loads.push_back(MsSince(start));
    }
  };
  {
    HeadlessShell shell(std::move(loadOptions));
    AppOptions options;
    options.game = std::make_unique<GameContext>(game.dir);
    options.offlineSound = [](const uint8_t*, size_t) {};
    App app(shell, std::make_unique<OfflineAudioOutput>(), std::move(options));
    // The App of the first run no longer exists, so the pointer must move to this one before Main.
    running = &app;
    app.Main();
  }

  // The first load is reported by itself and taken out of the list, so five loads leave four for
  // the median, the kRepeats - 1 that is printed.
  const double first = loads.empty() ? 0 : loads.front();
  if (!loads.empty()) loads.erase(loads.begin());
  std::printf("%s\n", game.name.c_str());
  std::printf("  state file          %8.1f KB (frame %u)\n", static_cast<double>(std::filesystem::file_size(path)) / 1024,
              kSaveAt);
  std::printf("  save                %8.2f ms median of %d (encode, pack, durable write)\n", Median(saves), kRepeats);
  std::printf("  load                %8.2f ms median of %d (first %.2f ms, with the catalogue)\n", Median(loads),
              kRepeats - 1, first);
  std::printf("  rewind, main thread %8.3f ms a frame on average, %.3f ms at most\n", snapshotMean, snapshotMost);
  // The seconds come from frames times the period: 900 frames at 33 ms would print as 29.7 s. A
  // megabyte here is 1 << 20 bytes.
  std::printf("  rewind, memory      %8.1f MB for %zu frames (%.1f s at %u ms a frame), whole states %u frames apart\n",
              static_cast<double>(ringBytes) / (1 << 20), ringFrames, ringFrames * period / 1000.0, period, spacing);
  std::printf("  step back           %8.2f ms on average, %.2f ms at most, %u steps (a frame: %u ms)\n", stepMean,
              stepMost, kSteps, period);
  std::printf("  letting go          %8.2f ms (the whole state put back, its music brought to its place)\n", letGo);
}

}  // namespace

int main() {
  using namespace zub;
  // Holds the game folders and the state files, so it is declared first and outlives every run.
  zub::testing::TempDir work;
  std::vector<Game> games;

  const auto text = ReadWholeFile(std::string(ZUB_SOURCE_DIR) + "/tests/data/demo_session/session.txt");
  std::string error;
  // An unreadable file and a session that does not parse both end as nullopt; only the parser can
  // fill in error, so for an unreadable file the message ends after the colon.
  auto script = text ? ParseSession(std::string(text->begin(), text->end()), &error) : std::nullopt;
  if (!script) return std::fprintf(stderr, "the demo's session: %s\n", error.c_str()), 1;
  // The session's files are written into a copy of the demo, which leaves the build's own folder
  // as it was. The copy has to come first, so that those files replace the demo's of the same
  // name.
  std::filesystem::copy(std::string(ZUB_BINARY_DIR) + "/games/demo", work.File("demo"),
                        std::filesystem::copy_options::recursive);
  for (const SnapshotFile& file : script->files) work.Write("demo/" + file.name, file.bytes);
  games.push_back({"demo (its session)", work.File("demo"), script->events, script->values});

  const std::string every = zub::testing::EveryTableGame(work);
  // The events file lies in the work folder, so it can be read only after EveryTableGame has run.
  auto events = ParseEvents(work.Read("every-events.txt"), &error);
  if (!events) return std::fprintf(stderr, "the every-table game's events: %s\n", error.c_str()), 1;
  // This game has events but no recorded values, so it runs without a session.
  games.push_back({"every-table game", every, *events, {}});

  for (const Game& game : games) Measure(game, work.Path());
  return 0;
}
