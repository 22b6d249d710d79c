// Seeds of map_fuzz, written by the map writer: the maps the reader's tests load (a minimal
// version 3 file, version 4 with settings, every type id once, folders with way points, grouped
// secret triggers, shared scenery) and a few of the files it rejects.

#include <cstdint>
#include <vector>

#include "game/world/CreateObject.h"
#include "tests/support/seeds/Seeds.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using Wexo::MapBuilder;
using Wexo::MapKind;
using Wexo::MapValue;

// Places a single object of type 200; its prototype and layer are created inside the call that
// uses them.
std::vector<std::uint8_t> MinimalVersion3() {
  MapBuilder map;
  map.Version(3).Size(800, 600);
  map.Object(map.Proto(200)).Position(10, 20).Box(0, 0, 32, 32).Layer(map.Layer("player"));
  return map.Bytes();
}

std::vector<std::uint8_t> Version4Settings() {
  MapBuilder map;
  map.Version(4).Settings({0x0F, 1, 300, 5, 3}).Size(4096, 1024).Header("settings");
  // The prototype and the layer are created once and kept by reference, so the four coins share
  // them, at x 0, 50, 100 and 150.
  Wexo::MapProtoBuilder& coin = map.Proto(1103).Image("coin.tga").FrameCount(8).Flags(0x0008);
  Wexo::MapLayerBuilder& layer = map.Layer("player");
  for (int i = 0; i < 4; ++i) map.Object(coin).Position(static_cast<float>(i * 50), 0).Box(-8, -8, 16, 16).Layer(layer);
  return map.Bytes();
}

// Places one object for each type id the factory lists, and varies flags, layer and parent by the
// running count so that the combinations mix without a table. A type added to the factory enters
// this seed by itself.
std::vector<std::uint8_t> EveryId() {
  MapBuilder map;
  // The references to both layers and the group are used after more items were added, so the
  // builder has to keep its items at fixed addresses.
  Wexo::MapLayerBuilder& back = map.Layer("back").Parallax(0.5f, 0.5f);
  Wexo::MapLayerBuilder& player = map.Layer("player");
  Wexo::MapObjectBuilder& group = map.Object(map.Proto(100));
  int placed = 0;
  for (std::int16_t type : Wexo::FactoryTypeIds()) {
    // Type 100 is already on the map as the group, and type 1 is left out. Skipping before the
    // count rises leaves no gaps in the row: the objects stand at x -600, -570, -540 and so on.
    if (type == 1 || type == 100) continue;
    Wexo::MapObjectBuilder& object =
        map.Object(map.Proto(type).Flags(placed % 2 == 0 ? 0x0008 : 0x0002).Polygon({0, 0, 1, 0, 1, 1, 0, 1, 0, 0}))
            .Position(static_cast<float>(placed * 30 - 600), 0)
            .Box(-10, -10, 20, 20)
            .Layer(placed % 3 == 0 ? back : player);
    // A multiple of 4 is even, so the grouped objects all carry flag 0x0008. Their layers still
    // vary, since the layer goes by remainders of 3.
    if (placed % 4 == 0) object.Parent(group);
    ++placed;
  }
  return map.Bytes();
}

// Builds two ropes, 200 apart, each a folder with three points that share one prototype.
std::vector<std::uint8_t> Ropes() {
  MapBuilder map;
  Wexo::MapLayerBuilder& player = map.Layer("player");
  Wexo::MapProtoBuilder& point = map.Proto(1108).Flags(0x0008);
  for (int rope = 0; rope < 2; ++rope) {
    Wexo::MapObjectBuilder& folder = map.Object(map.Proto(100)).Prop(48, MapValue::Integer(MapKind::kU8, 3));
    // The links are out of order on purpose: the points are stored at y 120, 40 and 80, and a
    // reader that keeps file order instead of sorting by property 99 gets a folded rope.
    for (std::uint32_t link : {3u, 1u, 2u}) {
      map.Object(point)
          .Position(static_cast<float>(rope * 200), static_cast<float>(link * 40))
          .Box(-2, -2, 4, 4)
          .Prop(99, MapValue::Integer(MapKind::kU32, link))
          .Parent(folder)
          .Layer(player);
    }
  }
  return map.Bytes();
}

