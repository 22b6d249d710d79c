/*
 * Builds synthetic levels from a seed and a few counts, and writes them with their images.
 * GenerateLevel places the fixed objects first, fills up towards the requested count, then adds
 * the gate, the optional surfaces and holders, the walls and the effects, mostly at places drawn
 * from one Random. Each draw advances the shared seed, so adding, dropping or moving one shifts
 * what is placed after it. The SetSample and AddSample functions keep no state and work only on
 * the builders handed to them. WriteGeneratedLevel puts the map's folder before the image names
 * and writes the images ahead of the map.
 */
#include "tools/mapwriter/LevelGenerator.h"

#include <cstdio>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "game/core/ObjectTypes.h"

namespace Wexo {

// Types without a case, such as 203 from the effect filler, are left as they are.
void SetSampleEffectProps(MapObjectBuilder& object, std::int16_t type) {
  switch (type) {
    case 201: object.Effect("depth", 0.5); break;
    case 202: object.Effect("depth", 1); break;
    case 204:
      object.Effect("side", 0).Effect("sway_period_x", 800).Effect("sway_x", 3).Effect("bend_limit_x", 20)
          .Effect("bend_limit_y", 10).Effect("push", 0.5).Effect("push_bias", 1).Effect("stiffness", 0.1)
          .Effect("gain", 0.5).Effect("damping", 0.9);
      break;
    case 205:
      object.Effect("flow_angle", 90).Effect("repeat_x", 1).Effect("repeat_y", 2).Effect("period", 1000)
          .Effect("alpha", 160);
      break;
    case 210: object.Effect("period", 1000).Effect("dim", 128); break;
    case 214: object.Effect("off", 0); break;
    case 1127: object.Effect("amplitude", 10).Effect("period", 1000); break;
    default: break;
  }
}

// Only type 206 and the default branch use kind: a negative one becomes 2 for 206 and leaves the
// property out in the default branch. The box set here replaces the one an earlier placement gave.
void SetSampleHazardProps(MapObjectBuilder& object, std::int16_t type, int kind) {
  switch (type) {
    case 1124:
      object.Box(-16, -16, 32, 32).Effect("amplitude_x", 100).Effect("amplitude_y", 30).Effect("period_x", 2000)
          .Effect("period_y", 1000);
      break;
    case 1110:
      object.Box(-20, -20, 40, 40).Effect("travel_y", 100).Effect("wait_time", 500).Effect("down_time", 300)
          .Effect("back_time", 300);
      break;
    case 206: object.Box(-20, -10, 40, 20).Effect("kind", kind < 0 ? 2 : kind); break;
    default:
      object.Box(-10, -20, 20, 40).Effect("trigger_time", 1000).Effect("shake_time", 300).Effect("rearm_delay", 500)
          .Effect("grow_time", 300);
      if (kind >= 0) object.Effect("kind", kind);
      break;
  }
}

// Type 1119 ignores direction and gets a fixed patrol_x of 200; other types take direction itself
// as patrol_x. A negative kind leaves the property unset.
void SetSampleFlyerProps(MapObjectBuilder& object, std::int16_t type, int kind, int direction) {
  if (type == 1119) {
    object.Effect("patrol_x", 200).Effect("patrol_y", 30).Effect("period", 1000).Effect("wait", 300);
  } else {
    object.Effect("patrol_x", direction).Effect("patrol_y", 40).Effect("period", 1000).Effect("wait", 500);
  }
  if (kind >= 0) object.Effect("kind", kind);
}

// Only types 1101 and 1111 look at variant. For 1101, 0 gives a fixed offset and anything else a
// run along a path, for which AddSurfaces puts the object under a folder with four way points. For
// 1111 it picks the sign of the push.
void SetSampleTerrainProps(MapObjectBuilder& object, std::int16_t type, int variant) {
  switch (type) {
    case 1101:
      if (variant == 0) {
        object.Effect("offset_x", 200).Effect("trip_time", 2000).Effect("end_wait", 500);
      } else {
        object.Effect("use_path", 1).Effect("trip_time", 4000).Effect("easing", 200);
      }
      break;
    case 213: object.Effect("speed_x", 30).Effect("sway_period_y", 1500).Effect("sway_y", 6); break;
    case 1117:
      // Shaken in hundredths of a pixel at the fall, growing from nothing at the landing: up to
      // 5 px across and 2.4 up and down after a reaction's 300 ms, while the hero still stands
      // on it (2 px then went unseen), and 16 px as it breaks loose.
      object.Effect("fall_delay", 1000).Effect("shake_x", 1600).Effect("shake_y", 800);
      break;
    case 1111: object.Effect("push_x", variant == 0 ? 300 : -300).Effect("push_ms", 0).Effect("delay", 0); break;
    default: break;
  }
}

// Member m lies m steps from the start: with x 100 and stepX 8.5 the third one sits at 117.
// Members are created in that order. A flagTag of 0 means that no flag is set.
void AddSampleChain(MapBuilder& map, MapLayerBuilder& layer, MapObjectBuilder& chain, MapProtoBuilder& point,
                    const SampleChain& shape) {
  for (int m = 0; m < shape.count; ++m) {
    const float along = static_cast<float>(m);
    MapObjectBuilder& member = map.Object(point)
                                   .Position(shape.x + shape.stepX * along, shape.y + shape.stepY * along)
                                   .Box(-5, -5, 10, 10)
                                   .Layer(layer)
                                   .Parent(chain);
    if (shape.flagTag != 0) member.Prop(shape.flagTag, MapValue::Integer(MapKind::kFlag, 1));
  }
}

// Tags 70 and 103 are the ones the key table lists as kind and impulse_y for type 1102. The second
// object lies 10 px further down with a box of the same size, in the same group.
void AddSampleJumpad(MapBuilder& map, MapLayerBuilder& layer, MapObjectBuilder& group, MapProtoBuilder& pad,
                     MapProtoBuilder& back, float x, float y, int kind) {
  map.Object(pad).Position(x, y).Box(-20, -10, 40, 20).Layer(layer).Parent(group)
      .Prop(70, MapValue::Integer(MapKind::kU8, kind))
      .Prop(103, MapValue::Integer(MapKind::kS16, -15));
  map.Object(back).Position(x, y + 10).Box(-20, -10, 40, 20).Layer(layer).Parent(group);
}

namespace {

// Positions are centred on 0, so x runs from -8192 to 8192 and y from -1024 at the top to 1024 at
// the bottom.
constexpr std::int32_t kWidth = 16384;
constexpr std::int32_t kHeight = 2048;
constexpr int kCoins = 120;
constexpr int kFolders = 20;
constexpr int kMembersPerFolder = 4;
constexpr int kSceneryKinds = 20;
// Mines, presses, spikes and traps, in the turn the hazard filler takes them.
constexpr std::int16_t kHazardTypes[] = {1124, 1110, 206, 1113};
constexpr int kImageSize = 8;

// The game's own generator step, so levels do not depend on the C library.
class Random {
 public:
  explicit Random(std::uint32_t seed) : mSeed(seed) {}
  // 0 to n - 1.
  int Below(int n) {
    // The state wraps at 32 bits, and its bits 16 to 30 give a number from 0 to 32767 that is
    // scaled to n. From seed 1 the state becomes 2745024 and the number 41, so Below(1000) returns
    // 41000 / 32768 = 1. The product has to fit 32 bits, which holds for n up to about 131000; the
    // largest used here is kWidth.
    mSeed = mSeed * 214013u + 2531011u;
    return static_cast<int>(((mSeed >> 16) & 0x7FFF) * static_cast<std::uint32_t>(n) / 32768u);
  }
  // Whole numbers from low up to, but not including, high; high must not lie below low.
  float Between(int low, int high) { return static_cast<float>(low + Below(high - low)); }

