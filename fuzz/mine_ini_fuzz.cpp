// The mine's animation file "mine.ini" of any bytes, read by the mines of a small level: one
// swings through the hero and blows up, one far off keeps swinging, both drawn every few ticks
// over a 120-tick run. The file may name the tiny picture strip "strip.tga" (two frames) or
// nothing; odd frame counts, times, boxes and offsets must neither crash nor reach undefined
// behaviour.

#include <cstdint>
#include <vector>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/StoryFuzz.h"
#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 120;

struct Harness : wexo_fuzz::LevelHarness {
  Harness() : LevelHarness({"/data/objects/mine"}) {
    const std::vector<std::uint8_t> strip = wexo_fuzz::StripPicture();
    wexo_fuzz::WriteInput(strip.data(), strip.size(), "strip.tga");
    MapBuilder map;
    MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, 0, -1);
    MapProtoBuilder& mine = map.Proto(kTypeMine).Flags(kProtoCollides | kProtoUncelled | kProtoUnit);
    // Amplitudes and periods: tags 54, 55, 158 and 159.
    map.Object(mine).Position(-60, -20).Box(-8, -8, 16, 16).Layer(layer)
        .Prop(54, MapValue::Integer(MapKind::kS16, 80))
        .Prop(158, MapValue::Integer(MapKind::kS16, 300));
    map.Object(mine).Position(600, -100).Box(-8, -8, 16, 16).Layer(layer)
        .Prop(55, MapValue::Integer(MapKind::kS16, -40))
        .Prop(159, MapValue::Integer(MapKind::kS16, 200));
    map.Wall(-1500, 0, 1500, 0, 1);
    if (!map.Write(mapPath)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  wexo_fuzz::WriteInput(data, size, "data/objects/mine/mine.ini");
  harness->Run(kTicks);
  return 0;
}
