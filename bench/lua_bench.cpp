// End to end through scripts: zub-headless plays bench/lua_game, which does
// one operation K = 1000 times a frame, at every SIMD level this CPU runs.
// An operation's cost is the time of a run minus that of the same run with
// the bare loop, over the operations done, in processor time; SDL's best way
// of doing the same drawing is timed in this process. Prints a table per
// level.
//
//   lua_bench [--seconds S] [--repeat N] [--only W1,W5,W0] [--levels avx2,avx512]
//             [--headless PATH]
//
// --headless times another build's player (say, one from before a change);
// the "in C alone" column is always this build's rasterizer.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_runner.h"
#include "workloads.h"

extern char** environ;

namespace {

using namespace zub;
using namespace zub::bench;

constexpr int kPerFrame = 1000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Seconds that zub-headless takes to play `frames` frames of the game with
// OP = op, or a negative value when it fails.
double PlaySeconds(const std::string& program, const testing::TempDir& dir, const std::string& op,
                   SimdLevel level, uint32_t frames) {
  static const std::string script = ReadFile(std::string(ZUB_SOURCE_DIR) + "/bench/lua_game/main.zub");
  dir.WriteArchive(
      {testing::Member("main.zub", script),
       testing::Member("params.zub", "OP = \"" + op + "\"\nK = " + std::to_string(kPerFrame) + "\n")});
  std::vector<std::string> args = {program, "--frames", std::to_string(frames), dir.Path()};
  std::vector<std::string> env = {std::string("ZUB_SIMD=") + SimdLevelName(level)};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ZUB_SIMD=", 9) != 0) env.push_back(*e);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // The processor time the run took, which other work on a shared machine
  // disturbs far less than the time on the clock.
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Options {
  double seconds = 0.4;  // a run's length, roughly
  int repeat = 3;        // runs of each kind; the fastest counts
  std::string only;      // workload ids to measure (empty: all)
  std::string levels;    // level names to measure (empty: all this CPU runs)
  std::string headless = ZUB_HEADLESS_PATH;
  bool Wants(const std::string& id) const { return only.empty() || only.find(id) != std::string::npos; }
  bool WantsLevel(SimdLevel level) const {
    return level <= CpuSimdLevel() &&
           (levels.empty() || levels.find(SimdLevelName(level)) != std::string::npos);
  }
};

// Nanoseconds per operation through the script, at a level.
double ScriptNsPerOp(const testing::TempDir& dir, const std::string& op, SimdLevel level,
                     const Options& options) {
  // A short pair of runs sizes the long ones.
  constexpr uint32_t kProbe = 100;
  const std::string& program = options.headless;
  const double probe =
      PlaySeconds(program, dir, op, level, kProbe) - PlaySeconds(program, dir, "none", level, kProbe);
  const double perFrame = std::max(probe / kProbe, 1e-6);
  const uint32_t frames = static_cast<uint32_t>(std::clamp(options.seconds / perFrame, 200.0, 50000.0));
  double best = 1e30, bestBare = 1e30;
  for (int k = 0; k < options.repeat; ++k) {
    const double withOp = PlaySeconds(program, dir, op, level, frames);
    const double bare = PlaySeconds(program, dir, "none", level, frames);
    if (withOp < 0 || bare < 0) return -1;
    best = std::min(best, withOp);
    bestBare = std::min(bestBare, bare);
  }
  return (best - bestBare) * 1e9 / (static_cast<double>(frames) * kPerFrame);
}

struct SdlBest {
  double ns = 0;
  std::string way;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--seconds") options.seconds = std::atof(argv[i + 1]);
    if (std::string(argv[i]) == "--repeat") options.repeat = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--only") options.only = argv[i + 1];
    if (std::string(argv[i]) == "--levels") options.levels = argv[i + 1];
    if (std::string(argv[i]) == "--headless") options.headless = argv[i + 1];
  }
  const double goals[] = {1.0, 0.5, 0.33, 0.05, 0.2};

  std::map<Workload, SdlBest> sdl;
  {
    SdlScene scene;
    for (Workload w : kWorkloads)
      for (SdlScene::Way& way : scene.Ways(w)) {
        if (!options.Wants(WorkloadId(w))) continue;
        const double ns = NsPerOp(way.draw, options.seconds);
        std::printf("SDL %s %-9s %9.1f ns\n", WorkloadId(w), way.name.c_str(), ns);
        if (sdl[w].ns == 0 || ns < sdl[w].ns) sdl[w] = {ns, way.name};
      }
  }

  testing::TempDir dir;
  for (SimdLevel level : kSimdLevels) {
    if (!options.WantsLevel(level)) continue;
    std::printf("\n%s\n\n", SimdLevelName(level));
    std::printf(
        "| workload | zub ns/op (incl. Lua call) | zub in C alone | SDL best ns/op | ratio | goal |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (Workload w : kWorkloads) {
      if (!options.Wants(WorkloadId(w))) continue;
      ZubScene scene(level);
      const double alone = NsPerOp([&](int i) { scene.Draw(w, i); }, options.seconds / 2);
      const double ns = ScriptNsPerOp(dir, WorkloadId(w), level, options);
      const size_t index = static_cast<size_t>(w);
      std::printf("| %s %s | %.0f | %.0f | %.0f (%s) | %.3f | <= %.2f |\n", WorkloadId(w), WorkloadTitle(w),
                  ns, alone, sdl[w].ns, sdl[w].way.c_str(), ns / sdl[w].ns, goals[index]);
      std::fflush(stdout);
    }
    if (!options.Wants("W0")) continue;
    // A call costs little beside the loop that makes it, so its runs are
    // made longer for the difference to stand out of the noise.
    Options longer = options;
    longer.seconds *= 5;
    const double debug = ScriptNsPerOp(dir, "W0debug", level, longer);
    const double getcolor = ScriptNsPerOp(dir, "W0getcolor", level, longer);
    std::printf("| W0 getcolor(r, g, b) | %.1f | – | debug() %.1f | %.2f x debug() | <= 1.4 x debug() |\n",
                getcolor, debug, getcolor / debug);
    std::fflush(stdout);
  }
  return 0;
}
