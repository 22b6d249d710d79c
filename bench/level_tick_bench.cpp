// One tick of a running level: UpdateLevel of the map writer's generated level (2000 objects)
// with the hero running along the floor, 30 warriors (half of them chasing) and the camera
// streaming after the hero; beside it the same level with the 31 bodies out of play, for scale.
// The tick's budget is an instruction count (the level-tick region of bench/instr_count.cpp), not
// a ratio.

#include <benchmark/benchmark.h>

#include "tools/levelrun/GeneratedLevelRun.h"

namespace {

using namespace Wexo;

void RunTicks(benchmark::State& state, bool withBodies) {
  GeneratedLevelRun run(withBodies);
  for (int i = 0; i < 200; ++i) run.Tick();
  for (auto _ : state) run.Tick();
  state.SetItemsProcessed(state.iterations());
}

void BM_LevelTick_Generated2000(benchmark::State& state) { RunTicks(state, true); }
BENCHMARK(BM_LevelTick_Generated2000);

void BM_LevelTick_NoBodies(benchmark::State& state) { RunTicks(state, false); }
BENCHMARK(BM_LevelTick_NoBodies);

}  // namespace

BENCHMARK_MAIN();
