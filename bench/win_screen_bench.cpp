// The win screen's update with its fireworks running (BM_WinScreenUpdate): salvos of three
// climbing rockets and the bursts of the ones before them, on a particle system of the host's
// size, the system's own tick included as the host would run it. The average over whole salvo
// cycles, after one cycle of warm-up; beside it the particle tick alone (BM_FireworkSystemTick),
// so the screen's own share shows. Target: under 1.5 million instructions per update.

#include <benchmark/benchmark.h>

#include "tests/support/CountingNew.h"

#include "bench/WinScreenFixture.h"

namespace {

using WinFixture = wexo_bench::WinScreenFixture;

void BM_WinScreenUpdate(benchmark::State& state) {
  WinFixture f;
  const long before = wexo_test::HeapAllocations();
  for (auto _ : state) f.Step();
  // After the warm-up no update allocates.
  state.counters["allocs_per_iter"] = static_cast<double>(wexo_test::HeapAllocations() - before) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_WinScreenUpdate);

void BM_FireworkSystemTick(benchmark::State& state) {
  WinFixture f;
  f.screen.mSalvoCountdown = 1 << 30;
  for (auto _ : state) f.system.Update();
}
BENCHMARK(BM_FireworkSystemTick);

}  // namespace

BENCHMARK_MAIN();
