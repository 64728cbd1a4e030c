// Drawing speed on a 240 x 320 RGB565 target at every SIMD level this CPU
// runs, next to SDL2's software paths doing the same work in the same run
// (its blitter with and without SDL_RLEACCEL, its software renderer), and the
// cost of a script call into C. Prints zub/SDL time ratios at the end (below
// 1 means zub is faster); bench/lua_bench measures the same through scripts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "audio/sound_system.h"
#include "base/log.h"
#include "graphics/display.h"
#include "graphics/glyph_cache.h"
#include "input/key_assignment.h"
#include "lib/registry.h"
#include "script/script_host.h"
#include "workloads.h"

namespace {

using namespace zub;
using namespace zub::bench;

// Relies on SimdLevel values growing with capability, so one comparison drops what this CPU cannot
// run. Registration and PrintRatios both walk this list, which keeps the names they build in step.
std::vector<SimdLevel> LevelsHere() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : kSimdLevels)
    if (level <= CpuSimdLevel()) levels.push_back(level);
  return levels;
}

// These names are also the keys of RatioReporter's map: PrintRatios finds a zub run only by
// building the same string again here.
std::string ZubName(Workload w, SimdLevel level) {
  return std::string(WorkloadId(w)) + "/zub/" + SimdLevelName(level);
}
// An empty way gives the bare prefix, such as "W1/SDL/", which PrintRatios uses to find and strip
// SDL names. The closing slash keeps one id from matching a longer one that starts alike.
std::string SdlName(Workload w, const std::string& way) { return std::string(WorkloadId(w)) + "/SDL/" + way; }

void RegisterDrawing() {
  for (Workload w : kWorkloads) {
    for (SimdLevel level : LevelsHere())
      benchmark::RegisterBenchmark(ZubName(w, level).c_str(), [w, level](benchmark::State& state) {
        // Built before the timed loop, so making the scene is not counted. The lambda captures by
        // value because it runs long after RegisterDrawing has returned.
        ZubScene scene(level);
        int i = 0;
        for (auto _ : state) scene.Draw(w, i++);
        benchmark::DoNotOptimize(scene.Target().Pixels());
      });
    // One scene per way, made when the benchmark runs.
    SdlScene probe;
    for (const SdlScene::Way& way : probe.Ways(w)) {
      // Copied because the benchmark outlives both this list of ways and the probe scene; it finds
      // its way again by name in a scene of its own.
      const std::string name = way.name;
      benchmark::RegisterBenchmark(SdlName(w, name).c_str(), [w, name](benchmark::State& state) {
        SdlScene scene;
        for (SdlScene::Way& candidate : scene.Ways(w)) {
          if (candidate.name != name) continue;
          int i = 0;
          for (auto _ : state) candidate.draw(i++);
        }
      });
    }
  }
  for (SimdLevel level : LevelsHere())
    benchmark::RegisterBenchmark((std::string("print/zub/") + SimdLevelName(level)).c_str(),
                                 [level](benchmark::State& state) {
                                   auto target = Surface::Create(kWidth, kHeight);
                                   Rasterizer r(target.get());
                                   r.UseSimdLevel(level);
                                   GlyphCache cache;
                                   const GlyphSet* set = cache.SetFor(0xFFFF);
                                   int i = 0;
                                   // Each pass prints 8 rows lower and wraps at the bottom: with a
                                   // height of 320, i = 39 prints at 312 and i = 40 at 0 again.
                                   for (auto _ : state)
                                     DrawGlyphText(r, *set, 4, (i++ * 8) % kHeight, "SCORE 001234 LIVES 3");
                                   benchmark::DoNotOptimize(target->Pixels());
                                 });
}

// A script host on a display, as a game has it, for the cost of a call.
struct ScriptCalls {
  // Members are destroyed in reverse order, so the frame scope goes first, then the host, and only
  // then the keys, sound and display that the host was given pointers to. Keep this order when
  // adding members.
  std::unique_ptr<Display> display = Display::Create(kWidth, kHeight, 0);
  SoundSystem sound;
  KeyAssignment keys;
  std::string ignored;
  std::unique_ptr<ScriptHost> host;
  std::unique_ptr<ScriptHost::FrameScope> frame;  // the calls run as in a frame

