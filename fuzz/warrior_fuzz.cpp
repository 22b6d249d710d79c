// A walking warrior of any map properties and any preset file. The first 13 bytes are its
// properties (kind, idle time, kind value, patrol ranges x and y, little-endian; missing bytes
// read 0); the rest becomes the kind's preset file (the dog's for kinds without one). A small
// level with the hero nearby then loads and runs 300 ticks, drawn after every tick. Extreme
// values must neither crash nor reach undefined behaviour, however far they drive the warrior.

#include <cstdint>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/enemies/cWarrior.h"
#include "game/screens/LevelObjectClasses.h"
#include "game/world/IniReader.h"
#include "game/world/ObjectTypes.h"
#include "game/world/SoundTable.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 300;
constexpr std::size_t kPropertyBytes = 13;
constexpr const char* kPresetFolders[] = {"dog", "panda", "hiena", "archer", "hippo",
                                          "beaver", "hedgehog", "turtle", "bars"};

std::uint32_t Little(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::size_t k = at + static_cast<std::size_t>(i);
    if (k < size) value |= static_cast<std::uint32_t>(data[k]) << (8 * i);
  }
  return value;
}

struct Harness {
  Harness() {
    const std::string root = wexo_fuzz::FuzzFolder();
    plat::mkdir((root + "/data").c_str());
    plat::mkdir((root + "/data/sound").c_str());
    plat::mkdir((root + "/data/objects").c_str());
    for (const char* folder : kPresetFolders) plat::mkdir((root + "/data/objects/" + folder).c_str());
    const std::string sounds = "[default]\r\nvol=1\r\n[HERO_MONSTER]\r\nname=monster\r\n";
    wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(sounds.data()), sounds.size(),
                          "data/sound/sound.ini");
    mapPath = root + "/level.map";
    RegisterLevelObjectClasses();
    target.Create(320, 240);
  }
  w32::testing::NullHostSession host;
  WexoAppBase app;
  std::string mapPath;
  MemoryImage target;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const auto kind = static_cast<std::uint8_t>(Little(data, size, 0, 1));
  MapBuilder map;
  map.Size(4000, 2000);
  MapLayerBuilder& layer = map.Layer("player");
  map.Object(map.Proto(kTypeHero)).Position(120, -10).Box(-10, -40, 20, 40).Layer(layer);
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
  if (!map.Write(harness->mapPath)) std::abort();
  const std::size_t skip = size < kPropertyBytes ? size : kPropertyBytes;
  const std::string folder = kPresetFolders[kind < kWarriorKindCount ? kind : 0];
  const std::string preset = "data/objects/" + folder + "/" + folder + ".ini";
  wexo_fuzz::WriteInput(data + skip, size - skip, preset.c_str());
  Graphics graphics(&harness->target);
  LevelRunOptions options;
  options.graphics = &graphics;
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    LoadSoundTable();
    LevelRunner runner(options);
    runner.Load(harness->mapPath);
    for (int tick = 0; tick < kTicks; ++tick) runner.Tick();
  });
  FreeSoundTable();
  IniFreeCache();
  return 0;
}
