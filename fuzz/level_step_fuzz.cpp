// A running level on walls and input of any bytes. The input is a ".wrf" image after its
// 32-bit little-endian length, then an input timeline. A small map with the scripted hero and
// walking bodies is loaded with that ".wrf" beside it and steps 200 ticks on the timeline (a
// timeline that does not parse is dropped whole). Hostile walls (huge, zero-length, not finite)
// must never crash a probe, and every body stays finite or is held by the walls it got.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzLevelRun.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/ObjectTypes.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/ScriptedBodies.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 200;

// The map, written once: the hero and four bodies over the middle of a 4000 x 2000 level.
const std::string& MapPath() {
  static const std::string path = [] {
    MapBuilder map;
    map.Size(4000, 2000);
    MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
    MapProtoBuilder& body = map.Proto(1107).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
    map.Object(hero).Position(0, 0).Box(-20, -40, 40, 80);
    for (int i = 0; i < 4; ++i) map.Object(body).Position(-300.0f + 150.0f * static_cast<float>(i), -50).Box(-16, -16, 32, 32);
    const std::string mapPath = wexo_fuzz::FuzzFolder() + "/level.map";
    if (!map.Write(mapPath)) std::abort();
    RegisterLevelObjectClasses();
    RegisterScriptedBodies();
    return mapPath;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& map = MapPath();
  std::uint32_t length = 0;
  std::size_t at = 0;
  if (size >= 4) {
    length = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
             static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    at = 4;
  }
  const std::size_t wrfSize = std::min<std::size_t>(length, size - at);
  wexo_fuzz::WriteInput(data + at, wrfSize, "level.wrf");
  at += wrfSize;
  std::vector<TimelineEvent> events;
  TimelineError error;
  const std::string_view text(reinterpret_cast<const char*>(data + at), size - at);
  if (!ParseTimeline(text, events, error)) events.clear();

  wexo_fuzz::LevelHarness::KeepCachesFromThirdRun();
  LevelRunner runner;
  runner.Load(map);
  runner.SetTimeline(std::move(events));
  for (int tick = 0; tick < kTicks; ++tick) runner.Tick();
  runner.Report();
  return 0;
}
