// Breaking surfaces and falling plates: shared strikes and the group break, the crack strip,
// the plate's shake, fall, fade-in and restore, and the drawing-only generator.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/objects/cDestroySurface.h"
#include "game/objects/cFallSurface.h"
#include "game/world/Collision.h"
#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "tests/game/objects/SurfacesTestKit.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace Wexo {
namespace {

using wexo_surfaces_test::kUnitFlags;
using wexo_surfaces_test::SurfacesWorld;

constexpr std::uint16_t kPieceFlags = kUnitFlags | kProtoCarried40 | kProtoEdgeSegments;

class BreakingSurface : public SurfacesWorld {
 protected:
  // Three pieces of 64 x 16 side by side under one folder, their edges as walls.
  void Group(std::uint16_t flags = kPieceFlags, MapObjectBuilder* parent = nullptr, float y = 0) {
    MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder)).Layer(layer);
    if (parent != nullptr) folder.Parent(*parent);
    MapProtoBuilder& piece = map.Proto(cDestroySurface::kTypeId).Flags(flags).Image("plate.tga");
    for (int i = 0; i < 3; ++i) {
      const float x = 100 + 64.0f * static_cast<float>(i);
      map.Object(piece).Position(x, y).Box(0, 0, 64, 16).Layer(layer).Parent(folder);
      BoxWalls(x, y, 64, 16);
    }
  }
  cDestroySurface* Piece(int nth) { return Find<cDestroySurface>(nth); }
  void Strike(int nth = 0) { Piece(nth)->Hit(0, nullptr, {0, 0}, 1); }
};

TEST_F(BreakingSurface, SharedStrikesCrackTheGroupAndTheThirdBreaksIt) {
  Group();
  Load();
  const int walls = EnabledSegments();
  ASSERT_EQ(walls, 12);
  struct Step {
    int piece;
    std::int32_t target;
  };
  // Each strike lands on another piece; the whole group takes it, the sound plays once.
  for (const Step& step : {Step{0, 167}, Step{2, 334}}) {
    EXPECT_FALSE(Piece(step.piece)->Hit(0, nullptr, {0, 0}, 1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Piece(i)->mCrackTarget, step.target) << i;
    Tick(20);
  }
  EXPECT_EQ(Played("BREAK_SURFACE"), 2);
  // The earlier cracks are complete (a progress 6 above the target).
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Piece(i)->mCrackProgress, 340);
  Strike(1);
  EXPECT_EQ(Piece(0)->mCrackTarget, 500);
  Tick(16);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Piece(i)->IsAlive()) << i;
  EXPECT_EQ(Played("DESTROY_SURFACE"), 0);
  Tick();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Piece(i)->IsAlive()) << i;
  EXPECT_EQ(Played("DESTROY_SURFACE"), 1);
  EXPECT_EQ(Played("BREAK_SURFACE"), 3);
  EXPECT_EQ(EnabledSegments(), 0);
  Tick(50);
  EXPECT_EQ(Played("DESTROY_SURFACE"), 1);
  EXPECT_EQ(EnabledSegments(), 0);
}

TEST_F(BreakingSurface, AFourthStrikeDelaysTheBreakToItsLongerCrack) {
  Group();
  Load();
  for (int i = 0; i < 4; ++i) Strike(i % 3);
  EXPECT_EQ(Piece(0)->mCrackTarget, 666);
  EXPECT_EQ(Played("BREAK_SURFACE"), 4);
  Tick(67);
  EXPECT_EQ(Piece(0)->mCrackProgress, 670);
  EXPECT_TRUE(Piece(0)->IsAlive());
  Tick();
  EXPECT_FALSE(Piece(0)->IsAlive());
  EXPECT_EQ(Played("DESTROY_SURFACE"), 1);
}

