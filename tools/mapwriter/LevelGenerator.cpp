#include "tools/mapwriter/LevelGenerator.h"

#include <cstdio>

#include "base/AtomicFile.h"
#include "game/world/ObjectTypes.h"

namespace Wexo {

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

namespace {

constexpr std::int32_t kWidth = 16384;
constexpr std::int32_t kHeight = 2048;
constexpr int kCoins = 120;
constexpr int kFolders = 20;
constexpr int kMembersPerFolder = 4;
constexpr int kSceneryKinds = 20;
constexpr std::int16_t kTypeWarrior = 1107;
constexpr int kImageSize = 8;

// The game's own generator step, so levels do not depend on the C library.
class Random {
 public:
  explicit Random(std::uint32_t seed) : mSeed(seed) {}
  // 0 to n - 1.
  int Below(int n) {
    mSeed = mSeed * 214013u + 2531011u;
    return static_cast<int>(((mSeed >> 16) & 0x7FFF) * static_cast<std::uint32_t>(n) / 32768u);
  }
  float Between(int low, int high) { return static_cast<float>(low + Below(high - low)); }

 private:
  std::uint32_t mSeed;
};

// The effect objects, in turn of type, spread over the level's width on the player layer with
// the properties the sample levels give them.
void AddEffects(MapBuilder& map, const MapLayerBuilder& layer, Random& random, const std::string& image,
                int count) {
  if (count <= 0) return;
  const std::int16_t types[] = {201, 202, 203, 204, 205, 210, 214, 1127};
  MapProtoBuilder* protos[8] = {};
  for (int k = 0; k < 8; ++k) protos[k] = &map.Proto(types[k]).Image(image).Image2(image);
  for (int i = 0; i < count; ++i) {
    const int k = i % 8;
    MapObjectBuilder& object = map.Object(*protos[k]);
    object.Position(random.Between(-kWidth / 2 + 256, kWidth / 2 - 256), random.Between(-kHeight / 2 + 128, 0))
        .Box(0, 0, 256, 96)
        .Layer(layer);
    SetSampleEffectProps(object, types[k]);
  }
}

// An uncompressed 24-bit TGA of one colour with a lighter border.
std::vector<std::uint8_t> TinyTga(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = kImageSize;
  out[14] = kImageSize;
  out[16] = 24;
  out[17] = 0x20;
  for (int y = 0; y < kImageSize; ++y) {
    for (int x = 0; x < kImageSize; ++x) {
      const bool border = x == 0 || y == 0 || x == kImageSize - 1 || y == kImageSize - 1;
      const auto lift = [&](std::uint8_t c) { return static_cast<std::uint8_t>(border ? c / 2 + 128 : c); };
      out.push_back(lift(b));
      out.push_back(lift(g));
      out.push_back(lift(r));
    }
  }
  return out;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A square face without transparent pixels, so every cell of the gate's break-up grid breaks.
static std::vector<std::uint8_t> OpaqueFace(int size) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = static_cast<std::uint8_t>(size);
  out[14] = static_cast<std::uint8_t>(size);
  out[16] = 32;
  out[17] = 0x28;
  for (int i = 0; i < size * size; ++i) out.insert(out.end(), {90, 110, 130, 255});
  return out;
}

std::unique_ptr<GeneratedLevel> GenerateLevel(std::uint32_t seed, int objects, int enemies,
                                              const std::string& imagePrefix, int effects, bool bonuses) {
  const int fixed = 1 + enemies + kCoins + kFolders * (1 + kMembersPerFolder);
  if (enemies < 0 || objects < fixed || objects > 65535) return nullptr;
  auto level = std::make_unique<GeneratedLevel>();
  MapBuilder& map = *level->map;
  Random random(seed);
  map.Version(4).Size(kWidth, kHeight).Header("generated level");

  MapLayerBuilder* layers[4] = {
      &map.Layer("far").Parallax(0.5f, 0.5f),
      &map.Layer("back").Parallax(0.8f, 0.8f),
      &map.Layer("player").Parallax(1.0f, 1.0f),
      &map.Layer("front").Parallax(1.2f, 1.2f),
  };

  auto image = [&](int index) {
    char name[32];
    std::snprintf(name, sizeof name, "gen%02d.tga", index);
    const int hue = index * 37;
    level->images.push_back({imagePrefix + name,
                             TinyTga(static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(hue * 3),
                                     static_cast<std::uint8_t>(255 - hue))});
    return level->images.back().name;
  };
  // 24 prototypes: the hero, the warrior, the coin, the folder and 20 kinds of scenery.
  MapProtoBuilder& hero = map.Proto(kTypeHero).Image(image(0)).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  MapProtoBuilder& warrior = map.Proto(kTypeWarrior).Image(image(1)).Flags(kProtoUnit | kProtoCollides);
  MapProtoBuilder& coin = map.Proto(kTypeStaticCoin).Image(image(2)).FrameCount(1);
  MapProtoBuilder& folder = map.Proto(kTypeFolder).Flags(kProtoNoImage);
  std::vector<MapProtoBuilder*> scenery;
  for (int i = 0; i < kSceneryKinds; ++i) {
    MapProtoBuilder& proto = map.Proto(kTypeScenery).Image(image(3 + i));
    if (i % 5 == 4) proto.Flags(kProtoTiled);
    scenery.push_back(&proto);
  }

  auto place = [&](MapObjectBuilder& object, int size) {
    object.Position(random.Between(-kWidth / 2 + 64, kWidth / 2 - 64), random.Between(-kHeight / 2 + 64, kHeight / 2 - 64));
    object.Box(static_cast<float>(-size / 2), static_cast<float>(-size / 2), static_cast<float>(size),
               static_cast<float>(size));
    return &object;
  };

  place(map.Object(hero), 48)->Layer(*layers[2]);
  for (int i = 0; i < enemies; ++i) place(map.Object(warrior), 48)->Layer(*layers[2]);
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
    objects -= 3;
  }
  const int firstFiller = map.ObjectCount();
  for (int i = map.ObjectCount(); i < objects; ++i) {
    const bool asCoin = bonuses && i - firstFiller < kGeneratedExtraCoins;
    MapObjectBuilder& object =
        asCoin ? *place(map.Object(coin), 32 + random.Below(160))
               : *place(map.Object(*scenery[static_cast<std::size_t>(random.Below(kSceneryKinds))]), 32 + random.Below(160));
    const int layer = random.Below(4);
    object.Layer(*layers[asCoin ? 2 : layer]);
    if (random.Below(8) == 0) object.Angle(random.Between(0, 360));
    if (asCoin) object.Box(-12, -12, 24, 24).Effect("kind", i % 12);
  }
  if (gate != nullptr) {
    // Beside the hero's start at the floor's left end.
    MapObjectBuilder& group = map.Object(folder);
    const float floor = kHeight / 2 - 96;
    map.Object(*gate).Position(-kWidth / 2 + 200, floor - 64).Box(0, 0, 64, 64).Parent(group).Layer(*layers[2]);
    map.Object(map.Proto(1106).Flags(kProtoUnit))
        .Position(-kWidth / 2 + 180, floor - 64).Box(0, 0, 16, 64).Parent(group).Layer(*layers[2]);
  }

