// End to end through scripts: zub-headless plays bench/lua_game, which does
// one operation K = 1000 times a frame, at every SIMD level this CPU runs.
// An operation's cost is the time of a run minus that of the same run with
// the bare loop, over the operations done, in processor time; SDL's best way
// of doing the same drawing is timed in this process. Prints a table per
// level.
//
//   lua_bench [--seconds S] [--repeat N] [--only W1,W5,W0] [--levels avx2,avx512]
//             [--headless PATH] [--against PATH] [--instructions]
//
// --headless times another build's player (say, one from before a change);
// the "in C alone" column is always this build's rasterizer. --against PATH
// times that build's player too, its runs taking turns with the first one's,
// and adds its figures and the ratio of the two to every row.
// --instructions counts instructions per operation under valgrind instead
// (at most AVX2), the same in every run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_cost.h"
#include "support/game_runner.h"
#include "workloads.h"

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

// What zub-headless takes to play `frames` frames of the game with OP = op
// (seconds or instructions), or a negative value when it fails.
double PlayCost(const std::string& program, const testing::TempDir& dir, const std::string& op, SimdLevel level,
                uint32_t frames, Measure measure) {
  static const std::string script = ReadFile(std::string(ZUB_SOURCE_DIR) + "/bench/lua_game/main.zub");
  dir.WriteArchive(
      {testing::Member("main.zub", script),
       testing::Member("params.zub", "OP = \"" + op + "\"\nK = " + std::to_string(kPerFrame) + "\n")});
  return RunCost({program, "--frames", std::to_string(frames), dir.Path()},
                 {std::string("ZUB_SIMD=") + SimdLevelName(level)}, measure);
}

struct Options {
  double seconds = 0.4;  // a run's length, roughly
  int repeat = 3;        // runs of each kind; the fastest counts
  std::string only;      // workload ids to measure (empty: all)
  std::string levels;    // level names to measure (empty: all this CPU runs)
  std::string headless = ZUB_HEADLESS_PATH;
  std::string against;  // a second player to time beside the first
  Measure measure = Measure::kSeconds;
  bool Wants(const std::string& id) const { return only.empty() || only.find(id) != std::string::npos; }
  bool WantsLevel(SimdLevel level) const {
    const SimdLevel best = measure == Measure::kInstructions ? std::min(CpuSimdLevel(), SimdLevel::kAvx2)
                                                             : CpuSimdLevel();
    return level <= best &&
           (levels.empty() || levels.find(SimdLevelName(level)) != std::string::npos);
  }
};

// Nanoseconds (or instructions) per operation through the script, at a
// level, for each program; their runs take turns, so a disturbance of the
// machine falls on all of them alike.
std::vector<double> ScriptCostPerOp(const testing::TempDir& dir, const std::string& op, SimdLevel level,
                                    const Options& options, const std::vector<std::string>& programs) {
  const auto play = [&](const std::string& program, const std::string& what, uint32_t frames) {
    return PlayCost(program, dir, what, level, frames, options.measure);
  };
  uint32_t frames = 20;  // counted instructions do not vary
  int repeat = 1;
  if (options.measure == Measure::kSeconds) {
    // A short pair of runs of the first program sizes the long ones.
    constexpr uint32_t kProbe = 100;
    const double probe = play(programs[0], op, kProbe) - play(programs[0], "none", kProbe);
    const double perFrame = std::max(probe / kProbe, 1e-6);
    frames = static_cast<uint32_t>(std::clamp(options.seconds / perFrame, 200.0, 50000.0));
    repeat = options.repeat;
  }
  std::vector<double> best(programs.size(), 1e30), bestBare(programs.size(), 1e30), cost(programs.size(), -1);
  for (int k = 0; k < repeat; ++k) {
    for (size_t p = 0; p < programs.size(); ++p) {
      const double withOp = play(programs[p], op, frames);
      const double bare = play(programs[p], "none", frames);
      if (withOp < 0 || bare < 0) return cost;
      best[p] = std::min(best[p], withOp);
      bestBare[p] = std::min(bestBare[p], bare);
    }
  }
  const double scale = options.measure == Measure::kSeconds ? 1e9 : 1;
  for (size_t p = 0; p < programs.size(); ++p)
    cost[p] = (best[p] - bestBare[p]) * scale / (static_cast<double>(frames) * kPerFrame);
  return cost;
}