// Two secrets share a folder and the third has no parent, so a reader that groups by folder should
// see one pair and one single.
std::vector<std::uint8_t> GroupedSecrets() {
  MapBuilder map;
  Wexo::MapProtoBuilder& secret = map.Proto(212).Flags(0x0008);
  Wexo::MapObjectBuilder& folder = map.Object(map.Proto(100));
  map.Object(secret).Position(0, 0).Box(0, 0, 50, 50).Parent(folder);
  map.Object(secret).Position(100, 0).Box(0, 0, 50, 50).Parent(folder);
  map.Object(secret).Position(300, 0).Box(0, 0, 50, 50);
  // The angle turns an 80 x 10 box on its side, which shows whether box and polygon are rotated
  // together.
  map.Object(map.Proto(1126).Polygon({-5, 0, 5, 0, 5, 5, -5, 5, 0, 0})).Position(0, 200).Box(0, 0, 80, 10).Angle(90);
  return map.Bytes();
}

// Two rocks share one prototype and stand edge to edge. Property 8 is set on the second object
// alone, so the two differ although their prototype is the same.
std::vector<std::uint8_t> SharedScenery() {
  MapBuilder map;
  Wexo::MapProtoBuilder& rock = map.Proto(200).Image("rock.tga").Flags(0x0200).ColorA({200, 100, 50, 255});
  Wexo::MapLayerBuilder& layer = map.Layer("player");
  map.Object(rock).Position(0, 0).Box(0, 0, 64, 64).Layer(layer);
  map.Object(rock).Position(64, 0).Box(0, 0, 64, 64).Layer(layer).Prop(8, MapValue::Integer(MapKind::kFlag, 1));
  return map.Bytes();
}

// One object of each effect type with its named properties, the waterfall's period 0.
std::vector<std::uint8_t> Effects() {
  MapBuilder map;
  Wexo::MapLayerBuilder& layer = map.Layer("player");
  // The types 202 and 203 get no effect property below, so they run on whatever defaults the
  // reader has.
  const std::int16_t types[] = {201, 202, 203, 204, 205, 210, 214, 1127};
  float x = 0;
  for (std::int16_t type : types) {
    Wexo::MapObjectBuilder& object =
        map.Object(map.Proto(type).Image("water.tga").Image2("flow.tga")).Position(x, 0).Box(0, 0, 128, 64).Layer(layer);
    // The step of 150 exceeds the box width of 128, so neighbouring effects do not overlap.
    x += 150;
    if (type == 201) object.Effect("depth", 0.5);
    // The negative period, the zero period of type 205 and the largest 32-bit integer for type 210
    // are the values most likely to upset arithmetic on them.
    if (type == 204) object.Effect("side", 1).Effect("sway_period_x", -500).Effect("bend_limit_x", 20).Effect("gain", 0.5);
    if (type == 205) object.Effect("flow_angle", 90).Effect("repeat_x", 1).Effect("period", 0).Effect("alpha", 200);
    if (type == 210) object.Effect("period", 1000).Effect("pulse_red", 2147483647).Effect("dim", 255);
    if (type == 214) object.Effect("off", 0);
    if (type == 1127) object.Effect("amplitude", 10).Effect("period", 1000);
  }
  return map.Bytes();
}

}  // namespace

