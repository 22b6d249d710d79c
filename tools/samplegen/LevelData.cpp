// The sample levels: "data/maps/map<t>-<l>.map" with its ".wrf" for every point of the world
// map, and the pictures their prototypes name. Every level is a short walk to the right: the hero
// starts on a floor at the left end, coins lie along the way and the exit gate stands with its
// flag in one folder at the right end. What else a level shows comes from its row of kLevels.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/world/ObjectTypes.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace {

using samplegen::Bytes;
using samplegen::Picture;
using samplegen::Writer;

using Wexo::MapBuilder;
using Wexo::MapLayerBuilder;
using Wexo::MapObjectBuilder;
using Wexo::MapProtoBuilder;

constexpr std::int16_t kTypeGate = 1105;
constexpr std::int16_t kTypeGateFlag = 1106;
constexpr std::int16_t kTypeWarrior = 1107;

constexpr std::int32_t kLevelWidth = 1600;
constexpr std::int32_t kLevelHeight = 1200;
// The floor runs along this height from wall to wall; the hero starts near its left end.
constexpr float kFloorY = 200;
constexpr float kLeft = -780;
constexpr float kRight = 780;
constexpr float kHeroX = -700;
constexpr float kGateX = 600;

// The hero's box as the hero file gives it: 22 x 40 above the feet.
constexpr float kHeroW = 22;
constexpr float kHeroH = 40;

constexpr const char* kPictureFolder = "data\\maps\\pictures\\";

struct LevelRow {
  // Coin kinds along the walk (bonus.ini's order: 0 small coin ... 18 lucky star).
  std::vector<int> coins;
};

// Tracks of 7, 8, 9, 8 and 7 points.
constexpr int kTrackLengths[] = {7, 8, 9, 8, 7};

// The coins of a level. The first two levels stay small (together under 3000 money, so their
// results lead to the world map); from the third on a level passes 3000 by itself.
LevelRow RowFor(int track, int level) {
  LevelRow row;
  if (track == 0 && level < 2) {
    row.coins = {0, 0, 0, 1, 0, 0, 1, 0, 0, 2};
    return row;
  }
  const int n = track * 9 + level;
  row.coins = {0, 0, 1, 1, 2 + n % 4, 6 + n % 6, 0, 0, 1, 10 + n % 2};
  return row;
}

std::string PictureName(const char* file) { return std::string(kPictureFolder) + file; }

class LevelWriter {
 public:
  LevelWriter(int track, int level) : track_(track), level_(level) {}

  bool Build(MapBuilder& map) const {
    const LevelRow row = RowFor(track_, level_);
    map.Version(4).Size(kLevelWidth, kLevelHeight);
    char header[64];
    std::snprintf(header, sizeof header, "sample level %d-%d", track_ + 1, level_ + 1);
    map.Header(header);
    MapLayerBuilder& back = map.Layer("back").Parallax(0.5f, 0.5f);
    MapLayerBuilder& player = map.Layer("player");

    MapProtoBuilder& folder = map.Proto(Wexo::kTypeFolder).Flags(Wexo::kProtoNoImage);
    MapProtoBuilder& sky = map.Proto(Wexo::kTypeScenery).Image(PictureName("sky.tga"));
    MapProtoBuilder& ground = map.Proto(Wexo::kTypeScenery).Image(PictureName("ground.tga"));
    MapProtoBuilder& hero =
        map.Proto(Wexo::kTypeHero).Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides);
    MapProtoBuilder& coin = map.Proto(Wexo::kTypeStaticCoin).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
    MapProtoBuilder& gate = map.Proto(kTypeGate).Image(PictureName("gate_face.tga")).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
    MapProtoBuilder& flag = map.Proto(kTypeGateFlag).Flags(Wexo::kProtoUnit);

    // The sky behind everything, wider than the level seen at half speed.
    map.Object(sky).Position(-800, -600).Box(0, 0, 1600, 1000).Layer(back);
    for (float x = kLeft; x < kRight; x += 128) {
      map.Object(ground).Position(x, kFloorY).Box(0, 0, 128, 64).Layer(player);
    }
    map.Object(hero).Position(kHeroX, kFloorY).Box(-kHeroW / 2, -kHeroH, kHeroW, kHeroH).Layer(player);

    const float step = (kGateX - 100 - (kHeroX + 150)) / static_cast<float>(row.coins.size());
    for (std::size_t i = 0; i < row.coins.size(); ++i) {
      map.Object(coin)
          .Position(kHeroX + 150 + step * static_cast<float>(i), kFloorY - 30)
          .Box(-8, -8, 16, 16)
          .Layer(player)
          .Effect("kind", row.coins[i]);
    }

    // The folder wakes its members when its own box comes into view: it spans the gate and flag.
    MapObjectBuilder& exit = map.Object(folder).Position(kGateX - 24, kFloorY - 64).Box(0, 0, 88, 64).Layer(player);
    map.Object(gate).Position(kGateX, kFloorY - 64).Box(0, 0, 64, 64).Parent(exit).Layer(player);
    map.Object(flag).Position(kGateX - 24, kFloorY - 60).Box(0, 0, 16, 60).Parent(exit).Layer(player);

    // The floor, and walls at both ends so the hero cannot walk off the level.
    map.Wall(kLeft, kFloorY, kRight, kFloorY, 1);
    map.Wall(kLeft, kFloorY, kLeft, kFloorY - 600, 1);
    map.Wall(kRight, kFloorY - 600, kRight, kFloorY, 1);
    return map.Error().empty();
  }

 private:
  int track_;
  int level_;
};

bool WritePictures(const std::string& folder, const Writer& write) {
  const std::string base = folder + "/data/maps/pictures/";
  Picture sky(64, 64);
  sky.VerticalGradient(0xFF3060A0u, 0xFFA0C8E8u);
  Picture ground(128, 64, 0xFF6A4A2Au);
  ground.FillRect(0, 0, 128, 10, 0xFF48A040u);
  for (int i = 0; i < 6; ++i) {
    ground.FillCircle(12.0f + 22.0f * static_cast<float>(i), 30.0f + static_cast<float>(i % 3) * 9.0f, 4.0f,
                      0xFF8A6A4Au);
  }
  // The gate's face breaks up cell by cell, so it has no clear pixels.
  Picture face(64, 64, 0xFF707A88u);
  face.FillRect(4, 4, 56, 56, 0xFF5A6270u);
  face.FillEllipse(32, 36, 16, 24, 0xFF303440u);
  return write(base + "sky.tga", sky.Tga()) && write(base + "ground.tga", ground.Tga()) &&
         write(base + "gate_face.tga", face.Tga());
}

}  // namespace

bool WriteLevelData(const std::string& folder, const Writer& write) {
  bool ok = WritePictures(folder, write);
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      MapBuilder map;
      if (!LevelWriter(track, level).Build(map)) {
        std::fprintf(stderr, "samplegen: level %d-%d: %s\n", track + 1, level + 1, map.Error().c_str());
        return false;
      }
      const Bytes bytes = map.Bytes();
      if (bytes.empty()) {
        std::fprintf(stderr, "samplegen: level %d-%d: %s\n", track + 1, level + 1, map.Error().c_str());
        return false;
      }
      char name[64];
      std::snprintf(name, sizeof name, "/data/maps/map%d-%d", track + 1, level + 1);
      ok = write(folder + name + ".map", bytes) && write(folder + name + ".wrf", map.WrfBytes()) && ok;
    }
  }
  return ok;
}