 private:
  std::uint32_t mSeed;
};

// The effect objects, in turn of type, spread over the level's width on the player layer with
// the properties the sample levels give them.
void AddEffects(MapBuilder& map, const MapLayerBuilder& layer, Random& random, const std::string& image,
                int count) {
  // Returns before a prototype is made or a number drawn, so a count of 0 leaves the level
  // untouched.
  if (count <= 0) return;
  const std::int16_t types[] = {201, 202, 203, 204, 205, 210, 214, 1127};
  MapProtoBuilder* protos[8] = {};
  for (int k = 0; k < 8; ++k) protos[k] = &map.Proto(types[k]).Image(image).Image2(image);
  for (int i = 0; i < count; ++i) {
    const int k = i % 8;
    MapObjectBuilder& object = map.Object(*protos[k]);
    // The box starts at the position instead of being centred on it, hence the 256 px kept free on
    // the right.
    object.Position(random.Between(-kWidth / 2 + 256, kWidth / 2 - 256), random.Between(-kHeight / 2 + 128, 0))
        .Box(0, 0, 256, 96)
        .Layer(layer);
    SetSampleEffectProps(object, types[k]);
  }
}

// An uncompressed 24-bit TGA of one colour with a lighter border.
std::vector<std::uint8_t> TinyTga(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // An 18-byte TGA header: type 2 for uncompressed true colour, the low bytes of width and height,
  // 24 bits per pixel, and 0x20 for rows from the top down.
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = kImageSize;
  out[14] = kImageSize;
  out[16] = 24;
  out[17] = 0x20;
  for (int y = 0; y < kImageSize; ++y) {
    for (int x = 0; x < kImageSize; ++x) {
      const bool border = x == 0 || y == 0 || x == kImageSize - 1 || y == kImageSize - 1;
      // Halving and adding 128 stays within a byte: 0 becomes 128 and 255 stays 255.
      const auto lift = [&](std::uint8_t c) { return static_cast<std::uint8_t>(border ? c / 2 + 128 : c); };
      // TGA stores a pixel as blue, green, red.
      out.push_back(lift(b));
      out.push_back(lift(g));
      out.push_back(lift(r));
    }
  }
  return out;
}

}  // namespace

// Keeps the trailing slash, so the result can go straight before a file name: maps/a.map gives
// maps/, and a bare a.map gives an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A square face without transparent pixels, so every cell of the gate's break-up grid breaks.
static std::vector<std::uint8_t> OpaqueFace(int size) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 2;
  // Only the low byte of each dimension is stored, so size must stay below 256.
  out[12] = static_cast<std::uint8_t>(size);
  out[14] = static_cast<std::uint8_t>(size);
  out[16] = 32;
  // 0x28 adds eight alpha bits to the top-down row order; each pixel below is blue, green, red and
  // a full alpha.
  out[17] = 0x28;
  for (int i = 0; i < size * size; ++i) out.insert(out.end(), {90, 110, 130, 255});
  return out;
}