TEST_F(BreakingSurface, TheCrackCellFollowsTheProgressAndOnlyUntiledCracksShowIt) {
  Group();
  Load();
  cDestroySurface* piece = Piece(0);
  const struct {
    std::int32_t progress;
    int cell;
  } cells[] = {{0, 0}, {55, 0}, {56, 1}, {444, 7}, {445, 8}, {500, 8}, {670, 8}};
  for (const auto& c : cells) {
    piece->mCrackProgress = c.progress;
    EXPECT_EQ(piece->CrackCell(), c.cell) << c.progress;
  }
  // The piece, then its crack over the same corners.
  piece->Draw();
  ASSERT_EQ(screen.image.quads.size(), 2u);
  for (std::size_t k = 0; k < screen.image.quads[0].size(); ++k) {
    EXPECT_EQ(screen.image.quads[0][k].mX, screen.image.quads[1][k].mX);
    EXPECT_EQ(screen.image.quads[0][k].mY, screen.image.quads[1][k].mY);
  }
  EXPECT_EQ(Draws("crack.tga"), 1);
  // No crack flag, or no crack image: the piece alone.
  piece->mProto->mFlags = static_cast<std::uint16_t>(piece->mProto->mFlags & ~kProtoCarried40);
  piece->Draw();
  piece->mProto->mFlags |= kProtoCarried40;
  piece->mCrackImage = nullptr;
  piece->Draw();
  EXPECT_EQ(Draws("crack.tga"), 1);
  EXPECT_EQ(Draws("plate.tga"), 3);
}

TEST_F(BreakingSurface, PiecesWithoutTheirFlagsOrParentBreakTheirOwnWay) {
  // No crack flag, no edge flag: the group still breaks, its walls stay.
  Group(kUnitFlags);
  // A piece of its own.
  map.Object(map.Proto(cDestroySurface::kTypeId).Flags(kPieceFlags)).Position(-300, 0).Box(0, 0, 64, 16).Layer(layer);
  Load();
  for (int i = 0; i < 3; ++i) Strike(0);
  cDestroySurface* lone = Piece(3);
  for (int i = 0; i < 3; ++i) lone->Hit(0, nullptr, {0, 0}, 1);
  EXPECT_EQ(Played("BREAK_SURFACE"), 3);
  EXPECT_EQ(lone->mCrackTarget, 500);
  Tick(60);
  EXPECT_FALSE(Piece(0)->IsAlive());
  EXPECT_EQ(EnabledSegments(), 12);
  EXPECT_TRUE(lone->IsAlive());
  EXPECT_EQ(lone->mCrackProgress, 500);
  EXPECT_EQ(Played("DESTROY_SURFACE"), 1);
}

TEST_F(BreakingSurface, SubFoldersShareEveryStrikeAndBreakInOneTick) {
  MapObjectBuilder& top = map.Object(map.Proto(kTypeFolder)).Layer(layer);
  Group(kPieceFlags, &top, 0);
  Group(kPieceFlags, &top, 100);
  Load();
  for (int i = 0; i < 3; ++i) Strike(i);
  EXPECT_EQ(Played("BREAK_SURFACE"), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Piece(i)->mCrackTarget, 500) << i;
  // 50 ticks of growth to 500, the break on the 51st.
  Tick(50);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Piece(i)->IsAlive()) << i;
  Tick();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Piece(i)->IsAlive()) << i;
  // Each sub-folder's first piece breaks its own folder.
  EXPECT_EQ(Played("DESTROY_SURFACE"), 2);
}

TEST_F(BreakingSurface, CyclicFolderLinksInTheMapEndTheWalkUp) {
  map.Unchecked();
  MapObjectBuilder& a = map.Object(map.Proto(kTypeFolder)).Layer(layer);
  MapObjectBuilder& b = map.Object(map.Proto(kTypeFolder)).Layer(layer).Parent(a);
  a.Parent(b);
  MapProtoBuilder& piece = map.Proto(cDestroySurface::kTypeId).Flags(kPieceFlags);
  map.Object(piece).Position(100, 0).Box(0, 0, 64, 16).Layer(layer).Parent(b);
  map.Object(piece).Position(164, 0).Box(0, 0, 64, 16).Layer(layer).Parent(a);
  Load();
  ASSERT_NE(Piece(0), nullptr);
  for (int i = 0; i < 3; ++i) Strike(i % 2);
  Tick(60);
  EXPECT_EQ(Played("BREAK_SURFACE"), 3);
}