// Coins of every kind number a map can hold, flying and placed, and gates with and without their
// flag and folder (a flag of another type id, two flags).
std::vector<std::uint8_t> CoinsAndGates() {
  MapBuilder map;
  Wexo::MapLayerBuilder& player = map.Layer("player");
  Wexo::MapProtoBuilder& placed = map.Proto(1103).Flags(0x0008);
  Wexo::MapProtoBuilder& flying = map.Proto(1118).Flags(0x0008);
  // Covers all values of the 8-bit kind property. Even kinds use the first prototype and odd ones
  // the second, at x from -500 to 520.
  for (int kind = 0; kind < 256; ++kind) {
    map.Object(kind % 2 == 0 ? placed : flying)
        .Position(static_cast<float>(kind * 4 - 500), 50)
        .Box(-8, -8, 16, 16)
        .Layer(player)
        .Prop(75, MapValue::Integer(MapKind::kU8, static_cast<std::uint32_t>(kind)))
        .Prop(157, MapValue::Integer(MapKind::kU16, static_cast<std::uint32_t>(kind * 300)));
  }
  Wexo::MapProtoBuilder& gate = map.Proto(1105).Flags(0x0008);
  Wexo::MapProtoBuilder& flag = map.Proto(1106).Flags(0x0008);
  Wexo::MapObjectBuilder& both = map.Object(map.Proto(100));
  map.Object(gate).Position(0, 0).Box(0, 0, 64, 64).Parent(both).Layer(player);
  map.Object(flag).Position(-20, 0).Box(0, 0, 16, 60).Parent(both).Layer(player);
  // A second flag in the same folder makes the gate's partner ambiguous.
  map.Object(flag).Position(-40, 0).Box(0, 0, 16, 60).Parent(both).Layer(player);
  Wexo::MapObjectBuilder& wrongFlag = map.Object(map.Proto(100));
  map.Object(gate).Position(200, 0).Box(0, 0, 64, 64).Parent(wrongFlag).Layer(player);
  // This folder does hold a second object, but of type 1104 and not 1106, so looking for any
  // sibling is not enough to find a flag.
  map.Object(map.Proto(1104)).Position(180, 0).Box(0, 0, 16, 60).Parent(wrongFlag).Layer(player);
  // Besides having no folder, this gate has a box of zero size.
  map.Object(gate).Position(400, 0).Box(0, 0, 0, 0).Layer(player);
  map.Object(map.Proto(1001)).Position(10, 10).Box(0, 0, 10, 10).Layer(player);
  return map.Bytes();
}

// Pads of every kind number with impulses and turn rates at their limits, each in a folder with a
// back; rope folders of 0, 1 and 2 points, coincident points, a member that is no way point and
// the three chain kinds; rolling stones with push durations 0 and 2^32 - 1; a barrel and a cannon.
std::vector<std::uint8_t> HoldersAndRollers() {
  MapBuilder map;
  Wexo::MapLayerBuilder& player = map.Layer("player");
  Wexo::MapProtoBuilder& pad = map.Proto(1102).Flags(0x0009);
  Wexo::MapProtoBuilder& back = map.Proto(209).Image("back.tga");
  for (int kind = 0; kind < 256; ++kind) {
    Wexo::MapObjectBuilder& folder = map.Object(map.Proto(100));
    const float x = static_cast<float>(kind * 8 - 1000);
    // The conditions on remainders of 2, 3 and 4 repeat every 12 kinds, so the extremes meet in
    // varied combinations. Kind 0 gets 32767, 0 and 65535 for properties 102, 69 and 136; kind 1
    // gets -32768, 65535 and 0.
    map.Object(pad).Position(x, 100).Box(-20, -10, 40, 20).Angle(static_cast<float>(kind)).Parent(folder).Layer(player)
        .Prop(70, MapValue::Integer(MapKind::kU8, static_cast<std::uint32_t>(kind)))
        .Prop(102, MapValue::Integer(MapKind::kS16, kind % 2 == 0 ? 32767 : -32768))
        .Prop(103, MapValue::Integer(MapKind::kS16, -32768))
        .Prop(67, MapValue::Integer(MapKind::kS16, 32767))
        .Prop(69, MapValue::Integer(MapKind::kU16, kind % 3 == 0 ? 0 : 65535))
        .Prop(136, MapValue::Integer(MapKind::kU16, kind % 4 == 0 ? 65535 : 0));
    map.Object(back).Position(x, 110).Box(-20, -10, 40, 20).Parent(folder).Layer(player);
  }
  Wexo::MapProtoBuilder& point = map.Proto(1109).Flags(0x0009);
  // Each list holds the y offsets of one rope's points: none, one, two at the same place (a length
  // of 0), two apart, and four.
  const std::vector<std::vector<float>> chains = {{}, {0}, {0, 0}, {0, 30}, {0, 30, 60, 90}};
  float x = -400;
  for (const std::vector<float>& chain : chains) {
    // Bit 0 sets property 100 and bit 1 property 101, so each chain is built with neither, either
    // and both. An empty chain still leaves its folder on the map.
    for (int flags = 0; flags < 4; ++flags) {
      Wexo::MapObjectBuilder& folder = map.Object(map.Proto(100));
      for (float y : chain) {
        Wexo::MapObjectBuilder& member = map.Object(point).Position(x, y - 300).Box(-5, -5, 10, 10).Parent(folder).Layer(player);
        if ((flags & 1) != 0) member.Prop(100, MapValue::Integer(MapKind::kFlag, 1));
        if ((flags & 2) != 0) member.Prop(101, MapValue::Integer(MapKind::kFlag, 1));
      }
      // Only the four-point chain is long enough, so its folders alone receive the extra member of
      // type 200, stored after the points.
      if (chain.size() > 2) map.Object(map.Proto(200)).Position(x, -200).Box(0, 0, 8, 8).Parent(folder).Layer(player);
      x += 40;
    }
  }
  Wexo::MapProtoBuilder& stone = map.Proto(1111).Flags(0x0009);
  // The 20 rope folders moved x from -400 to 400, so the stones stand at 440 and 480. The same
  // duration goes into both 32-bit properties.
  for (std::uint32_t duration : {0u, 0xFFFFFFFFu}) {
    map.Object(stone).Position(x += 40, 0).Box(-16, -16, 32, 32).Layer(player)
        .Prop(112, MapValue::Integer(MapKind::kS16, -32768))
        .Prop(113, MapValue::Integer(MapKind::kS16, 32767))
        .Prop(114, MapValue::Integer(MapKind::kU32, duration))
        .Prop(53, MapValue::Integer(MapKind::kU32, duration));
  }
  // x keeps rising inside the calls, to 520 here and 580 on the next line, so reordering these
  // statements moves the objects.
  map.Object(map.Proto(1112).Flags(0x0009)).Position(x += 40, 0).Box(-16, -16, 32, 32).Layer(player);
  map.Object(map.Proto(1115).Flags(0x0009)).Position(x += 60, 0).Box(-20, -20, 40, 40).Layer(player);
  map.Object(map.Proto(1001)).Position(10, 10).Box(0, 0, 10, 10).Layer(player);
  // Spans the whole row of pads, ropes and rollers, whose x positions run from -1000 to 1040.
  map.Wall(-1200, 40, 1200, 40, 3);
  return map.Bytes();
}

