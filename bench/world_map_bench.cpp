// The world map's update: one CMapMenu::Update of a generated map of 60 points (5 tracks of 12,
// 6 of them bonus levels) with the token walking between two points, one spark burst and three
// flying stars kept going: the pan, the points' animations, the token, the particles and the
// homing items. Without an application its pictures are empty, so the numbers are the map's
// logic, not the image decoders'.

#include <benchmark/benchmark.h>

#include "tests/support/CountingNew.h"

#include "bench/WorldMapFixture.h"

namespace {

using wexo_bench::GeneratedWorldMap;

GeneratedWorldMap& WorldMap() {
  static GeneratedWorldMap map;
  return map;
}

void BM_WorldMapUpdate(benchmark::State& state) {
  GeneratedWorldMap& map = WorldMap();
  const long before = wexo_test::HeapAllocations();
  for (auto _ : state) {
    map.KeepBusy();
    map.screen->Update();
    benchmark::DoNotOptimize(map.screen->mViewX);
  }
  // The map's fixture made its first update; none after it allocates.
  state.counters["allocs_per_iter"] = static_cast<double>(wexo_test::HeapAllocations() - before) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldMapUpdate);

}  // namespace

BENCHMARK_MAIN();