// A warrior preset drawn with `image` (one frame per animation) that walks, and with `chases`
// runs at a hero within 600 px; neither attacks, so the hero keeps its way.
static std::string WarriorPreset(const std::string& image, bool chases) {
  auto section = [&](const char* name, int ms) {
    return std::string("[") + name + "]\nname=" + image + "\nframes=1\ntime=" + std::to_string(ms) + "\n";
  };
  std::string ini = "[default]\nsprx=-16\nspry=-32\nbbx=-10\nbby=-24\nbbxs=20\nbbys=24\nframes=1\ntime=400\n";
  ini += section("idle0", 800) + section("idle1", 1200) + section("move", 400);
  ini += "[param]\naccel=0.3\nmax_velocity=1.5\ndamp=0.9\nidle_damp=0.5\ngravity=0.5\n";
  // The run values have to follow [param] directly, before the run section opens, or they would
  // fall into that section.
  if (chases) ini += "run_dist=600\nrun_accel=0.5\nmax_run_velocity=3\nrun_damp=0.9\n" + section("run", 250);
  return ini;
}

// The reacting terrain of the surfaces option, placed at random on the player layer but for the
// bubble sources, which stand in a row above the floor beside the hero's start.
template <typename Place>
static void AddSurfaces(MapBuilder& map, MapLayerBuilder& layer, MapProtoBuilder& folder, const std::string& image,
                        Place&& place) {
  // The loops below add 552 objects, folders included. GenerateLevel takes
  // kGeneratedSurfaceObjects off the filler to make room, so a changed loop count needs that
  // constant changed with it.
  constexpr std::uint16_t kMoving = kProtoUnit | kProtoCollides | kProtoUncelled;
  MapProtoBuilder& elevator = map.Proto(1101).Image(image).Flags(kMoving);
  for (int i = 0; i < 40; ++i) {
    SetSampleTerrainProps(place(map.Object(elevator), 96)->Layer(layer), 1101, 0);
  }
  MapProtoBuilder& point = map.Proto(kTypeWayPoint).Flags(kProtoNoImage);
  for (int i = 0; i < 20; ++i) {
    // Each folder stands for one path and holds a variant 1 elevator and four way points.
    MapObjectBuilder& path = *place(map.Object(folder), 0);
    SetSampleTerrainProps(place(map.Object(elevator), 96)->Layer(layer).Parent(path), 1101, 1);
    for (int m = 0; m < 4; ++m) place(map.Object(point), 8)->Layer(layer).Parent(path);
  }
  MapProtoBuilder& cloud = map.Proto(213).Image(image).Flags(kProtoUnit | kProtoUncelled);
  for (int i = 0; i < 200; ++i) {
    SetSampleTerrainProps(place(map.Object(cloud), 128)->Layer(layer), 213);
  }
  MapProtoBuilder& bubble = map.Proto(1121).Flags(kMoving);
  for (int i = 0; i < 40; ++i) place(map.Object(bubble), 32)->Layer(layer);
  MapProtoBuilder& source = map.Proto(1120).Image(image).Flags(kMoving);
  const float floor = kHeight / 2 - 96;
  for (int i = 0; i < 20; ++i) {
    // The row starts at x -8092 and lies 150 px above the floor line, which is at y 928.
    map.Object(source).Position(-kWidth / 2 + 100 + 30.0f * static_cast<float>(i), floor - 150).Box(-16, -16, 32, 32)
        .Layer(layer);
  }
  MapProtoBuilder& piece = map.Proto(208).Image(image).Flags(kProtoUnit | kProtoCarried40 | kProtoEdgeSegments);
  for (int i = 0; i < 20; ++i) {
    MapObjectBuilder& group = *place(map.Object(folder), 0);
    for (int m = 0; m < 3; ++m) place(map.Object(piece), 64)->Layer(layer).Parent(group);
  }
  MapProtoBuilder& plate = map.Proto(1117).Image(image).Flags(kMoving | kProtoEdgeSegments);
  for (int i = 0; i < 20; ++i) SetSampleTerrainProps(place(map.Object(plate), 64)->Layer(layer), 1117);
  MapProtoBuilder& box = map.Proto(1116).Image(image).Flags(kMoving);
  for (int i = 0; i < 30; ++i) place(map.Object(box), 32)->Layer(layer);
  MapProtoBuilder& sign = map.Proto(207).Flags(kMoving);
  for (int i = 0; i < 2; ++i) place(map.Object(sign), 48)->Layer(layer).Prop(97, MapValue::Text("tutorial_run"));
}