// Adds the maps built above first, then files made to be rejected.
WEXO_SEEDS(map) {
  sink.Add("holders_and_rollers", HoldersAndRollers());
  sink.Add("effects", Effects());
  sink.Add("coins_and_gates", CoinsAndGates());
  sink.Add("minimal_version3", MinimalVersion3());
  sink.Add("version4_settings", Version4Settings());
  sink.Add("every_id", EveryId());
  sink.Add("ropes", Ropes());
  sink.Add("grouped_secrets", GroupedSecrets());
  sink.Add("shared_scenery", SharedScenery());

  MapBuilder shortRecord;
  // Unchecked comes before the false values in these three builders, so that the writer puts them
  // into the file as given.
  shortRecord.Unchecked();
  shortRecord.Object(shortRecord.Proto(200)).Length(20);
  sink.Add("short_object_record", shortRecord.Bytes());
  MapBuilder counts;
  // The counts promise thousands of records while the map has none, so they must be checked
  // against the file's size before space is reserved.
  counts.Unchecked().Counts(65535, 30000, 30000, 2000);
  sink.Add("counts_past_the_end", counts.Bytes());
  MapBuilder cycle;
  cycle.Unchecked();
  Wexo::MapProtoBuilder& folder = cycle.Proto(100);
  // Counted from 1, the first two objects name each other as parent and the third hangs on the
  // first. A walk up the parents from any of them goes round for ever unless the reader detects
  // the loop.
  cycle.Object(folder).ParentIndex(2);
  cycle.Object(folder).ParentIndex(1);
  cycle.Object(cycle.Proto(200)).ParentIndex(1);
  sink.Add("parent_cycle", cycle.Bytes());
  std::vector<std::uint8_t> cut = EveryId();
  // Half the file is gone, but what the first half declares about the rest is unchanged, so
  // offsets and counts now lead past the end.
  cut.resize(cut.size() / 2);
  sink.Add("cut_in_half", cut);
}
