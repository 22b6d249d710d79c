// The sample levels: "data/maps/map<t>-<l>.map" with its ".wrf" for every point of the world
// map, and the pictures their prototypes name. Every level is a short walk to the right: the hero
// starts on a floor at the left end, coins lie along the way and the exit gate stands with its
// flag in one folder at the right end. What else a level shows comes from its row (RowFor): from
// the third level on a gallery above the walk, walled off from it, shows the object and enemy
// kinds the walk does not use; they act as the camera passes and never reach the hero.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Landscapes.h"
#include "tools/samplegen/LevelCourses.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleFiles.h"
#include "tools/samplegen/SampleData.h"

namespace {

using samplegen::Bytes;
using samplegen::Picture;
using samplegen::Writer;

using Wexo::MapBuilder;
using Wexo::MapLayerBuilder;
using Wexo::MapObjectBuilder;
using Wexo::MapProtoBuilder;

constexpr std::int16_t kTagLinkId = 99;
constexpr std::int16_t kTagTutorialPage = 97;

constexpr std::int32_t kLevelWidth = 2000;
constexpr std::int32_t kLevelHeight = 1200;
// The floor runs from wall to wall; the hero starts near its left end, beside the warriors' pen.
constexpr float kFloorY = 200;
// Water levels keep their floor just above the water line (y 0), the water below it.
constexpr float kWaterFloorY = -4;
constexpr float kLeft = -990;
constexpr float kRight = 990;
constexpr float kPenWall = -790;
constexpr float kHeroX = -700;
constexpr float kGateX = 800;
constexpr float kWallHeight = 600;
// The gallery: a floor across the level near its top edge, with its own walls.
constexpr float kGalleryFloor = -340;
constexpr float kTop = -598;
// The tutorial sign stands between the warriors' pen and the hero.
constexpr float kSignX = -750;

// The hero's box as the hero file gives it: 22 x 40 above the feet.
constexpr float kHeroW = 22;
constexpr float kHeroH = 40;

constexpr const char* kPictureFolder = "data\\maps\\pictures\\";

// The effect kinds, two a level in turn, so every kind shows in several levels.
constexpr std::int16_t kEffectKinds[] = {201, 202, 203, 204, 205, 210, 213, 214, 1127};
constexpr int kEffectKindCount = 9;
constexpr int kBonusKinds = 19;
constexpr int kWarriorKinds = 9;
constexpr int kJumpadKinds = 15;
constexpr int kTrapKinds = 8;
constexpr int kBirdKinds = 4;
constexpr int kFishKinds = 5;
constexpr int kSpikeKinds = 3;

// Moving units, as the map editor marks them.
constexpr std::uint16_t kMoving = Wexo::kProtoUnit | Wexo::kProtoCollides | Wexo::kProtoUncelled;

// What a level holds beyond its hero, floor, coins and gate.
struct LevelRow {
  // Coin kinds along the walk (bonus.ini's order: 0 small coin ... 18 lucky star).
  std::vector<int> coins;
  // Warrior kinds in the pen behind the hero's start.
  std::vector<int> warriors;
  std::vector<std::int16_t> effects;
  bool water = false;
  std::uint16_t timeLimit = 0;
  std::uint8_t movingCoins = 0;
  bool secrets = false;
  bool wayPoints = false;
  bool lights = false;
  // Checkpoint, cannon and bubble source, placed as their makers stand.
  bool fixtures = false;
  // Version 3: no settings block, so none of the settings above.
  bool oldVersion = false;
  // The gallery above the walk and the tutorial sign by the start, with the kinds they show.
  bool gallery = false;
  struct GalleryKinds {
    std::vector<int> pads;
    std::vector<int> traps;
    int bird = 0;
    int fish = 0;
    int spike = 0;
    // The page the tutorial sign names (samplegen::kTutorialPages).
    int page = 0;
  } kinds;
};

// The level's row: across the levels every kind and feature appears.
LevelRow RowFor(int track, int level) {
  LevelRow row;
  const int n = track * 9 + level;
  row.coins = {0, 0, 1, 1, 2 + n % 4, 6 + n % 6, n % kBonusKinds, 10, 11, 18};
  row.warriors = {n % kWarriorKinds, (n + 4) % kWarriorKinds};
  row.effects = {kEffectKinds[n % kEffectKindCount], kEffectKinds[(n + 4) % kEffectKindCount]};
  row.water = n % 6 == 4;
  row.timeLimit = n % 7 == 3 ? 300 : 0;
  row.movingCoins = n % 8 == 5 ? 3 : 0;
  row.secrets = n % 3 == 2;
  row.wayPoints = n % 5 == 1;
  row.lights = n % 4 == 0;
  row.fixtures = n % 6 == 3;
  row.oldVersion = n % 10 == 7 && !row.water && row.timeLimit == 0 && row.movingCoins == 0;
  row.gallery = true;
  row.kinds.pads = {n % kJumpadKinds, (n + 7) % kJumpadKinds};
  row.kinds.traps = {n % kTrapKinds, (n + 3) % kTrapKinds};
  row.kinds.bird = n % kBirdKinds;
  row.kinds.fish = n % kFishKinds;
  row.kinds.spike = n % kSpikeKinds;
  row.kinds.page = n % samplegen::kTutorialPageCount;
  return row;
}

std::string PictureName(const char* file) { return std::string(kPictureFolder) + file; }
std::string ObjectPicture(const char* file) { return std::string("data\\objects\\other\\") + file; }

class LevelWriter {
 public:
  LevelWriter(int track, int level) : track_(track), level_(level), row_(RowFor(track, level)) {}