  ScriptCalls() {
    SetLogSink({[](const std::string&) {}, [](int, const std::string&) {}});
    HostInputs inputs;
    inputs.display = display.get();
    inputs.sound = &sound;
    inputs.keys = &keys;
    inputs.ignoredIncludes = &ignored;
    inputs.bindings = Bindings();
    host = std::make_unique<ScriptHost>(inputs);
    frame = std::make_unique<ScriptHost::FrameScope>(*host, display.get());
    // The loops are inside Lua, so one Run enters the interpreter once and its time is nearly all
    // the n calls. The empty loop shows what the looping itself costs.
    const char* chunk =
        "function calls_debug(n) for i = 1, n do debug() end end\n"
        "function calls_getcolor(n) for i = 1, n do getcolor(1, 2, 3) end end\n"
        "function calls_nothing(n) for i = 1, n do end end\n";
    luaL_loadstring(host->Lua(), chunk);
    lua_pcall(host->Lua(), 0, 0, 0);
  }
  // Pushes the function and then its argument, as lua_pcall expects; a successful call pops both
  // and asks for no results, so repeated runs do not grow the stack.
  void Run(const char* function, int n) {
    lua_getglobal(host->Lua(), function);
    lua_pushnumber(host->Lua(), n);
    lua_pcall(host->Lua(), 1, 0, 0);
  }
};

// Both the loop count given to Run and the divisor in PrintRatios, so the two cannot drift apart.
constexpr int kCallsPerIteration = 1000;

// PrintRatios looks these "W0/" names up as literals, so a renamed function must be changed there
// too.
void RegisterCalls() {
  for (const char* function : {"calls_nothing", "calls_debug", "calls_getcolor"})
    benchmark::RegisterBenchmark((std::string("W0/") + function).c_str(),
                                 [function](benchmark::State& state) {
                                   ScriptCalls calls;
                                   for (auto _ : state) calls.Run(function, kCallsPerIteration);
                                 });
}

// Keeps each run's processor time per iteration (which other work on a
// shared machine disturbs less than the time on the clock) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as means are skipped, and a name reported again overwrites its earlier time.
    // Times are in the benchmark's unit, nanoseconds by default, as the printed labels assume.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nzub / SDL time per operation (below 1: zub faster)\n");
    for (Workload w : kWorkloads) {
      std::printf("%s %s\n", WorkloadId(w), WorkloadTitle(w));
      // Zero stands for no SDL time found yet.
      double best = 0;
      std::string bestWay;
      std::map<std::string, double> ways;
      for (const auto& [name, ns] : times_)
        if (name.rfind(SdlName(w, ""), 0) == 0) {
          ways[name.substr(SdlName(w, "").size())] = ns;
          if (best == 0 || ns < best) best = ns, bestWay = name.substr(SdlName(w, "").size());
        }
      for (const auto& [way, ns] : ways) std::printf("    SDL %-9s %9.1f ns\n", way.c_str(), ns);
      for (SimdLevel level : LevelsHere()) {
        const auto z = times_.find(ZubName(w, level));
        // A run left out, for example by a benchmark filter, has no entry and gets no row.
        if (z == times_.end()) continue;
        std::printf("    zub %-9s %9.1f ns", SimdLevelName(level), z->second);
        // 50 ns for zub against 200 ns for SDL prints 0.250.
        for (const auto& [way, ns] : ways) std::printf("   /%s %.3f", way.c_str(), z->second / ns);
        if (best > 0) std::printf("   /best(%s) %.3f", bestWay.c_str(), z->second / best);
        std::printf("\n");
      }
    }
    const auto nothing = times_.find("W0/calls_nothing"), debug = times_.find("W0/calls_debug"),
               getcolor = times_.find("W0/calls_getcolor");
    if (nothing != times_.end() && debug != times_.end() && getcolor != times_.end()) {
      // One iteration makes 1000 calls, so 50000 ns per iteration is 50 ns per call.
      const double loop = nothing->second / kCallsPerIteration;
      // The loop's share stays in both figures and so pulls their ratio towards 1: 20 and 25 ns
      // with a 2 ns loop print 1.25, while the calls alone would give 23 / 18, about 1.28.
      const double d = debug->second / kCallsPerIteration, g = getcolor->second / kCallsPerIteration;
      std::printf(
          "W0 script call: debug() %.1f ns, getcolor(1, 2, 3) %.1f ns (loop %.1f ns included), "
          "getcolor / debug %.2f\n",
          d, g, loop, g / d);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Registration has to come before the run, which sees only what is registered by then.
  RegisterDrawing();
  RegisterCalls();
  RatioReporter reporter;
  // The reporter collects the times during this call, so the ratios can be printed only after it.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
