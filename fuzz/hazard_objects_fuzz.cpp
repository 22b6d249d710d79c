// The input's bytes become the map properties of a bird, a fish, a mine, a press, a spike and a
// trap (each value little-endian, in the order of the table below; missing bytes read 0), and
// what follows them becomes the trap's sound file. A code-built level with the hero among them
// then runs up to 300 ticks, drawn every few ticks. Any value of each property's type (kinds 0-255,
// periods and times of 0, negative amplitudes, int16 extremes, a fuse of -1, a burst of 65535)
// must neither crash nor reach undefined behaviour.
// The input's last byte picks how long the run is (RunLength.h).

#include <cstdint>
#include <string>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/core/ObjectTypes.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cMine.h"
#include "game/enemies/cPressUnit.h"
#include "game/enemies/cSpike.h"
#include "game/enemies/cTrap.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 300;
constexpr std::uint16_t kUnitFlags = kProtoCollides | kProtoUncelled | kProtoUnit;

struct Key {
  std::int16_t type;
  const char* name;
  // Bytes read; a negative count reads a signed value of that many bytes.
  int bytes;
};

constexpr Key kKeys[] = {
    {kTypeBombBird, "kind", 1},      {kTypeBombBird, "wait", 2},        {kTypeBombBird, "period", 2},
    {kTypeBombBird, "patrol_x", -2}, {kTypeBombBird, "patrol_y", -2},   {kTypeBombBird, "kind_value", 4},
    {kTypeFish, "kind", 1},          {kTypeFish, "wait", 2},            {kTypeFish, "period", 2},
    {kTypeFish, "boost_reach", 2},   {kTypeFish, "jump_power", 2},      {kTypeFish, "jump_height", -2},
    {kTypeFish, "patrol_x", -2},     {kTypeFish, "patrol_y", -2},       {kTypeFish, "kind_value", 4},
    {kTypeMine, "phase", 4},         {kTypeMine, "amplitude_x", -2},    {kTypeMine, "amplitude_y", -2},
    {kTypeMine, "period_x", -2},     {kTypeMine, "period_y", -2},       {kTypePress, "travel_x", -2},
    {kTypePress, "travel_y", -2},    {kTypePress, "down_time", 2},      {kTypePress, "back_time", 2},
    {kTypePress, "hold_time", 2},    {kTypePress, "wait_time", 2},      {kTypePress, "start_offset", 2},
    {kTypePress, "start_state", 1},  {kTypeSpike, "kind", 1},           {kTypeTrap, "kind", 1},
    {kTypeTrap, "trigger_range_x", -2}, {kTypeTrap, "trigger_range_y", -2}, {kTypeTrap, "shake_x", -2},
    {kTypeTrap, "shake_y", -2},      {kTypeTrap, "spin", 1},            {kTypeTrap, "bounce", 1},
    {kTypeTrap, "keep_part", 1},     {kTypeTrap, "kickable", 1},        {kTypeTrap, "rearm_delay", -4},
    {kTypeTrap, "grow_time", -4},    {kTypeTrap, "shake_time", -4},     {kTypeTrap, "trigger_time", -4},
    {kTypeTrap, "launch_x", -2},     {kTypeTrap, "launch_y", -2},       {kTypeTrap, "random_x", -2},
    {kTypeTrap, "random_y", -2},     {kTypeTrap, "accel_x", -2},        {kTypeTrap, "accel_y", -2},
    {kTypeTrap, "max_speed", -2},    {kTypeTrap, "fuse", -4},           {kTypeTrap, "burst_count", 2},
    {kTypeTrap, "pause_time", 4},
};

double Value(const std::uint8_t* data, std::size_t size, std::size_t& at, int bytes) {
  const int n = bytes < 0 ? -bytes : bytes;
  const std::uint32_t value = wexo_fuzz::Little(data, size, at, n);
  at += static_cast<std::size_t>(n);
  if (bytes == -2) return static_cast<std::int16_t>(value);
  if (bytes == -4) return static_cast<std::int32_t>(value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* harness = new wexo_fuzz::LevelHarness({"/data/objects/trap"});
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  MapBuilder map;
  MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, 0, -10);
  struct Place {
    std::int16_t type;
    float x;
    float y;
  };
  const Place places[] = {{kTypeBombBird, 0, -200}, {kTypeFish, 60, -80},  {kTypeMine, -60, -60},
                          {kTypePress, 120, -140},  {kTypeSpike, -120, -10}, {kTypeTrap, 30, -160}};
  std::size_t at = 0;
  for (const Place& p : places) {
    MapObjectBuilder& object = map.Object(map.Proto(p.type).Flags(kUnitFlags))
                                   .Position(p.x, p.y)
                                   .Box(-10, -10, 20, 20)
                                   .Layer(layer);
    for (const Key& key : kKeys) {
      if (key.type == p.type) object.Effect(key.name, Value(data, size, at, key.bytes));
    }
  }
  map.Wall(-1500, 0, 1500, 0, 1);
  map.Wall(200, 0, 200, -100, 1);
  if (!wexo_fuzz::WriteMap(map, harness->mapPath)) std::abort();
  const std::size_t skip = at < size ? at : size;
  wexo_fuzz::WriteInput(data + skip, size - skip, "data/objects/trap/trap.ini");
  harness->Run(ticks);
  return 0;
}
