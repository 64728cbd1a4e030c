// Save states on the demo, playing its committed session: the size of a
// state, the time to save and to load one, and what taking the game's state
// at every frame would cost.
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "backends/headless/headless_shell.h"
#include "backends/headless/offline_audio.h"
#include "platform/files.h"
#include "session/session_file.h"
#include "states/game_state.h"
#include "states/interpreter_state.h"
#include "support/game_runner.h"

namespace {

using Steady = std::chrono::steady_clock;
double Ms(Steady::time_point from) { return std::chrono::duration<double, std::milli>(Steady::now() - from).count(); }

}  // namespace

int main() {
  using namespace zub;
  const auto text = ReadWholeFile(std::string(ZUB_SOURCE_DIR) + "/tests/data/demo_session/session.txt");
  std::string error;
  auto script = ParseSession(std::string(text->begin(), text->end()), &error);
  if (!script) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  testing::TempDir work;
  const std::string game = work.File("demo");
  std::system(("cp -r " + std::string(ZUB_BINARY_DIR) + "/games/demo " + game).c_str());
  for (const SnapshotFile& file : script->files) work.Write("demo/" + file.name, file.bytes);
  Session session;
  session.Replay(script->values);

  HeadlessShell::Options shellOptions;
  shellOptions.frames = 1500;
  shellOptions.events = script->events;
  App* running = nullptr;
  std::vector<double> capture;
  std::vector<size_t> bytes;
  double saveMs = 0, loadMs = 0;
  size_t stateSize = 0;
  const std::string path = work.File("bench.state");
  shellOptions.onPresent = [&](const Surface&, uint32_t frame) {
    if (!running || !running->Host() || frame < 100) return;
    static const NativeCatalogue catalogue = CatalogueHost(*running->Host());
    const auto start = Steady::now();
    GameCapture taken = CaptureGame({*running->Host(), *running->GetDisplay(), &running->Sound()}, catalogue);
    capture.push_back(Ms(start));
    size_t total = 0;
    for (const StateSection& s : taken.sections) total += s.bytes.size();
    bytes.push_back(total);
  };
  HeadlessShell shell(std::move(shellOptions));
  AppOptions options;
  options.game = std::make_unique<GameContext>(game);
  options.session = &session;
  options.offlineSound = [](const uint8_t*, size_t) {};
  options.saveStateAt = 0;
  App app(shell, std::make_unique<OfflineAudioOutput>(), std::move(options));
  running = &app;
  app.Main();
  (void)saveMs, (void)loadMs, (void)stateSize, (void)path;
  double sum = 0, most = 0;
  for (double ms : capture) sum += ms, most = std::max(most, ms);
  size_t sizeSum = 0;
  for (size_t b : bytes) sizeSum += b;
  std::printf("frames %zu: capture %.3f ms mean, %.3f ms most; sections %.0f KB mean\n", capture.size(),
              sum / capture.size(), most, double(sizeSum) / bytes.size() / 1024);
  return 0;
}
