// The property values of one elevator (with a path folder of 0 to 8 points), one cloud, one
// falling plate and one breaking group, all from the input (little-endian, missing bytes read
// 0), in a level built with the map writer; up to 1000 ticks with scripted touches and strikes, drawn
// every few ticks. Extreme values, coincident points and non-finite floats must neither crash
// nor reach undefined behaviour.
// The input's last byte picks how long the run is (RunLength.h).

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/core/ObjectTypes.h"
#include "game/objects/cDestroySurface.h"
#include "game/objects/cElevator.h"
#include "game/objects/cFallSurface.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 1000;
constexpr std::uint16_t kUnit = kProtoCollides | kProtoUncelled | kProtoUnit;

// Reads the input in order; past its end every value is 0.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  std::uint32_t Bytes(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++mAt) {
      if (mAt < mSize) value |= static_cast<std::uint32_t>(mData[mAt]) << (8 * i);
    }
    return value;
  }
  MapValue Int(MapKind kind, int n, bool isSigned) {
    const std::uint32_t raw = Bytes(n);
    std::int64_t value = raw;
    if (isSigned && n == 2) value = static_cast<std::int16_t>(raw);
    if (isSigned && n == 4) value = static_cast<std::int32_t>(raw);
    return MapValue::Integer(kind, value);
  }
  MapValue Float() {
    const std::uint32_t raw = Bytes(4);
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return MapValue::Real(MapKind::kFloat, value);
  }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mAt = 0;
};

struct Harness : wexo_fuzz::LevelHarness {
  Harness() : LevelHarness({}, kBoxSounds) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  Reader in(data, size);
  MapBuilder map;
  MapLayerBuilder& layer = wexo_fuzz::PlayerLayerWithHero(map, 0, -200);

  // The elevator: tags 53 to 66, then the path folder's point count and points.
  MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder)).Layer(layer);
  MapObjectBuilder& elevator =
      map.Object(map.Proto(cElevator::kTypeId).Flags(kUnit)).Position(0, 0).Box(-50, -10, 100, 20).Layer(layer).Parent(folder);
  const struct {
    std::int16_t tag;
    MapKind kind;
    int bytes;
    bool isSigned;
  } tags[] = {{53, MapKind::kU32, 4, false}, {54, MapKind::kS16, 2, true}, {55, MapKind::kS16, 2, true},
              {56, MapKind::kS32, 4, true},  {57, MapKind::kU8, 1, false}, {58, MapKind::kS16, 2, true},
              {59, MapKind::kS32, 4, true},  {60, MapKind::kS16, 2, true}, {61, MapKind::kS32, 4, true},
              {62, MapKind::kS16, 2, true},  {63, MapKind::kS16, 2, true}, {64, MapKind::kU8, 1, false},
              {65, MapKind::kU8, 1, false},  {66, MapKind::kU8, 1, false}};
  for (const auto& t : tags) elevator.Prop(t.tag, in.Int(t.kind, t.bytes, t.isSigned));
  const std::uint32_t points = in.Bytes(1) % 9;
  for (std::uint32_t i = 0; i < points; ++i) {
    const auto x = static_cast<std::int16_t>(in.Bytes(2));
    const auto y = static_cast<std::int16_t>(in.Bytes(2));
    map.Object(map.Proto(kTypeWayPoint)).Position(x, y).Layer(layer).Parent(folder);
  }

  // The cloud: speeds, sway periods and amplitudes.
  MapObjectBuilder& cloud = map.Object(map.Proto(213).Flags(kUnit)).Position(0, -300).Box(0, 0, 128, 64).Layer(layer);
  cloud.Prop(124, in.Float()).Prop(125, in.Float());
  cloud.Prop(165, in.Int(MapKind::kS32, 4, true)).Prop(166, in.Int(MapKind::kS32, 4, true));
  cloud.Prop(167, in.Float()).Prop(168, in.Float());

  // The plate: shakes and fall delay, its edges as walls.
  map.Object(map.Proto(cFallSurface::kTypeId).Flags(kUnit | kProtoEdgeSegments)).Position(200, 0).Box(0, 0, 64, 16)
      .Layer(layer)
      .Prop(126, in.Int(MapKind::kS16, 2, true))
      .Prop(127, in.Int(MapKind::kS16, 2, true))
      .Prop(137, in.Int(MapKind::kU32, 4, false));
  map.Wall(200, 0, 264, 0, 0x9);

  // The breaking group: the flag bits of its pieces and whether it sits in a nested folder.
  const std::uint32_t shape = in.Bytes(1);
  std::uint16_t pieceFlags = kUnit;
  if ((shape & 1) != 0) pieceFlags |= kProtoCarried40;
  if ((shape & 2) != 0) pieceFlags |= kProtoEdgeSegments;
  if ((shape & 4) != 0) pieceFlags |= kProtoTiled;
  MapObjectBuilder& group = map.Object(map.Proto(kTypeFolder)).Layer(layer);
  MapObjectBuilder& inner = map.Object(map.Proto(kTypeFolder)).Layer(layer).Parent(group);
  MapProtoBuilder& piece = map.Proto(cDestroySurface::kTypeId).Flags(pieceFlags);
  for (int i = 0; i < 3; ++i) {
    const float x = -300.0f + 64.0f * static_cast<float>(i);
    map.Object(piece).Position(x, 0).Box(0, 0, 64, 16).Layer(layer).Parent((shape & 8) != 0 ? inner : group);
    map.Wall(x, 0, x + 64, 0, 0x9);
  }
  if (!wexo_fuzz::WriteMap(map, harness->mapPath)) std::abort();

  harness->Run(ticks, {}, [](LevelRunner& runner, int tick) {
    cLevel* level = runner.context().mLevel;
    if (level == nullptr || tick % 37 != 0) return;
    cHero* hero = runner.context().mHero;
    for (cInstance* object : level->mObjects) {
      if (object == nullptr || !object->IsAlive()) continue;
      const std::int16_t type = object->TypeId();
      if (type == cDestroySurface::kTypeId || type == cFallSurface::kTypeId) object->Hit(0, hero, {0, 0}, 1);
      if (type == cElevator::kTypeId && hero != nullptr) object->OnTouch(hero);
    }
  });
  return 0;
}