  bool Build(MapBuilder& map) {
    map_ = &map;
    floor_ = row_.water ? kWaterFloorY : kFloorY;
    Wexo::MapSettings settings;
    if (row_.water) settings.flags |= 0x02;
    settings.timeLimit = row_.timeLimit;
    settings.movingCoins = row_.movingCoins;
    settings.coinLife = row_.movingCoins != 0 ? 60 : 0;
    map.Version(row_.oldVersion ? 3 : 4).Settings(settings).Size(kLevelWidth, kLevelHeight);
    char header[64];
    std::snprintf(header, sizeof header, "sample level %d-%d", track_ + 1, level_ + 1);
    map.Header(header);
    samplegen::AddLandscape(map, track_, kLeft, kRight, floor_);
    player_ = &map.Layer("player");
    folder_ = &map.Proto(Wexo::kTypeFolder).Flags(Wexo::kProtoNoImage);

    MapProtoBuilder& ground = map.Proto(Wexo::kTypeScenery).Image(PictureName("ground.tga"));
    for (float x = kLeft; x < kRight; x += 128) map.Object(ground).Position(x, floor_).Box(0, 0, 128, 64).Layer(*player_);
    MapProtoBuilder& hero =
        map.Proto(Wexo::kTypeHero).Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides);
    map.Object(hero).Position(kHeroX, floor_).Box(-kHeroW / 2, -kHeroH, kHeroW, kHeroH).Layer(*player_);

    AddCoins();
    AddWarriors();
    AddEffects();
    if (row_.water) AddWater();
    if (row_.secrets) AddSecrets();
    if (row_.wayPoints) AddWayPoints();
    if (row_.lights) AddLights();
    if (row_.fixtures) AddFixtures();
    if (row_.gallery) {
      AddGallery();
      AddTutorialSign();
    }
    AddGate();
    AddWalls();
    return map.Error().empty();
  }

 private:
  MapObjectBuilder& Place(MapProtoBuilder& proto, float x, float y, float w, float h) {
    return map_->Object(proto).Position(x, y).Box(0, 0, w, h).Layer(*player_);
  }

  // A box of w x h (square without h) around (x, y).
  MapObjectBuilder& Centred(MapProtoBuilder& proto, float x, float y, float w, float h = 0) {
    if (h <= 0) h = w;
    return map_->Object(proto).Position(x, y).Box(-w / 2, -h / 2, w, h).Layer(*player_);
  }

