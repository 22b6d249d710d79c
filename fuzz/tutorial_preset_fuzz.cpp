// The tutorial characters' preset file "tutorial.ini" with any bytes: two signs and the hero
// walking past them, 500 ticks drawn after every tick. Missing, negative or huge values must
// neither crash nor reach undefined behaviour; a negative talk period only plays the talk sound
// every tick.

#include <cstdint>
#include <string>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/objects/cTutorial.h"
#include "game/screens/LevelObjectClasses.h"
#include "game/world/IniReader.h"
#include "game/world/ObjectTypes.h"
#include "game/world/SoundTable.h"
#include "game/world/cHero.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/EffectKeys.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 500;

struct Harness {
  Harness() {
    const std::string root = wexo_fuzz::FuzzFolder();
    plat::mkdir((root + "/data").c_str());
    plat::mkdir((root + "/data/sound").c_str());
    plat::mkdir((root + "/data/objects").c_str());
    plat::mkdir((root + "/data/objects/tutorial").c_str());
    const std::string sounds = "[default]\r\nvol=1\r\n[BOX]\r\nname=box\r\n";
    wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(sounds.data()), sounds.size(),
                          "data/sound/sound.ini");
    RegisterLevelObjectClasses();
    target.Create(320, 240);
    MapBuilder map;
    map.Size(4000, 2000);
    MapLayerBuilder& layer = map.Layer("player");
    map.Object(map.Proto(kTypeHero)).Position(-600, -10).Box(-10, -40, 20, 40).Layer(layer);
    MapProtoBuilder& sign = map.Proto(cTutorial::kTypeId).Flags(kProtoCollides | kProtoUncelled | kProtoUnit);
    map.Object(sign).Position(0, -60).Box(0, 0, 40, 60).Layer(layer).Prop(kTutorialMessageTag, TutorialMessage("a"));
    map.Object(sign).Position(300, -60).Box(0, 0, 40, 60).Layer(layer).Prop(kTutorialMessageTag, TutorialMessage("b"));
    map.Wall(-1500, 0, 1500, 0, 1);
    mapPath = root + "/level.map";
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
  wexo_fuzz::WriteInput(data, size, "data/objects/tutorial/tutorial.ini");
  Graphics graphics(&harness->target);
  LevelRunOptions options;
  options.graphics = &graphics;
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    LoadSoundTable();
    LevelRunner runner(options);
    runner.Load(harness->mapPath);
    for (int tick = 0; tick < kTicks; ++tick) {
      // The hero walks past both signs and back.
      if (cHero* hero = runner.context().mHero) {
        hero->mX = -600.0f + static_cast<float>(tick < kTicks / 2 ? tick : kTicks - tick) * 6.0f;
        hero->mY = -10;
      }
      runner.Tick();
    }
  });
  FreeSoundTable();
  IniFreeCache();
  return 0;
}
