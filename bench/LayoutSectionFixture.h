#pragma once
// The layout section the layout benchmark and the instruction counter both load: 300 objects of
// 8 properties each (a root and 299 sprites), their 8 images already in the table, so a load
// measures the record walk, the factory and the property parser and never an image decode.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/screens/layout/LayoutFile.h"
#include "graphics/Image.h"
#include "tools/makelayout/LayoutWriter.h"

namespace wexo_bench {

inline constexpr const char* kLayoutSectionName = "mnBench";

class LayoutBenchImage : public Wexo::Image {
 public:
  LayoutBenchImage() {
    mWidth = 16;
    mHeight = 16;
  }
};

inline Wexo::Image* LoadLayoutBenchImage(const std::string&) { return new LayoutBenchImage(); }

struct LayoutSectionFile {
  std::string path;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// Writes the file once, loads it as the layout file and preloads its images. The file stays while
// the program runs: a section load reopens it.
inline const LayoutSectionFile& LayoutSectionFixture() {
  static const LayoutSectionFile file = [] {
    LayoutSectionFile made;
    made.path = (std::filesystem::temp_directory_path() / "layout_bench.dtm").string();
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection(kLayoutSectionName).Node(kLayoutSectionName, 1, 0);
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
    Wexo::SetLayoutImageLoader(&LoadLayoutBenchImage);
    if (!Wexo::LoadLayoutFileFrom(made.path)) std::abort();
    Wexo::LoadPreloadImages();
    // The table's images go before the leak check at exit.
    std::atexit([] { Wexo::FreeLayoutFile(); });
    return made;
  }();
  return file;
}

}  // namespace wexo_bench
