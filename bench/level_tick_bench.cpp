// One tick of a running level: UpdateLevel of the map writer's generated level (2000 objects)
// with the hero running along the floor, 30 warriors (half of them chasing) and the camera
// streaming after the hero; beside it the level with fish, birds and hazards, the level whose
// filler ends in the reacting terrain (elevators, clouds, bubbles, breaking pieces ...), the level
// with barrels, rolling stones, ropes, jump pads, checkpoints and firing cannons, and the same
// level with the 31 bodies out of play, for scale. The tick's budget is an instruction count (the
// level-tick regions of bench/instr_count.cpp), not a ratio.

#include <benchmark/benchmark.h>

#include "tools/levelrun/GeneratedLevelRun.h"

namespace {

using namespace Wexo;

void RunTicks(benchmark::State& state, bool withBodies, bool withHazards = false,
              bool withSurfaces = false, bool withHolders = false) {
  GeneratedLevelRun run(withBodies, GeneratedLevelOptions{.hazards = withHazards,
                                                          .surfaces = withSurfaces,
                                                          .holders = withHolders});
  for (int i = 0; i < 200; ++i) run.Tick();
  for (auto _ : state) run.Tick();
  state.SetItemsProcessed(state.iterations());
}

void BM_LevelTick_Generated2000(benchmark::State& state) { RunTicks(state, true); }
BENCHMARK(BM_LevelTick_Generated2000);

// 10 fish, 10 bomb birds and 40 mines, presses, spikes and traps in place of 20 warriors and
// 40 scenery objects.
void BM_LevelTick_Generated2000_Hazards(benchmark::State& state) { RunTicks(state, true, true); }
BENCHMARK(BM_LevelTick_Generated2000_Hazards);

void BM_LevelTick_NoBodies(benchmark::State& state) { RunTicks(state, false); }
BENCHMARK(BM_LevelTick_NoBodies);

void BM_LevelTick_Surfaces(benchmark::State& state) { RunTicks(state, true, false, true); }
BENCHMARK(BM_LevelTick_Surfaces);

void BM_LevelTick_Holders(benchmark::State& state) { RunTicks(state, true, false, false, true); }
BENCHMARK(BM_LevelTick_Holders);

}  // namespace

BENCHMARK_MAIN();
