// Reading the demo's source folder as the player does at every start and
// reload (packed in memory, members stored), against packing it as zubpack
// does (every member at LZO's best compression), in one run.
#include <benchmark/benchmark.h>

#include "app/game_loader.h"
#include "graphics/image_import.h"
#include "storage/folder_pack.h"

namespace {

void PlayerLoadsTheFolder(benchmark::State& state) {
  zub::GameLoader loader(DEMO_SOURCE_DIR);
  for (auto _ : state) benchmark::DoNotOptimize(loader.Load());
}

void ZubpackPacksTheFolder(benchmark::State& state) {
  zub::FolderPackOptions options;
  options.convert = zub::ConvertPictureMember;
  std::string error;
  size_t bytes = 0;
  for (auto _ : state) bytes = zub::PackFolder(DEMO_SOURCE_DIR, options, &error)->archive.size();
  state.counters["archive_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(PlayerLoadsTheFolder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(ZubpackPacksTheFolder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
