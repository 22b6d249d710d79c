// Formatting and the random generator against the C library and the standard library doing
// the same work.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/MersenneTwister.h"
#include "base/StringUtils.h"

namespace {

// Both produce the same 40-character text.
constexpr const char* kFormat = "Player %s scored %d pts in %.1fs";
constexpr const char* kName = "Whisk";
constexpr int kScore = 1234567;
// Printed with one decimal, so it appears as 98.8.
constexpr double kSeconds = 98.7654;

void BM_FormatString_Short(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = Wexo::FormatString(kFormat, kName, kScore, kSeconds);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatString_Short);

void BM_Snprintf_Short(benchmark::State& state) {
  for (auto _ : state) {
    char buffer[160];
    // The returned length excludes the terminator. It is used unchecked below, which holds because
    // the 40 characters fit in 160 bytes; longer text would make it exceed the buffer.
    const int length = std::snprintf(buffer, sizeof buffer, kFormat, kName, kScore, kSeconds);
    std::string text(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Snprintf_Short);

void BM_GlobalRandom(benchmark::State& state) {
  // The same seed as the standard generator below, set once outside the timed loop.
  Wexo::SeedGlobalRandom(5489);
  for (auto _ : state) benchmark::DoNotOptimize(Wexo::GlobalRandom());
}
BENCHMARK(BM_GlobalRandom);

void BM_StdMt19937(benchmark::State& state) {
  std::mt19937 generator(5489);
  // Drops the top bit, leaving values from 0 to 2147483647; the mask is part of the timed work.
  for (auto _ : state) benchmark::DoNotOptimize(generator() & 0x7FFFFFFFu);
}
BENCHMARK(BM_StdMt19937);

}  // namespace

BENCHMARK_MAIN();
