// A walking warrior of any map properties and any preset file. The first 13 bytes are its
// properties (kind, idle time, kind value, patrol ranges x and y, little-endian; missing bytes
// read 0); the rest becomes the kind's preset file (the dog's for kinds without one). A small
// level with the hero nearby then loads and runs up to 300 ticks, drawn every few ticks. Extreme
// values must neither crash nor reach undefined behaviour, however far they drive the warrior.
// The input's last byte picks how long the run is (RunLength.h).

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/core/ObjectTypes.h"
#include "game/enemies/cWarrior.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;
using wexo_fuzz::Little;

constexpr int kTicks = 300;
constexpr std::size_t kPropertyBytes = 13;
constexpr const char* kPresetFolders[] = {"dog", "panda", "hiena", "archer", "hippo",
                                          "beaver", "hedgehog", "turtle", "bars"};

// The fuzz folder with a preset folder for each warrior kind.
std::vector<std::string> PresetFolders() {
  std::vector<std::string> folders;
  for (const char* folder : kPresetFolders) folders.push_back(std::string("/data/objects/") + folder);
  return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* harness = new wexo_fuzz::LevelHarness(PresetFolders());
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  const auto kind = static_cast<std::uint8_t>(Little(data, size, 0, 1));
  MapBuilder map;
  MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, 120, -10);
  map.Object(map.Proto(kTypeWarrior).Flags(kProtoCollides | kProtoUncelled | kProtoUnit))
      .Position(0, -20)
      .Box(-10, -40, 20, 40)
      .Layer(layer)
      .Effect("kind", kind)
      .Effect("idle_time", Little(data, size, 1, 4))
      .Effect("kind_value", Little(data, size, 5, 4))
      .Effect("patrol_x", static_cast<std::int16_t>(Little(data, size, 9, 2)))
      .Effect("patrol_y", static_cast<std::int16_t>(Little(data, size, 11, 2)));
  map.Wall(-1500, 0, 1500, 0, 1);
  map.Wall(300, 0, 300, -100, 1);
  map.Wall(-400, -60, -200, -60, 0);
  if (!wexo_fuzz::WriteMap(map, harness->mapPath)) std::abort();
  const std::size_t skip = size < kPropertyBytes ? size : kPropertyBytes;
  const std::string folder = kPresetFolders[kind < kWarriorKindCount ? kind : 0];
  const std::string preset = "data/objects/" + folder + "/" + folder + ".ini";
  wexo_fuzz::WriteInput(data + skip, size - skip, preset.c_str());
  harness->Run(ticks);
  return 0;
}
