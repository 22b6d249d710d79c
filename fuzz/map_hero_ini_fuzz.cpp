// The world map token's animation file "map_hero.ini" of any bytes, read by a token placed in a
// small level: it appears (its frame drawn as a fading quad), walks to three targets left and
// right (the walking and idle animations, mirrored), and vanishes, drawn every few ticks over a
// 200-tick run. The file may name the tiny picture strip "strip.tga" (two frames) or nothing;
// odd frame counts, times, boxes and offsets must neither crash nor reach undefined behaviour.

#include <cstdint>
#include <vector>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/StoryFuzz.h"
#include "game/core/ObjectTypes.h"
#include "game/screens/map/cMapHero.h"
#include "game/world/cLevel.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 200;

struct Harness : wexo_fuzz::LevelHarness {
  Harness() : LevelHarness({"/data/objects/map_hero"}) {
    const std::vector<std::uint8_t> strip = wexo_fuzz::StripPicture();
    wexo_fuzz::WriteInput(strip.data(), strip.size(), "strip.tga");
    MapBuilder map;
    MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, 0, -1);
    map.Object(map.Proto(kTypeMapHero).Flags(kProtoCollides | kProtoUncelled | kProtoUnit))
        .Position(40, -30)
        .Box(-10, -20, 20, 20)
        .Layer(layer);
    map.Wall(-1500, 0, 1500, 0, 1);
    if (!map.Write(mapPath)) std::abort();
  }
};

cMapHero* FindToken(LevelRunner& runner) {
  cLevel* level = runner.context().mLevel;
  if (level == nullptr) return nullptr;
  for (cInstance* object : level->mObjects) {
    if (auto* token = dynamic_cast<cMapHero*>(object)) return token;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  wexo_fuzz::WriteInput(data, size, "data/objects/map_hero/map_hero.ini");
  harness->Run(kTicks, {}, [](LevelRunner& runner, int tick) {
    // The appearing fade is cut short; the walks then alternate direction.
    static constexpr float kTargets[] = {120, -80, 60};
    if (tick % 40 != 20) return;
    cMapHero* token = FindToken(runner);
    if (token == nullptr) return;
    const int step = tick / 40;
    if (step < 3) {
      token->mMapState = cMapHero::WALKING;
      token->mTargetX = kTargets[step];
      token->mTargetY = -30.0f + 10.0f * static_cast<float>(step);
      token->mArrived = false;
    } else if (step == 3) {
      token->mMapState = cMapHero::VANISHING;
      token->mTimer = 0;
    }
  });
  return 0;
}