  // Floors with gaps along the bottom, one-way platforms above them, and walls.
  const float floorY = kHeight / 2 - 96;
  for (int x = -kWidth / 2; x < kWidth / 2; x += 32) {
    if (random.Below(10) == 0) continue;
    map.Wall(static_cast<float>(x), floorY, static_cast<float>(x + 32), floorY, 0x01);
  }
  for (int i = 0; i < 700; ++i) {
    const float x = random.Between(-kWidth / 2, kWidth / 2 - 96);
    const float y = random.Between(-kHeight / 2 + 128, static_cast<int>(floorY) - 64);
    map.Wall(x, y, x + 96, y, 0x00);
  }
  for (int i = 0; i < 340; ++i) {
    const float x = random.Between(-kWidth / 2, kWidth / 2);
    const float y = random.Between(-kHeight / 2, static_cast<int>(floorY) - 128);
    map.Wall(x, y, x, y + 128, 0x01);
  }
  AddEffects(map, *layers[2], random, level->images[3].name, effects);
  return level;
}

bool WriteGeneratedLevel(const std::string& mapPath, std::uint32_t seed, int objects, int enemies,
                         std::string* error, bool bonuses) {
  const std::string folder = FolderOf(mapPath);
  std::unique_ptr<GeneratedLevel> level = GenerateLevel(seed, objects, enemies, folder, 0, bonuses);
  if (level == nullptr) {
    if (error != nullptr) *error = "too few objects for the hero, enemies, coins and folders";
    return false;
  }
  for (const GeneratedImage& image : level->images) {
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
