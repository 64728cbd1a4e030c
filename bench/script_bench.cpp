// The cost of a Lua to C call (getcolor in a loop, the call benchmark) with
// and without the watchdog's instruction-count hook, in one run.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/clock.h"
#include "graphics/display.h"
#include "input/key_assignment.h"
#include "audio/sound_system.h"
#include "lib/registry.h"
#include "script/script_host.h"

namespace {

// Sets up a script host, compiles the Lua loop once and times only its runs. Both benchmarks share
// this body, so they differ in nothing but the watchdog's limit.
void CallLoop(benchmark::State& state, uint32_t watchdogMs) {
  zub::VirtualClock clock;
  zub::KeyAssignment keys;
  zub::SoundSystem sound;
  std::string ignored;
  auto display = zub::Display::Create(240, 320, 0);
  zub::HostInputs inputs;
  inputs.display = display.get();
  inputs.sound = &sound;
  inputs.keys = &keys;
  inputs.ignoredIncludes = &ignored;
  inputs.clock = &clock;
  inputs.measuredRate = [] { return uint16_t{0}; };
  inputs.bindings = zub::Bindings();
  inputs.watchdog.limitMs = watchdogMs;
  zub::ScriptHost host(inputs);
  lua_State* L = host.Lua();
  // The chunk returns a function, which the first lua_call leaves on the stack to be stored as a
  // global. The modulo keeps the first colour component within 0 to 255.
  luaL_loadstring(L, "return function(n) local c = 0 for i = 1, n do c = getcolor(i % 256, 128, 64) end return c end");
  lua_call(L, 0, 1);
  lua_setglobal(L, "calls");
  constexpr int kCalls = 100000;
  for (auto _ : state) {
    host.GetWatchdog()->BeginStep();
    lua_getglobal(L, "calls");
    lua_pushinteger(L, kCalls);
    lua_call(L, 1, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    // Drops the result so that the Lua stack does not grow from one iteration to the next.
    lua_pop(L, 1);
    host.GetWatchdog()->EndStep();
  }
  // Counts single calls, 100000 an iteration, so the reported rate is calls per second.
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void GetcolorLoop(benchmark::State& state) { CallLoop(state, 0); }
void GetcolorLoopWatched(benchmark::State& state) { CallLoop(state, 10000); }

}  // namespace

BENCHMARK(GetcolorLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(GetcolorLoopWatched)->Unit(benchmark::kMillisecond);
// The pair is registered again, so the two variants alternate and a drift in the machine's speed
// shows as a gap between equal runs.
BENCHMARK(GetcolorLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(GetcolorLoopWatched)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
