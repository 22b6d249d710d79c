// Any bytes as a preset file, read both as a bird's and as a fish's preset: one bomb bird and
// one fish of kind 0 then fly and swim 300 ticks beside the hero, drawn after every tick.
// Non-finite, huge and over-long values must neither crash nor reach undefined behaviour.

#include <cstdint>
#include <string>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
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
constexpr std::uint16_t kUnitFlags = kProtoCollides | kProtoUncelled | kProtoUnit;

struct Harness {
  Harness() {
    const std::string root = wexo_fuzz::FuzzFolder();
    for (const char* dir : {"/data", "/data/sound", "/data/objects", "/data/objects/ride_bomb", "/data/objects/fish"}) {
      plat::mkdir((root + dir).c_str());
    }
    const std::string sounds = "[default]\r\nvol=1\r\n[HERO_MONSTER]\r\nname=monster\r\n";
    wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(sounds.data()), sounds.size(),
                          "data/sound/sound.ini");
    mapPath = root + "/level.map";
    RegisterLevelObjectClasses();
    target.Create(320, 240);
    MapBuilder map;
    map.Size(4000, 2000);
    MapLayerBuilder& layer = map.Layer("player");
    map.Object(map.Proto(kTypeHero)).Position(0, -10).Box(-10, -40, 20, 40).Layer(layer);
    map.Object(map.Proto(kTypeBombBird).Flags(kUnitFlags)).Position(0, -200).Box(-10, -10, 20, 20).Layer(layer)
        .Effect("patrol_x", 1).Effect("patrol_y", 30).Effect("period", 500).Effect("wait", 100);
    map.Object(map.Proto(kTypeFish).Flags(kUnitFlags)).Position(60, -80).Box(-10, -10, 20, 20).Layer(layer)
        .Effect("patrol_x", 100).Effect("patrol_y", 20).Effect("period", 400).Effect("jump_height", -60)
        .Effect("boost_reach", 200);
    map.Wall(-1500, 0, 1500, 0, 1);
    map.Wall(200, 0, 200, -100, 1);
    if (!map.Write(mapPath)) std::abort();
  }
  w32::testing::NullHostSession host;
  WexoAppBase app;
  std::string mapPath;
  MemoryImage target;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  wexo_fuzz::WriteInput(data, size, "data/objects/ride_bomb/ride_bomb.ini");
  wexo_fuzz::WriteInput(data, size, "data/objects/fish/fish.ini");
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
