// The game on its generated sample data: one tick of the largest sample level with the hero
// running; every sample map loaded with its wall cache beside reading the same files' bytes (the
// floor a load stands on); and the program's start up to its first presented frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/SampleContent.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/Properties.h"
#include "game/core/TextureCache.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/LevelRunner.h"

namespace {

using namespace Wexo;

constexpr int kRunKey = 1;

void BM_SampleLevelTick(benchmark::State& state) {
  wexo_bench::SampleCopy copy;
  const std::vector<std::string> maps = wexo_bench::SampleCopy::LevelMaps();
  if (maps.empty()) {
    state.SkipWithError("no sample level");
    return;
  }
  RegisterLevelObjectClasses();
  LevelRunner runner;
  runner.Load(maps.front());
  runner.context().SetHeroKey(kRunKey, true, 1);
  for (int i = 0; i < 200; ++i) runner.Tick();
  for (auto _ : state) runner.Tick();
  int awake = 0;
  for (cInstance* object : runner.context().mLevel->mObjects) awake += object->IsAwake() ? 1 : 0;
  state.counters["awake"] = awake;
}
BENCHMARK(BM_SampleLevelTick);

// The maps' ".wrf" files lie beside them, so each load reads its walls from the cache.
void BM_SampleMapLoad(benchmark::State& state) {
  wexo_bench::SampleCopy copy;
  const std::vector<std::string> maps = wexo_bench::SampleCopy::LevelMaps();
  RegisterLevelObjectClasses();
  CreateTextureCache();
  int objects = 0;
  {
    cContext context;
    cLevel level{&context};
    for (auto _ : state) {
      objects = 0;
      for (const std::string& map : maps) {
        level.Load(map.c_str());
        objects += level.mObjects.Count();
        benchmark::DoNotOptimize(level.mObjects.Count());
      }
    }
    level.Clear();
  }
  FreeTextureCache();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(maps.size()));
  // The objects of all the maps, and the absolute cost of one.
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SampleMapLoad);

void BM_SampleMapReadBytes(benchmark::State& state) {
  wexo_bench::SampleCopy copy;
  const std::vector<std::string> maps = wexo_bench::SampleCopy::LevelMaps();
  for (auto _ : state) {
    for (const std::string& map : maps) {
      for (const std::string& path : {map, map.substr(0, map.size() - 4) + ".wrf"}) {
        std::unique_ptr<std::uint8_t[]> buffer;
        benchmark::DoNotOptimize(ReadWholeFile(path.c_str(), buffer));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(maps.size()));
}
BENCHMARK(BM_SampleMapReadBytes);

// Each start ends the program again outside the timing; the loading thread it launched is
// joined there.
void BM_StartToFirstFrame(benchmark::State& state) {
  wexo_bench::SampleCopy copy;
  for (auto _ : state) {
    wexo_bench::StartToFirstFrame start;
    start.Run();
    state.PauseTiming();
    if (start.Frames() == 0) state.SkipWithError("no frame presented");
    start.Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