// The level's edge wall along (x1, y1)-(x2, y2).
WallSegment* EdgeWall(cLevel& level, float x1, float y1, float x2, float y2) {
  for (WallSegment& s : level.mSegmentGrid.Segments()) {
    if (s.mX1 == x1 && s.mY1 == y1 && s.mX2 == x2 && s.mY2 == y2) return &s;
  }
  return nullptr;
}

TEST_F(BreakingSurface, TheHeroStrikesOnlyFasterThanFourPixelsPerTick) {
  Group();
  map.Object(map.Proto(kTypeHero)).Position(132, -1).Box(-10, -40, 20, 40).Layer(layer);
  Load();
  cHero* hero = context.mHero;
  ASSERT_NE(hero, nullptr);
  WallSegment* top = EdgeWall(*context.mLevel, 100, 0, 164, 0);
  ASSERT_NE(top, nullptr);
  Contact contact;
  contact.mSegment = top;
  contact.mNormal = {0, -1};
  for (const float speed : {4.0f, 4.5f}) {
    hero->mVelocity = {0, speed};
    hero->ApplyContact(contact, {hero->mX, hero->mY}, hero->mVelocity);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Piece(i)->mCrackTarget, 167) << i;
  EXPECT_EQ(Played("BREAK_SURFACE"), 1);
}

class FallingPlate : public SurfacesWorld {
 protected:
  // A plate of 64 x 16 at (100, 0), its edges as walls.
  cFallSurface* Plate(std::uint32_t delay, std::int16_t shake = 0,
                      std::uint16_t flags = kUnitFlags | kProtoEdgeSegments) {
    map.Object(map.Proto(cFallSurface::kTypeId).Flags(flags).Image("plate.tga"))
        .Position(100, 0).Box(0, 0, 64, 16).Layer(layer)
        .Effect("fall_delay", delay).Effect("shake_x", shake).Effect("shake_y", shake);
    BoxWalls(100, 0, 64, 16);
    Load();
    Tick();
    return Find<cFallSurface>();
  }
  // A hero standing on the plate, written before it.
  void Hero() { map.Object(map.Proto(kTypeHero)).Position(132, -1).Box(-10, -40, 20, 40).Layer(layer); }
  // The hero's contact with the plate's top edge, at rest.
  void TouchTop() {
    cHero* hero = context.mHero;
    ASSERT_NE(hero, nullptr);
    Contact contact;
    contact.mSegment = EdgeWall(*context.mLevel, 100, 0, 164, 0);
    ASSERT_NE(contact.mSegment, nullptr);
    contact.mNormal = {0, -1};
    hero->mVelocity = {0, 0};
    hero->ApplyContact(contact, {hero->mX, hero->mY}, hero->mVelocity);
  }
};