// The objects of the holders option, placed at random on the player layer but for the cannons,
// which stand in a row above the floor near the hero's start, so that their stones fly where
// the measured ticks run.
template <typename Place>
static void AddHolders(MapBuilder& map, MapLayerBuilder& layer, MapProtoBuilder& folder, const std::string& image,
                       Random& random, Place&& place) {
  // The loops below add 145 objects, plus 20 ropes of one folder and kGeneratedRopePoints points
  // each. kGeneratedHolderObjects has to be kept in step with them, since GenerateLevel subtracts
  // it from the filler.
  constexpr std::uint16_t kMoving = kProtoUnit | kProtoCollides | kProtoUncelled;
  MapProtoBuilder& barrel = map.Proto(1112).Image(image).Flags(kMoving);
  for (int i = 0; i < 20; ++i) place(map.Object(barrel), 32)->Layer(layer);
  MapProtoBuilder& stone = map.Proto(1111).Image(image).Flags(kMoving);
  for (int i = 0; i < 20; ++i) {
    // Even stones are pushed by 300, odd ones by -300.
    SetSampleTerrainProps(place(map.Object(stone), 32)->Layer(layer), 1111, i % 2);
  }
  // Each rope hangs from its first point with the others 12 px apart down and to the right, so
  // that it swings from the start.
  MapProtoBuilder& point = map.Proto(1109).Image(image).Flags(kProtoUnit | kProtoUncelled);
  for (int i = 0; i < 20; ++i) {
    MapObjectBuilder& rope = *place(map.Object(folder), 0);
    // The chain grows right and down from here, so more room is kept at those two edges than at
    // the others.
    const float x = random.Between(-kWidth / 2 + 64, kWidth / 2 - 256);
    const float y = random.Between(-kHeight / 2 + 64, kHeight / 2 - 256);
    // Steps of 8.5 px both ways make about 12 px along the diagonal.
    AddSampleChain(map, layer, rope, point, {x, y, 8.5f, 8.5f, kGeneratedRopePoints, kSampleRopeSwinging});
  }
  MapProtoBuilder& pad = map.Proto(1102).Image(image).Flags(kProtoUnit | kProtoCollides);
  MapProtoBuilder& back = map.Proto(209).Image(image);
  for (int i = 0; i < 30; ++i) {
    MapObjectBuilder& group = *place(map.Object(folder), 0);
    const float x = random.Between(-kWidth / 2 + 64, kWidth / 2 - 64);
    const float y = random.Between(-kHeight / 2 + 64, kHeight / 2 - 64);
    AddSampleJumpad(map, layer, group, pad, back, x, y, 0);
  }
  MapProtoBuilder& checkpoint = map.Proto(1104).Image(image).Flags(kProtoUnit);
  for (int i = 0; i < 10; ++i) place(map.Object(checkpoint), 48)->Layer(layer);
  MapProtoBuilder& cannon = map.Proto(1115).Image(image).Flags(kProtoUnit | kProtoUncelled);
  const float floor = kHeight / 2 - 96;
  for (int i = 0; i < 5; ++i) {
    // The five stand at x -7792 to -7192, 120 px above the floor line.
    map.Object(cannon).Position(-kWidth / 2 + 400 + 150.0f * static_cast<float>(i), floor - 120).Box(-20, -20, 40, 40)
        .Layer(layer);
  }
}

