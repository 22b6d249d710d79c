// One update of the level play screen on the map writer's generated level (2000 objects, 30
// scripted enemies, the scripted hero) with a busy display (bench/GameScreenFixture.h); beside
// it the same level through the context's UpdateLevel alone. The screen's own part of an update
// is the difference; the target is within 1.05x.

#include <benchmark/benchmark.h>

#include "bench/GameScreenFixture.h"

namespace {

using wexo_bench::GameScreenFixture;

void BM_GameUpdate(benchmark::State& state) {
  GameScreenFixture f;
  for (int i = 0; i < GameScreenFixture::kWarmUpTicks; ++i) f.Update();
  for (auto _ : state) f.Update();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameUpdate);

void BM_UpdateLevelOnly(benchmark::State& state) {
  GameScreenFixture f;
  for (int i = 0; i < GameScreenFixture::kWarmUpTicks; ++i) f.UpdateLevelOnly();
  for (auto _ : state) f.UpdateLevelOnly();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateLevelOnly);

}  // namespace

BENCHMARK_MAIN();
