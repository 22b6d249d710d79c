// The hero's cat.ini of any bytes. The input becomes "data\objects\hero\cat.ini" beside a fixed
// sound table in the target's data folder, with the INI cache dropped first; a small level with
// the hero on a floor then loads (the hero's Init and Reset read the file) and runs up to 300 ticks of
// a fixed key and pointer timeline, drawn every few ticks onto a memory image. Missing or odd
// sections, 0 or 65535 frames, time 0 and huge boxes must neither crash nor divide by zero.
// The input's last byte picks how long the run is (RunLength.h).

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/core/ObjectTypes.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 300;

// Runs right, jumps twice, slinks, then steers by the pointer in mouse mode.
std::vector<TimelineEvent> Timeline() {
  using E = TimelineEvent;
  return {
      {10, E::kKey, 1, 0, 0, true},     {200, E::kKey, 4, 0, 0, true},   {400, E::kKey, 4, 0, 0, false},
      {500, E::kKey, 4, 0, 0, true},    {800, E::kKey, 1, 0, 0, false},  {900, E::kKey, 3, 0, 0, true},
      {1500, E::kKey, 3, 0, 0, false},  {1600, E::kMouse, 1, 0, 0, false}, {1700, E::kPointer, 0, 700, 100, false},
      {2500, E::kPointer, 0, 100, 550, false},
  };
}

// The hero on a floor with a slope ahead.
struct Harness : wexo_fuzz::LevelHarness {
  Harness()
      : LevelHarness({"/data/objects/hero"},
                     "[default]\r\nvol=1\r\n[HERO_LAND]\r\nname=land\r\n[HERO_AIR_CHARGE]\r\nname=air\r\n") {
    MapBuilder map;
    wexo_fuzz::PlayerLayerWithHero(map, 0, -100);
    map.Wall(-1500, 0, 1500, 0, 1);
    map.Wall(300, 0, 700, -200, 1);
    if (!map.Write(mapPath)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  wexo_fuzz::WriteInput(data, size, "data/objects/hero/cat.ini");
  harness->Run(ticks, Timeline());
  return 0;
}
