// Any bytes as a preset file, read both as a bird's and as a fish's preset: one bomb bird and
// one fish of kind 0 then fly and swim up to 300 ticks beside the hero, drawn every few ticks.
// Non-finite, huge and over-long values must neither crash nor reach undefined behaviour.
// The input's last byte picks how long the run is (RunLength.h).

#include <cstdint>
#include <string>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/core/ObjectTypes.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 300;
constexpr std::uint16_t kUnitFlags = kProtoCollides | kProtoUncelled | kProtoUnit;

struct Harness : wexo_fuzz::LevelHarness {
  Harness() : LevelHarness({"/data/objects/ride_bomb", "/data/objects/fish"}) {
    MapBuilder map;
    MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, 0, -10);
    map.Object(map.Proto(kTypeBombBird).Flags(kUnitFlags)).Position(0, -200).Box(-10, -10, 20, 20).Layer(layer)
        .Effect("patrol_x", 1).Effect("patrol_y", 30).Effect("period", 500).Effect("wait", 100);
    map.Object(map.Proto(kTypeFish).Flags(kUnitFlags)).Position(60, -80).Box(-10, -10, 20, 20).Layer(layer)
        .Effect("patrol_x", 100).Effect("patrol_y", 20).Effect("period", 400).Effect("jump_height", -60)
        .Effect("boost_reach", 200);
    map.Wall(-1500, 0, 1500, 0, 1);
    map.Wall(200, 0, 200, -100, 1);
    if (!map.Write(mapPath)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  wexo_fuzz::WriteInput(data, size, "data/objects/ride_bomb/ride_bomb.ini");
  wexo_fuzz::WriteInput(data, size, "data/objects/fish/fish.ini");
  harness->Run(ticks);
  return 0;
}
