// The tutorial characters' preset file "tutorial.ini" with any bytes: two signs and the hero
// walking past them, up to 200 ticks drawn every few ticks. Missing, negative or huge values must
// neither crash nor reach undefined behaviour; a negative talk period only plays the talk sound
// every tick.
// The input's last byte picks how long the run is (RunLength.h).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/core/ObjectTypes.h"
#include "game/objects/cTutorial.h"
#include "game/world/cHero.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/EffectKeys.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 200;

struct Harness : wexo_fuzz::LevelHarness {
  Harness() : LevelHarness({"/data/objects/tutorial"}, kBoxSounds) {
    MapBuilder map;
    MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, -600, -10);
    MapProtoBuilder& sign = map.Proto(cTutorial::kTypeId).Flags(kProtoCollides | kProtoUncelled | kProtoUnit);
    map.Object(sign).Position(0, -60).Box(0, 0, 40, 60).Layer(layer).Prop(kTutorialMessageTag, TutorialMessage("a"));
    map.Object(sign).Position(300, -60).Box(0, 0, 40, 60).Layer(layer).Prop(kTutorialMessageTag, TutorialMessage("b"));
    map.Wall(-1500, 0, 1500, 0, 1);
    if (!map.Write(mapPath)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  wexo_fuzz::WriteInput(data, size, "data/objects/tutorial/tutorial.ini");
  // The hero walks past both signs and back.
  harness->Run(ticks, {}, [](LevelRunner& runner, int tick) {
    if (cHero* hero = runner.context().mHero) {
      hero->mX = -600.0f + static_cast<float>(tick < kTicks / 2 ? tick : kTicks - tick) * 12.0f;
      hero->mY = -10;
    }
  });
  return 0;
}