// Instructions per operation of each program at every level valgrind runs.
void PrintInstructions(const Options& options, const std::vector<std::string>& programs) {
  testing::TempDir dir;
  const bool pair = programs.size() == 2;
  std::printf("instructions per operation (valgrind), including the Lua call\n");
  for (SimdLevel level : kSimdLevels) {
    if (!options.WantsLevel(level)) continue;
    std::printf("\n%s\n\n| workload | zub |%s\n|---|---|%s\n", SimdLevelName(level),
                pair ? " --against | ratio |" : "", pair ? "---|---|" : "");
    std::vector<std::pair<std::string, std::string>> ops;
    for (Workload w : kWorkloads)
      if (options.Wants(WorkloadId(w))) ops.emplace_back(WorkloadId(w), std::string(WorkloadId(w)) + " " + WorkloadTitle(w));
    if (options.Wants("W0")) {
      ops.emplace_back("W0debug", "W0 debug()");
      ops.emplace_back("W0getcolor", "W0 getcolor(r, g, b)");
    }
    for (const auto& [op, title] : ops) {
      const std::vector<double> count = ScriptCostPerOp(dir, op, level, options, programs);
      std::printf("| %s | %.1f |", title.c_str(), count[0]);
      if (pair) std::printf(" %.1f | %.3f |", count[1], count[0] / count[1]);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
}

struct SdlBest {
  double ns = 0;
  std::string way;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue) options.seconds = std::atof(argv[++i]);
    else if (arg == "--repeat" && hasValue) options.repeat = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--only" && hasValue) options.only = argv[++i];
    else if (arg == "--levels" && hasValue) options.levels = argv[++i];
    else if (arg == "--headless" && hasValue) options.headless = argv[++i];
    else if (arg == "--against" && hasValue) options.against = argv[++i];
    else if (arg == "--instructions") options.measure = Measure::kInstructions;
    else {
      std::fprintf(stderr, "lua_bench: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  std::vector<std::string> programs = {options.headless};
  if (!options.against.empty()) programs.push_back(options.against);
  const bool pair = programs.size() == 2;
  if (options.measure == Measure::kInstructions) {
    PrintInstructions(options, programs);
    return 0;
  }
  const double goals[] = {1.0, 0.5, 0.33, 0.05, 0.2};

  // SDL's ways are timed again beside each row, so that the ratio compares
  // runs of the same minute of a shared machine.
  SdlScene sdlScene;
  const auto sdlBest = [&](Workload w) {
    SdlBest best;
    for (SdlScene::Way& way : sdlScene.Ways(w)) {
      const double ns = NsPerOp(way.draw, options.seconds);
      if (best.ns == 0 || ns < best.ns) best = {ns, way.name};
    }
    return best;
  };

  testing::TempDir dir;
  for (SimdLevel level : kSimdLevels) {
    if (!options.WantsLevel(level)) continue;
    std::printf("\n%s\n\n", SimdLevelName(level));
    std::printf("| workload | zub ns/op (incl. Lua call) | %szub in C alone | SDL best ns/op | ratio | goal |\n",
                pair ? "--against ns/op | ratio to --against | " : "");
    std::printf("|---|---|---|---|---|---|%s\n", pair ? "---|---|" : "");
    for (Workload w : kWorkloads) {
      if (!options.Wants(WorkloadId(w))) continue;
      ZubScene scene(level);
      const double alone = NsPerOp([&](int i) { scene.Draw(w, i); }, options.seconds / 2);
      const std::vector<double> ns = ScriptCostPerOp(dir, WorkloadId(w), level, options, programs);
      const size_t index = static_cast<size_t>(w);
      const SdlBest sdl = sdlBest(w);
      std::printf("| %s %s | %.0f | ", WorkloadId(w), WorkloadTitle(w), ns[0]);
      if (pair) std::printf("%.0f | %.3f | ", ns[1], ns[0] / ns[1]);
      std::printf("%.0f | %.0f (%s) | %.3f | <= %.2f |\n", alone, sdl.ns, sdl.way.c_str(), ns[0] / sdl.ns,
                  goals[index]);
      std::fflush(stdout);
    }
    if (!options.Wants("W0")) continue;
    // A call costs little beside the loop that makes it, so its runs are
    // made longer for the difference to stand out of the noise.
    Options longer = options;
    longer.seconds *= 5;
    const std::vector<double> debug = ScriptCostPerOp(dir, "W0debug", level, longer, programs);
    const std::vector<double> getcolor = ScriptCostPerOp(dir, "W0getcolor", level, longer, programs);
    std::printf("| W0 getcolor(r, g, b) | %.1f | ", getcolor[0]);
    if (pair) std::printf("%.1f | %.3f | ", getcolor[1], getcolor[0] / getcolor[1]);
    char againstDebug[48] = "";
    if (pair) std::snprintf(againstDebug, sizeof againstDebug, " (--against %.1f)", debug[1]);
    std::printf("– | debug() %.1f%s | %.2f x debug() | <= 1.4 x debug() |\n", debug[0], againstDebug,
                getcolor[0] / debug[0]);
    std::fflush(stdout);
  }
  return 0;
}