std::unique_ptr<GeneratedLevel> GenerateLevel(std::uint32_t seed, int objects, int enemies,
                                              const std::string& imagePrefix, int effects,
                                              const GeneratedLevelOptions& options) {
  const bool bonuses = options.bonuses;
  const bool hazards = options.hazards;
  const bool surfaces = options.surfaces;
  const bool warriorPresets = options.warriorPresets;
  const bool holders = options.holders;
  // The hero, the enemies, 120 coins and 20 folders with four members each come to 221 plus the
  // enemies. With 50 enemies, fewer than 271 objects give null. Effects are not counted here; they
  // come on top of the requested number.
  const int fixed = 1 + enemies + kCoins + kFolders * (1 + kMembersPerFolder);
  if (enemies < 0 || objects < fixed || objects > 65535) return nullptr;
  auto level = std::make_unique<GeneratedLevel>();
  MapBuilder& map = *level->map;
  Random random(seed);
  map.Version(4).Size(kWidth, kHeight).Header("generated level");

  // Later code picks layers by index, with 2 as the player layer, so the order must stay.
  MapLayerBuilder* layers[4] = {
      &map.Layer("far").Parallax(0.5f, 0.5f),
      &map.Layer("back").Parallax(0.8f, 0.8f),
      &map.Layer("player").Parallax(1.0f, 1.0f),
      &map.Layer("front").Parallax(1.2f, 1.2f),
  };

  // Stores a small picture and returns a copy of its name, since later additions may move the
  // list's elements. The calls below fix the numbers: 0 hero, 1 warrior, 2 coin, 3 to 22 scenery.
  // Later code picks images 1 and 3 by index.
  auto image = [&](int index) {
    char name[32];
    std::snprintf(name, sizeof name, "gen%02d.tga", index);
    const int hue = index * 37;
    // The casts keep the low byte, so each number gets a colour of its own: 3 gives 111, 77 and
    // 144.
    level->images.push_back({imagePrefix + name,
                             TinyTga(static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(hue * 3),
                                     static_cast<std::uint8_t>(255 - hue))});
    return level->images.back().name;
  };
  // 24 prototypes: the hero, the warrior, the coin, the folder and 20 kinds of scenery.
  MapProtoBuilder& hero = map.Proto(kTypeHero).Image(image(0)).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  // Warriors with presets move, so they are marked as the map editor marks moving units.
  MapProtoBuilder& warrior = map.Proto(kTypeWarrior).Image(image(1)).Flags(
      kProtoUnit | kProtoCollides | (warriorPresets ? kProtoUncelled : 0));
  MapProtoBuilder& coin = map.Proto(kTypeStaticCoin).Image(image(2)).FrameCount(1);
  MapProtoBuilder& folder = map.Proto(kTypeFolder).Flags(kProtoNoImage);
  std::vector<MapProtoBuilder*> scenery;
  for (int i = 0; i < kSceneryKinds; ++i) {
    MapProtoBuilder& proto = map.Proto(kTypeScenery).Image(image(3 + i));
    // Kinds 4, 9, 14 and 19 are tiled.
    if (i % 5 == 4) proto.Flags(kProtoTiled);
    scenery.push_back(&proto);
  }

  // Puts an object at a random place at least 64 px inside the level's bounds, with a box centred
  // on it, and uses two draws. A size of 0, as for folders, gives an empty box.
  auto place = [&](MapObjectBuilder& object, int size) {
    object.Position(random.Between(-kWidth / 2 + 64, kWidth / 2 - 64), random.Between(-kHeight / 2 + 64, kHeight / 2 - 64));
    object.Box(static_cast<float>(-size / 2), static_cast<float>(-size / 2), static_cast<float>(size),
               static_cast<float>(size));
    return &object;
  };

  // The fish's, birds' and hazards' prototypes show the warrior's image.
  constexpr std::uint16_t kMoving = kProtoUnit | kProtoCollides | kProtoUncelled;
  const std::string warriorImage = level->images[1].name;
  // Null without hazards, so such a level gets no prototypes it does not use. The code that
  // dereferences them tests the same flag.
  MapProtoBuilder* fish = hazards ? &map.Proto(kTypeFish).Image(warriorImage).Flags(kMoving) : nullptr;
  MapProtoBuilder* bird = hazards ? &map.Proto(kTypeBombBird).Image(warriorImage).Flags(kMoving) : nullptr;
  MapProtoBuilder* hazardProtos[4] = {};
  if (hazards) {
    for (int k = 0; k < 4; ++k) hazardProtos[k] = &map.Proto(kHazardTypes[k]).Image(warriorImage).Flags(kMoving);
  }

  place(map.Object(hero), 48)->Layer(*layers[2]);
  // With hazards the first enemies become fish, the next ones birds and the rest stay warriors, so
  // the total is unchanged. Each of them uses the same two draws, so the option does not move what
  // is placed later.
  for (int i = 0; i < enemies; ++i) {
    if (hazards && i < kGeneratedSwimmers) {
      // A band 200 px wide and 30 px deep, bobbing once a second.
      SetSampleFlyerProps(place(map.Object(*fish), 48)->Layer(*layers[2]), kTypeFish);
    } else if (hazards && i < kGeneratedSwimmers + kGeneratedFlyers) {
      SetSampleFlyerProps(place(map.Object(*bird), 48)->Layer(*layers[2]), kTypeBombBird, -1, i % 2 == 0 ? 1 : -1);
    } else {
      MapObjectBuilder& object = place(map.Object(warrior), 48)->Layer(*layers[2]);
      // Kind 0 reads the dog's preset, kind 1 the panda's.
      if (warriorPresets) object.Effect("kind", i % 2);
    }
  }
  for (int i = 0; i < kCoins; ++i) place(map.Object(coin), 24)->Layer(*layers[2]);
  for (int i = 0; i < kFolders; ++i) {
    MapObjectBuilder& group = *place(map.Object(folder), 0);
    for (int m = 0; m < kMembersPerFolder; ++m) {
      place(map.Object(*scenery[static_cast<std::size_t>(random.Below(kSceneryKinds))]), 64)
          ->Parent(group)
          .Layer(*layers[2]);
    }
  }
  MapProtoBuilder* gate = nullptr;
  if (bonuses) {
    level->images.push_back({imagePrefix + "gate_face.tga", OpaqueFace(64)});
    gate = &map.Proto(1105).Image(level->images.back().name).Flags(kProtoUnit);
    // Room for the folder, the gate and the type 1106 object that are added after the filler.
    objects -= 3;
  }
  if (surfaces) objects -= kGeneratedSurfaceObjects;
  if (holders) objects -= kGeneratedHolderObjects;
  // Filler slots are counted from here: first the extra coins if bonuses are on, then the hazards,
  // then scenery for the rest.
  const int firstFiller = map.ObjectCount();
  const int firstHazard = firstFiller + (bonuses ? kGeneratedExtraCoins : 0);
  // Starts at the number of objects already made, so the loop does not run at all when the reduced
  // target has been reached.
  for (int i = map.ObjectCount(); i < objects; ++i) {
    const bool asCoin = bonuses && i - firstFiller < kGeneratedExtraCoins;
    const int hazard = hazards && i >= firstHazard && i - firstHazard < kGeneratedHazards ? i - firstHazard : -1;
    // A hazard takes the scenery kind's draw, so that the draws after it stay those of the level
    // without hazards.
    const auto sceneryOrHazard = [&](int kind) -> MapProtoBuilder& {
      return hazard >= 0 ? *hazardProtos[hazard % 4] : *scenery[static_cast<std::size_t>(kind)];
    };
    // An extra coin skips the kind draw, so the bonuses option, unlike hazards, does shift the
    // draws after it. Sizes run from 32 to 191.
    MapObjectBuilder& object =
        asCoin ? *place(map.Object(coin), 32 + random.Below(160))
               : *place(map.Object(sceneryOrHazard(random.Below(kSceneryKinds))), 32 + random.Below(160));
    // Drawn even where the player layer is used regardless, so that a hazard takes as many draws
    // as the scenery it replaces.
    const int layer = random.Below(4);
    object.Layer(*layers[asCoin || hazard >= 0 ? 2 : layer]);
    // About one object in eight is turned. For a hazard the angle is drawn and then dropped, again
    // to keep the sequence.
    if (random.Below(8) == 0) {
      const float angle = random.Between(0, 360);
      if (hazard < 0) object.Angle(angle);
    }
    // The random size that place gave is replaced by a fixed 24 px box.
    if (asCoin) object.Box(-12, -12, 24, 24).Effect("kind", i % 12);
    if (hazard >= 0) SetSampleHazardProps(object, kHazardTypes[hazard % 4]);
  }
  if (gate != nullptr) {
    // Beside the hero's start at the floor's left end.
    MapObjectBuilder& group = map.Object(folder);
    const float floor = kHeight / 2 - 96;
    // Both boxes are 64 px tall and end on the floor line, 864 + 64 = 928. The type 1106 object
    // spans x -8012 to -7996, just left of the gate's -7992.
    map.Object(*gate).Position(-kWidth / 2 + 200, floor - 64).Box(0, 0, 64, 64).Parent(group).Layer(*layers[2]);
    map.Object(map.Proto(1106).Flags(kProtoUnit))
        .Position(-kWidth / 2 + 180, floor - 64).Box(0, 0, 16, 64).Parent(group).Layer(*layers[2]);
  }

  // gen03.tga is the name the image lambda gave the first scenery picture, so the two have to stay
  // in step.
  if (surfaces) AddSurfaces(map, *layers[2], folder, imagePrefix + "gen03.tga", place);
  if (holders) AddHolders(map, *layers[2], folder, imagePrefix + "gen03.tga", random, place);

  // Floors with gaps along the bottom, one-way platforms above them, and walls.
  const float floorY = kHeight / 2 - 96;
  // 512 pieces of 32 px, about one in ten left out. The last argument of Wall is 0x01 for floors
  // and walls and 0x00 for the one-way platforms.
  for (int x = -kWidth / 2; x < kWidth / 2; x += 32) {
    if (random.Below(10) == 0) continue;
    map.Wall(static_cast<float>(x), floorY, static_cast<float>(x + 32), floorY, 0x01);
  }
  for (int i = 0; i < 700; ++i) {
    // Keeps 96 px free on the right for the platform's length.
    const float x = random.Between(-kWidth / 2, kWidth / 2 - 96);
    const float y = random.Between(-kHeight / 2 + 128, static_cast<int>(floorY) - 64);
    map.Wall(x, y, x + 96, y, 0x00);
  }
  for (int i = 0; i < 340; ++i) {
    const float x = random.Between(-kWidth / 2, kWidth / 2);
    // The top is at most 799, so a wall's 128 px end at 927 or higher, just above the floor at
    // 928.
    const float y = random.Between(-kHeight / 2, static_cast<int>(floorY) - 128);
    map.Wall(x, y, x, y + 128, 0x01);
  }
  // The last draws of the level, so the number of effects does not change anything placed before.
  AddEffects(map, *layers[2], random, level->images[3].name, effects);
  if (warriorPresets) {
    // Drawn with the warrior prototype's image.
    const std::string look = level->images[1].name;
    for (const auto& [file, chases] :
         {std::pair{"data/objects/dog/dog.ini", true}, std::pair{"data/objects/panda/panda.ini", false}}) {
      const std::string text = WarriorPreset(look, chases);
      // The presets are text but go into the image list, so that WriteGeneratedLevel writes them
      // with the rest.
      level->images.push_back({imagePrefix + file, std::vector<std::uint8_t>(text.begin(), text.end())});
    }
  }
  return level;
}

bool WriteGeneratedLevel(const std::string& mapPath, std::uint32_t seed, int objects, int enemies,
                         std::string* error, const GeneratedLevelOptions& options) {
  const std::string folder = FolderOf(mapPath);
  // With the folder as prefix, the names stored in the map are also the paths the images are
  // written to.
  std::unique_ptr<GeneratedLevel> level = GenerateLevel(seed, objects, enemies, folder, 0, options);
  if (level == nullptr) {
    if (error != nullptr) *error = "too few objects for the hero, enemies, coins and folders";
    return false;
  }
  // Images go first, so a failure among them leaves the map unwritten; images already written stay
  // on disk.
  for (const GeneratedImage& image : level->images) {
    // The preset files lie in folders of their own.
    if (!FolderOf(image.name).empty()) MakeDirectories(FolderOf(image.name));
    if (!WriteWholeFile(image.name, image.bytes)) {
      if (error != nullptr) *error = "cannot write " + image.name;
      return false;
    }
  }
  if (!level->map->Write(mapPath)) {
    if (error != nullptr) *error = level->map->Error();
    return false;
  }
  return true;
}

}  // namespace Wexo
