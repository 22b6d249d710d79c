// Layout sections: loading a 300-object section (8 properties each, its images already loaded)
// beside one plain open, seek, read and close of the same bytes. The gap is what the record walk,
// the factory and the property parser cost on top of the file read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/screens/LayoutFile.h"
#include "graphics/Image.h"
#include "platform/w32/crt.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

class BenchImage : public Wexo::Image {
 public:
  BenchImage() {
    mWidth = 16;
    mHeight = 16;
  }
};

Wexo::Image* LoadBenchImage(const std::string&) { return new BenchImage(); }

struct SectionFile {
  std::string path;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

const SectionFile& Fixture() {
  static const SectionFile file = [] {
    SectionFile made;
    made.path = (std::filesystem::temp_directory_path() / "layout_bench.dtm").string();
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnBench").Node("mnBench", 1, 0);
    for (int i = 0; i < 299; ++i) {
      auto& sprite = root.Child("spr" + std::to_string(i), 3, 0);
      sprite.Prop("_intX", std::to_string(i)).Prop("_intY", std::to_string(2 * i));
      sprite.Prop("_intWidth", "64").Prop("_intHeight", "32");
      sprite.Prop("_keyImg", "img" + std::to_string(i % 8)).Prop("_colorItemSpr", "16711935");
      sprite.Prop("_intAlphaSpr", "200").Prop("_strModeDraw", "ADD");
    }
    for (int i = 0; i < 8; ++i) {
      writer.AddImageEntry({{"key", "img" + std::to_string(i)}, {"path", "img.png"},
                            {"preload", "1"}, {"column", "1"}, {"row", "1"}});
    }
    Wexo::LayoutBytes built;
    if (!writer.Build(built) || !writer.WriteFile(made.path)) std::abort();
    made.offset = static_cast<std::uint32_t>(built.index.sections[0]);
    made.size = static_cast<std::uint32_t>(built.index.imageTable - built.index.sections[0]);
    Wexo::SetLayoutImageLoader(&LoadBenchImage);
    if (!Wexo::LoadLayoutFileFrom(made.path)) std::abort();
    Wexo::LoadPreloadImages();
    return made;
  }();
  return file;
}

void BM_LoadLayoutSection(benchmark::State& state) {
  Fixture();
  Wexo::LayoutObjectList list;
  for (auto _ : state) {
    Wexo::LoadLayoutSection("mnBench", list);
    benchmark::DoNotOptimize(list.data());
    Wexo::FreeObjectList(list);
    list.clear();
  }
}
BENCHMARK(BM_LoadLayoutSection);

void BM_ReadSectionBytes(benchmark::State& state) {
  const SectionFile& file = Fixture();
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