TEST_F(FallingPlate, ShakesFallsLeavesTheViewAndComesBack) {
  cFallSurface* plate = Plate(1000, 100);
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(plate->Hit(0, nullptr, {0, 0}, 1));
  EXPECT_EQ(Played("SHAKE_PLATE"), 1);
  Tick(100);
  EXPECT_EQ(plate->mFalling, 0);
  EXPECT_EQ(EnabledSegments(), 4);
  // Touches while shaking change nothing.
  EXPECT_TRUE(plate->Hit(0, nullptr, {0, 0}, 1));
  EXPECT_EQ(plate->mTimer, 1000u);
  Tick();
  EXPECT_EQ(plate->mFalling, 1);
  EXPECT_EQ(EnabledSegments(), 0);
  EXPECT_EQ(Played("FALL_PLATE"), 1);
  EXPECT_EQ(plate->mY, 0);
  Tick();
  EXPECT_FLOAT_EQ(plate->mVelocity.mY, 0.3f);
  Tick();
  EXPECT_FLOAT_EQ(plate->mVelocity.mY, 0.6f);
  int ticks = 0;
  while (plate->mGone == 0 && ticks++ < 1000) Tick();
  ASSERT_EQ(plate->mGone, 1);
  const float speed = plate->mVelocity.mY;
  plate->Hit(0, nullptr, {0, 0}, 1);
  EXPECT_EQ(Played("SHAKE_PLATE"), 1);
  EXPECT_EQ(Played("FALL_PLATE"), 1);
  // Not drawn for 400 ticks, then faint; restored, edges on, on the 501st.
  const struct {
    int ticks;
    std::size_t quads;
    std::uint32_t alpha;
  } fades[] = {{400, 0, 0}, {1, 1, 2}, {99, 1, 255}};
  for (const auto& f : fades) {
    Tick(f.ticks);
    screen.image.quads.clear();
    plate->Draw();
    ASSERT_EQ(screen.image.quads.size(), f.quads) << f.ticks;
    if (f.quads > 0) {
      EXPECT_EQ(screen.image.quads[0][0].mColor >> 24, f.alpha) << plate->mTimer;
    }
  }
  EXPECT_EQ(plate->mVelocity.mY, speed);
  EXPECT_EQ(plate->mGone, 1);
  Tick();
  EXPECT_EQ(plate->mGone, 0);
  EXPECT_EQ(plate->mTriggered, 0);
  EXPECT_EQ(plate->mY, 0);
  EXPECT_EQ(EnabledSegments(), 4);
}

TEST_F(FallingPlate, TheHerosTouchOnItsEdgeStartsIt) {
  Hero();
  cFallSurface* plate = Plate(1000);
  TouchTop();
  EXPECT_EQ(plate->mTriggered, 1);
  EXPECT_EQ(Played("SHAKE_PLATE"), 1);
}

// Only updated objects own edges: scenery with the same polygon earlier in the map does not
// take the touch from the plate.
TEST_F(FallingPlate, SceneryWithTheSameEdgesDoesNotTakeTheTouch) {
  Hero();
  map.Object(map.Proto(kTypeScenery).Flags(kProtoEdgeSegments).Image("plate.tga"))
      .Position(100, 0).Box(0, 0, 64, 16).Layer(layer);
  cFallSurface* plate = Plate(1000);
  ASSERT_NE(plate, nullptr);
  TouchTop();
  EXPECT_EQ(plate->mTriggered, 1);
  EXPECT_EQ(Played("SHAKE_PLATE"), 1);
}

// A plate that is not a unit is never in the update list, so the hero's touch finds no owner.
TEST_F(FallingPlate, APlateThatIsNotAUnitIgnoresTheHero) {
  Hero();
  cFallSurface* plate = Plate(1000, 0, kProtoCollides | kProtoUncelled | kProtoEdgeSegments);
  ASSERT_NE(plate, nullptr);
  TouchTop();
  EXPECT_EQ(plate->mTriggered, 0);
  EXPECT_EQ(Played("SHAKE_PLATE"), 0);
}

TEST_F(FallingPlate, DeactivationRestoresAtOnce) {
  cFallSurface* plate = Plate(0);
  plate->Hit(0, nullptr, {0, 0}, 1);
  Tick(5);
  ASSERT_EQ(plate->mFalling, 1);
  plate->Deactivate();
  EXPECT_EQ(plate->mFalling, 0);
  EXPECT_EQ(plate->mTriggered, 0);
  EXPECT_EQ(plate->mY, 0);
  EXPECT_EQ(EnabledSegments(), 4);
}