  void AddCoins() {
    MapProtoBuilder& coin =
        map_->Proto(Wexo::kTypeStaticCoin).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
    const float first = kHeroX + 150;
    const float step = (kGateX - 100 - first) / static_cast<float>(row_.coins.size());
    int luckyStars = 0;
    for (std::size_t i = 0; i < row_.coins.size(); ++i) {
      MapObjectBuilder& object = map_->Object(coin)
                                     .Position(first + step * static_cast<float>(i), floor_ - 30)
                                     .Box(-8, -8, 16, 16)
                                     .Layer(*player_)
                                     .Effect("kind", row_.coins[i]);
      if (row_.coins[i] == 18) object.Effect("order", luckyStars++);
    }
  }

  // The warriors walk in a pen of their own behind the hero's start: awake in view from the
  // first update, they never reach the walk to the gate.
  void AddWarriors() {
    if (row_.warriors.empty()) return;
    MapProtoBuilder& warrior =
        map_->Proto(Wexo::kTypeWarrior).Flags(Wexo::kProtoCollides | Wexo::kProtoUncelled | Wexo::kProtoUnit);
    float x = kLeft + 60;
    for (int kind : row_.warriors) {
      map_->Object(warrior)
          .Position(x, floor_)
          .Box(-10, -40, 20, 40)
          .Layer(*player_)
          .Effect("kind", kind)
          .Effect("patrol_x", 40);
      x += 90;
    }
    map_->Wall(kPenWall, floor_, kPenWall, floor_ - kWallHeight, 1);
    map_->Wall(kPenWall + 1, floor_ - kWallHeight, kPenWall + 1, floor_, 1);
  }

  // Effect objects above the walk, with the properties the sample levels give them.
  void AddEffects() {
    float x = -400;
    for (std::int16_t type : row_.effects) {
      MapProtoBuilder& proto = map_->Proto(type).Image(PictureName("glass.tga")).Image2(PictureName("glass.tga"));
      MapObjectBuilder& object = Place(proto, x, floor_ - 260, 256, 96);
      x += 420;
      Wexo::SetSampleEffectProps(object, type);
    }
  }

  // The water below the line, seen through a water plane along the whole level.
  void AddWater() {
    MapProtoBuilder& plane =
        map_->Proto(Wexo::kTypeWaterPlane).Image(PictureName("glass.tga")).Image2(PictureName("glass.tga"));
    Wexo::SetSampleEffectProps(Place(plane, kLeft, 0, kRight - kLeft, 400), Wexo::kTypeWaterPlane);
  }

  // Two invisible triggers on the walk in one folder: one secret, whichever is entered first.
  void AddSecrets() {
    MapProtoBuilder& secret = map_->Proto(Wexo::kTypeSecretTrigger).Flags(Wexo::kProtoNoImage | Wexo::kProtoUnit);
    MapObjectBuilder& group = Place(*folder_, -200, floor_ - 80, 260, 80);
    Place(secret, -200, floor_ - 80, 40, 80).Parent(group);
    Place(secret, 20, floor_ - 80, 40, 80).Parent(group);
  }

  // A chain of way points in a folder, above the walk, out of the hero's reach, linked by their ids.
  void AddWayPoints() {
    MapProtoBuilder& point = map_->Proto(Wexo::kTypeWayPoint).Flags(Wexo::kProtoUnit | Wexo::kProtoNoImage);
    MapObjectBuilder& chain = Place(*folder_, 100, floor_ - 220, 300, 40);
    for (int i = 0; i < 4; ++i) {
      Place(point, 100.0f + 100.0f * static_cast<float>(i), floor_ - 200, 4, 4)
          .Parent(chain)
          .Prop(kTagLinkId, Wexo::MapValue::Integer(Wexo::MapKind::kU32, i + 1));
    }
  }

