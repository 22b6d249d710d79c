// Map loading: cLevel::Load of the generated level (2000 objects, about 1500 walls: the file
// read, the parse, the ".wrf" read and the grids) beside ReadWholeFile of the same map and
// freeing it, the floor any load stands on. The parse alone, from memory, is printed beside for
// diagnosis. The texture cache holds the level's names from a first load, as it does for a
// level played again; without an application its entries hold no pictures, so the numbers are
// the loader's, not the image decoders'.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "game/app/LevelObjectClasses.h"
#include "game/core/Properties.h"
#include "game/core/TextureCache.h"
#include "game/core/cStream.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace {

using namespace Wexo;

constexpr std::uint32_t kSeed = 2024;

// The generated level written once into a temporary folder, the texture cache made and the
// classes registered.
class GeneratedMap {
 public:
  GeneratedMap() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-map-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    path = root_ + "/gen.map";
    std::string error;
    if (!WriteGeneratedLevel(path, kSeed, kGeneratedObjects, kGeneratedEnemies, &error)) std::abort();
    RegisterLevelObjectClasses();
    CreateTextureCache();
    level.Reset();
    level.Load(path.c_str());
    if (level.mObjects.Count() != kGeneratedObjects) std::abort();
  }
  ~GeneratedMap() {
    level.Clear();
    FreeTextureCache();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string path;
  cContext context;
  cLevel level{&context};

 private:
  std::string root_;
};

GeneratedMap& Map() {
  static GeneratedMap map;
  return map;
}

void BM_MapLoad_Generated2000(benchmark::State& state) {
  GeneratedMap& map = Map();
  for (auto _ : state) {
    map.level.Load(map.path.c_str());
    benchmark::DoNotOptimize(map.level.mObjects.Count());
  }
  state.SetItemsProcessed(state.iterations() * kGeneratedObjects);
  state.counters["per_object"] = benchmark::Counter(
      kGeneratedObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapLoad_Generated2000);

void BM_ReadWholeFile_Generated2000(benchmark::State& state) {
  GeneratedMap& map = Map();
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> buffer;
    benchmark::DoNotOptimize(ReadWholeFile(map.path.c_str(), buffer));
    buffer.reset();
  }
  state.SetItemsProcessed(state.iterations() * kGeneratedObjects);
}
BENCHMARK(BM_ReadWholeFile_Generated2000);

// The body alone, from a buffer read once: no file, no walls, no grids.
void BM_MapParse_Generated2000(benchmark::State& state) {
  GeneratedMap& map = Map();
  std::unique_ptr<std::uint8_t[]> buffer;
  const std::int32_t length = ReadWholeFile(map.path.c_str(), buffer);
  constexpr std::int32_t kBody = 9 + LevelSettings::kSize;
  for (auto _ : state) {
    map.level.Reset();
    cStream stream(buffer.get(), length);
    stream.SetPosition(kBody);
    benchmark::DoNotOptimize(map.level.ParseMap(stream));
  }
  state.SetItemsProcessed(state.iterations() * kGeneratedObjects);
}
BENCHMARK(BM_MapParse_Generated2000);

}  // namespace

BENCHMARK_MAIN();