TEST_F(FallingPlate, TheShakeGrowsOverTheDelayFromTheDrawingGenerator) {
  cFallSurface* plate = Plate(1000, 200);
  // Where the plate is drawn at rest.
  plate->Draw();
  ASSERT_EQ(screen.image.quads.size(), 1u);
  const std::vector<QuadVertex> rest = screen.image.quads[0];
  plate->Hit(0, nullptr, {0, 0}, 1);
  Tick(50);
  const std::uint32_t game = gGameRandom.mState;
  gDrawRandom.mState = 77;
  GameRandom expected;
  expected.mState = 77;
  for (int i = 0; i < 100; ++i) {
    screen.image.quads.clear();
    plate->Draw();
    ASSERT_EQ(screen.image.quads.size(), 1u);
    // Amplitude t x shake x 0.01 = 0.5 x 2 = 1 pixel per axis, dy drawn first.
    const float dy = static_cast<float>(expected.NextSigned()) / 32768.0f;
    const float dx = static_cast<float>(expected.NextSigned()) / 32768.0f;
    for (std::size_t k = 0; k < rest.size(); ++k) {
      EXPECT_NEAR(screen.image.quads[0][k].mX, rest[k].mX + dx, 1e-3);
      EXPECT_NEAR(screen.image.quads[0][k].mY, rest[k].mY + dy, 1e-3);
    }
  }
  EXPECT_EQ(gGameRandom.mState, game);
  EXPECT_EQ(gDrawRandom.mState, expected.mState);
}

TEST_F(FallingPlate, ADelayOfZeroFallsOnTheNextTickWithoutAShake) {
  cFallSurface* plate = Plate(0, 300);
  plate->Hit(0, nullptr, {0, 0}, 1);
  screen.image.quads.clear();
  plate->Draw();
  ASSERT_EQ(screen.image.quads.size(), 1u);
  for (const auto& v : screen.image.quads[0]) {
    EXPECT_TRUE(std::isfinite(v.mX) && std::isfinite(v.mY));
  }
  Tick();
  EXPECT_EQ(plate->mFalling, 1);
}

// The generator's surfaces option: the same number of objects, the terrain in place of the
// filler's last scenery, and a level that runs with it.
TEST_F(FallingPlate, TheGeneratedLevelTakesTheTerrainOnlyWhenAsked) {
  std::string error;
  ASSERT_TRUE(WriteGeneratedLevel("plain.map", 5, kGeneratedObjects, 4, &error)) << error;
  ASSERT_TRUE(WriteGeneratedLevel("terrain.map", 5, kGeneratedObjects, 4, &error, GeneratedLevelOptions{.surfaces = true})) << error;
  const auto counts = [this](const char* path) {
    context.LoadLevel(path);
    std::map<std::int16_t, int> types;
    for (cInstance* object : context.mLevel->mObjects) ++types[object->TypeId()];
    return types;
  };
  std::map<std::int16_t, int> plain = counts("plain.map");
  std::map<std::int16_t, int> terrain = counts("terrain.map");
  const std::map<std::int16_t, int> added = {{1101, 60}, {213, 200}, {1121, 40}, {1120, 20},
                                             {208, 60},  {1117, 20}, {1116, 30}, {207, 2}};
  for (const auto& [type, count] : added) {
    EXPECT_EQ(plain[type], 0) << type;
    EXPECT_EQ(terrain[type], count) << type;
  }
  EXPECT_EQ(terrain[kTypeFolder], plain[kTypeFolder] + 40);
  EXPECT_EQ(terrain[kTypeWayPoint], plain[kTypeWayPoint] + 80);
  EXPECT_EQ(terrain[kTypeScenery], plain[kTypeScenery] - kGeneratedSurfaceObjects);
  Tick(100);
  for (cInstance* object : context.mLevel->mObjects) {
    ASSERT_TRUE(std::isfinite(object->mX) && std::isfinite(object->mY)) << object->TypeId();
  }
}

}  // namespace
}  // namespace Wexo