  // Two round lights over the walk, one on each light channel.
  void AddLights() {
    MapProtoBuilder& warm = map_->Proto(Wexo::kTypeOmni)
                                .Flags(Wexo::kProtoLight1 | Wexo::kProtoLight2 | Wexo::kProtoNoImage)
                                .ColorA({255, 220, 160, 32})
                                .ColorB({80, 60, 20});
    MapProtoBuilder& cold = map_->Proto(Wexo::kTypeOmni)
                                .Flags(Wexo::kProtoLight1 | Wexo::kProtoNoImage)
                                .ColorA({160, 200, 255, 24})
                                .ColorB({20, 40, 80});
    Place(warm, -300, floor_ - 200, 240, 240);
    Place(cold, 300, floor_ - 200, 200, 200);
  }

  void AddFixtures() {
    const std::int16_t types[] = {Wexo::kTypeCheckpoint, Wexo::kTypeCannon, Wexo::kTypeBubbleSource};
    float x = -500;
    for (std::int16_t type : types) {
      MapProtoBuilder& proto = map_->Proto(type).Flags(Wexo::kProtoUnit).Image(PictureName("glass.tga"));
      Place(proto, x, floor_ - 300, 32, 32);
      x += 300;
    }
  }

  // The gallery's floor, walls and ceiling, and on it from left to right: a swinging rope and a
  // ladder hanging from the ceiling, jump pads, a barrel, a boulder, a box, a mine, a fish, a
  // press, a spike, traps, elevators (one straight, one on way points), a bird, a cloud, a falling
  // plate, a breaking surface and a bubble.
  void AddGallery() {
    const LevelRow::GalleryKinds& g = row_.kinds;
    map_->Wall(kLeft, kGalleryFloor, kRight, kGalleryFloor, 1);
    map_->Wall(kLeft, kGalleryFloor, kLeft, kTop, 1);
    map_->Wall(kRight, kTop, kRight, kGalleryFloor, 1);
    map_->Wall(kRight, kTop, kLeft, kTop, 1);

    MapProtoBuilder& rope = map_->Proto(Wexo::kTypeRopePoint).Image(ObjectPicture("rope.tga"))
                                .Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled);
    Wexo::AddSampleChain(*map_, *player_, Place(*folder_, -950, kTop, 80, 80), rope,
                         {-950, kTop + 10, 8.5f, 8.5f, 8, Wexo::kSampleRopeSwinging});
    MapProtoBuilder& ladder = map_->Proto(Wexo::kTypeRopePoint).Image(ObjectPicture("ladder.tga"))
                                  .Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled);
    Wexo::AddSampleChain(*map_, *player_, Place(*folder_, -870, kTop, 20, 240), ladder,
                         {-860, kTop + 20, 0, 24, 9, Wexo::kSampleRopeRigid});

    MapProtoBuilder& pad = map_->Proto(Wexo::kTypeJumpad).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
    MapProtoBuilder& back = map_->Proto(Wexo::kTypeJumpadBack).Image("data\\objects\\jumpad\\back.tga");
    float x = -790;
    for (int kind : g.pads) {
      Wexo::AddSampleJumpad(*map_, *player_, Place(*folder_, x - 20, kGalleryFloor - 40, 40, 40), pad, back, x,
                            kGalleryFloor - 20, kind);
      x += 60;
    }

    MapProtoBuilder& barrel = map_->Proto(Wexo::kTypeBarrel).Image(ObjectPicture("barrel.tga")).Flags(kMoving);
    Centred(barrel, -640, kGalleryFloor - 16, 32);
    MapProtoBuilder& boulder = map_->Proto(Wexo::kTypeBoulder).Image(ObjectPicture("boulder.tga")).Flags(kMoving);
    Wexo::SetSampleTerrainProps(Centred(boulder, -580, kGalleryFloor - 20, 40), Wexo::kTypeBoulder, (track_ + level_) % 2);
    MapProtoBuilder& box = map_->Proto(Wexo::kTypeBox).Image(ObjectPicture("box.tga")).Flags(kMoving);
    Centred(box, -520, kGalleryFloor - 16, 32);

    MapProtoBuilder& mine = map_->Proto(Wexo::kTypeMine).Flags(kMoving);
    Wexo::SetSampleHazardProps(Centred(mine, -420, kGalleryFloor - 150, 32), Wexo::kTypeMine);
    MapProtoBuilder& fish = map_->Proto(Wexo::kTypeFish).Flags(kMoving);
    Wexo::SetSampleFlyerProps(Centred(fish, -300, kGalleryFloor - 60, 48), Wexo::kTypeFish, g.fish);
    MapProtoBuilder& press = map_->Proto(Wexo::kTypePress).Image(PictureName("press.tga")).Flags(kMoving);
    Wexo::SetSampleHazardProps(Centred(press, -160, kGalleryFloor - 180, 40), Wexo::kTypePress);
    MapProtoBuilder& spike = map_->Proto(Wexo::kTypeSpike).Image(PictureName("spike.tga")).Flags(kMoving);
    Wexo::SetSampleHazardProps(Centred(spike, -80, kGalleryFloor - 10, 40), Wexo::kTypeSpike, g.spike);
    MapProtoBuilder& trap = map_->Proto(Wexo::kTypeTrap).Image(PictureName("trap.tga")).Flags(kMoving);
    x = -10;
    for (int kind : g.traps) {
      Wexo::SetSampleHazardProps(Centred(trap, x, kGalleryFloor - 20, 40), Wexo::kTypeTrap, kind);
      x += 60;
    }

    MapProtoBuilder& elevator = map_->Proto(Wexo::kTypeElevator).Image(ObjectPicture("elevator.tga")).Flags(kMoving);
    Wexo::SetSampleTerrainProps(Centred(elevator, 160, kGalleryFloor - 150, 128, 16), Wexo::kTypeElevator, 0);
    MapObjectBuilder& path = Place(*folder_, 420, -560, 160, 160);
    Wexo::SetSampleTerrainProps(Centred(elevator, 440, -540, 128, 16).Parent(path), Wexo::kTypeElevator, 1);
    MapProtoBuilder& point = map_->Proto(Wexo::kTypeWayPoint).Flags(Wexo::kProtoNoImage);
    const float corners[][2] = {{440, -540}, {560, -540}, {560, -420}, {440, -420}};
    for (const auto& corner : corners) Centred(point, corner[0], corner[1], 8).Parent(path);

    MapProtoBuilder& bird = map_->Proto(Wexo::kTypeBombBird).Flags(kMoving);
    Wexo::SetSampleFlyerProps(Centred(bird, 300, -540, 48), Wexo::kTypeBombBird, g.bird, g.bird % 2 == 0 ? 1 : -1);
    MapProtoBuilder& cloud = map_->Proto(Wexo::kTypeCloud).Image(ObjectPicture("cloud.tga"))
                                 .Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled);
    Wexo::SetSampleTerrainProps(Centred(cloud, 640, -540, 128, 64), Wexo::kTypeCloud);
    MapProtoBuilder& plate = map_->Proto(Wexo::kTypeFallPlate).Image(ObjectPicture("fall_plate.tga"))
                                 .Flags(kMoving | Wexo::kProtoEdgeSegments);
    Wexo::SetSampleTerrainProps(Centred(plate, 700, kGalleryFloor - 100, 96, 16), Wexo::kTypeFallPlate);
    MapProtoBuilder& piece = map_->Proto(Wexo::kTypeBreakingSurface).Image(PictureName("ground.tga"))
                                 .Flags(Wexo::kProtoUnit | Wexo::kProtoCarried40 | Wexo::kProtoEdgeSegments);
    MapObjectBuilder& pieces = Place(*folder_, 760, kGalleryFloor - 32, 192, 32);
    for (int i = 0; i < 3; ++i) {
      Place(piece, 760.0f + 64.0f * static_cast<float>(i), kGalleryFloor - 32, 64, 32).Parent(pieces);
    }
    MapProtoBuilder& bubble = map_->Proto(Wexo::kTypeBubble).Flags(kMoving);
    Centred(bubble, 920, kGalleryFloor - 160, 32);
  }

  // A tutorial sign behind the hero's start: the hero stands near it from the first update, so
  // its page shows on the plate.
  void AddTutorialSign() {
    MapProtoBuilder& sign = map_->Proto(Wexo::kTypeTutorialSign).Flags(kMoving);
    map_->Object(sign)
        .Position(kSignX, floor_)
        .Box(-16, -64, 32, 64)
        .Layer(*player_)
        .Prop(kTagTutorialPage, Wexo::MapValue::Text(samplegen::kTutorialPages[row_.kinds.page].name));
  }

  // The gate with its flag in one folder; the folder wakes its members when its own box comes
  // into view, so it spans both.
  void AddGate() {
    MapProtoBuilder& gate = map_->Proto(Wexo::kTypeExitGate)
                                .Image(PictureName("gate_face.tga"))
                                .Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
    MapProtoBuilder& flag = map_->Proto(Wexo::kTypeGateFlag).Flags(Wexo::kProtoUnit);
    MapObjectBuilder& exit = Place(*folder_, kGateX - 24, floor_ - 64, 88, 64);
    Place(gate, kGateX, floor_ - 64, 64, 64).Parent(exit);
    Place(flag, kGateX - 24, floor_ - 60, 16, 60).Parent(exit);
  }

  // The floor, walls at both ends so nothing walks off the level, and far below a trigger that
  // takes a life from whatever falls out.
  void AddWalls() {
    map_->Wall(kLeft, floor_, kRight, floor_, 1);
    map_->Wall(kLeft, floor_, kLeft, floor_ - kWallHeight, 1);
    map_->Wall(kRight, floor_ - kWallHeight, kRight, floor_, 1);
    MapProtoBuilder& lose = map_->Proto(Wexo::kTypeLoseTrigger).Flags(Wexo::kProtoUnit | Wexo::kProtoNoImage);
    Place(lose, kLeft, 560, kRight - kLeft, 20);
  }

  int track_;
  int level_;
  LevelRow row_;
  MapBuilder* map_ = nullptr;
  MapLayerBuilder* player_ = nullptr;
  MapProtoBuilder* folder_ = nullptr;
  float floor_ = kFloorY;
};

