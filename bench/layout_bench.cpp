// Layout sections: loading a 300-object section (8 properties each, its images already loaded)
// beside one plain open, seek, read and close of the same bytes. The gap is what the record walk,
// the factory and the property parser cost on top of the file read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/LayoutSectionFixture.h"
#include "game/screens/LayoutFile.h"
#include "platform/w32/crt.h"

namespace {

void BM_LoadLayoutSection(benchmark::State& state) {
  wexo_bench::LayoutSectionFixture();
  Wexo::LayoutObjectList list;
  for (auto _ : state) {
    Wexo::LoadLayoutSection(wexo_bench::kLayoutSectionName, list);
    benchmark::DoNotOptimize(list.data());
    Wexo::FreeObjectList(list);
    list.clear();
  }
}
BENCHMARK(BM_LoadLayoutSection);

void BM_ReadSectionBytes(benchmark::State& state) {
  const wexo_bench::LayoutSectionFile& file = wexo_bench::LayoutSectionFixture();
  std::vector<std::uint8_t> bytes(file.size);
  for (auto _ : state) {
    std::FILE* f = plat::fopen(file.path.c_str(), "rb");
    if (f == nullptr) std::abort();
    std::fseek(f, static_cast<long>(file.offset), SEEK_SET);
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
}
BENCHMARK(BM_ReadSectionBytes);

}  // namespace

BENCHMARK_MAIN();