bool WritePictures(const std::string& folder, const Writer& write) {
  const std::string base = folder + "/data/maps/pictures/";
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
  // Water, light and effect sprites share a soft blue pane with a bright rim.
  Picture glass(64, 64);
  glass.FillEllipse(32, 32, 30, 30, 0x804080C0u);
  glass.FillEllipse(24, 22, 10, 6, 0xC0E0F0FFu);
  return write(base + "ground.tga", ground.Tga()) && write(base + "gate_face.tga", face.Tga()) &&
         write(base + "glass.tga", glass.Tga());
}

}  // namespace

bool WriteLevelData(const std::string& folder, const Writer& write) {
  bool ok = WritePictures(folder, write) && samplegen::WriteCoursePictures(folder, write);
  std::vector<std::string> solutions;
  for (int track = 0; track < samplegen::kTrackCount; ++track) {
    for (int level = 0; level < samplegen::kTrackLengths[track]; ++level) {
      MapBuilder map;
      std::string solution;
      std::string error;
      const samplegen::CourseResult course = samplegen::BuildCourseLevel(track, level, map, solution, error);
      if (course == samplegen::CourseResult::kError) {
        std::fprintf(stderr, "samplegen: level %d-%d: %s\n", track + 1, level + 1, error.c_str());
        return false;
      }
      LevelWriter writer(track, level);
      if (course == samplegen::CourseResult::kNone && !writer.Build(map)) {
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
      if (course == samplegen::CourseResult::kBuilt && !samplegen::SolutionFolder().empty()) {
        solutions.push_back(std::string(name + 11) + ".solution");
        ok = samplegen::WriteIfChanged(samplegen::SolutionFolder() + "/" + solutions.back(), solution) && ok;
      }
    }
  }
  return samplegen::RemoveOtherSolutions(solutions) && ok;
}
