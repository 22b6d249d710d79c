// The shapes and places of level objects: polygons under each flip and a quarter turn, the own
// box of a bound object and a unit's box polygon, the view test at its edge, a unit's activity
// while it is away from the view, folder moves, way point distances and sounds at an object.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/IniReader.h"
#include "game/world/SoundTable.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "game/world/cWayPoint.h"
#include "graphics/Trig.h"
#include "resources/ResourceBinding.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/RecordingUnit.h"

namespace Wexo {
namespace {

using testing::LevelBuilder;
using Wexo::PropertyWriter;
using testing::RecordingUnit;

bool Near(FPoint a, FPoint b) { return std::fabs(a.mX - b.mX) < 1e-3f && std::fabs(a.mY - b.mY) < 1e-3f; }

// A 10 x 20 box at offset (1, 2) whose polygon offsets tell its points apart.
class Shapes : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTrigTables();
    for (int k = 0; k < 5; ++k) proto.mPolygon[k] = {0.25f * static_cast<float>(k), -0.5f * static_cast<float>(k)};
    object.Setup(nullptr, &proto);
    object.mBoxX = 1;
    object.mBoxY = 2;
    object.mBoxW = 10;
    object.mBoxH = 20;
  }
  cProto proto;
  cBoundInstance object;
};

TEST_F(Shapes, FlipsMirrorAndRenumberThePolygon) {
  // Unflipped: TL + d0, BL + d1, BR + d2, TR + d3, TR + d4.
  const FPoint raw[5] = {{1, 2}, {1.25f, 21.5f}, {11.5f, 21}, {11.75f, 0.5f}, {12, 0}};
  struct Case {
    std::uint16_t flags;
    int order[5];
  } const cases[] = {
      {0, {0, 1, 2, 3, 4}},
      {kProtoFlipX, {4, 3, 2, 1, 0}},
      {kProtoFlipY, {1, 0, 4, 3, 2}},
      {kProtoFlipX | kProtoFlipY, {2, 3, 4, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    object.mOwnProto.mFlags = c.flags;
    FPoint points[5];
    object.GetPolygon(points);
    for (int k = 0; k < 5; ++k) {
      FPoint expected = raw[c.order[k]];
      if ((c.flags & kProtoFlipX) != 0) expected.mX = 2 * 1 + 10 - expected.mX;
      if ((c.flags & kProtoFlipY) != 0) expected.mY = 2 * 2 + 20 - expected.mY;
      EXPECT_TRUE(Near(points[k], expected)) << k << ": " << points[k].mX << ", " << points[k].mY;
    }
  }
}

TEST_F(Shapes, AQuarterTurnUsesTableEntry256) {
  for (FPoint& d : object.mOwnProto.mPolygon) d = {};
  object.mAngle = 90;
  object.Init();
  // (x, y) turns to (y, -x): the box (1, 2)-(11, 22) becomes (2, -11)-(22, -1).
  EXPECT_TRUE(Near(object.mLocalMin, {2, -11}));
  EXPECT_TRUE(Near(object.mLocalMax, {22, -1}));
  FPoint points[5];
  object.GetPolygon(points);
  EXPECT_EQ(points[0].mX, 1 * gCosTable[256] + 2 * gSinTable[256]);
  EXPECT_EQ(points[0].mY, -1 * gSinTable[256] + 2 * gCosTable[256]);
  // The own box bounds the turned polygon.
  object.RecalcBounds();
  EXPECT_NEAR(object.mBoundX, 2, 1e-3);
  EXPECT_NEAR(object.mBoundY, -11, 1e-3);
  EXPECT_NEAR(object.mBoundW, 20, 1e-3);
  EXPECT_NEAR(object.mBoundH, 10, 1e-3);
}

TEST_F(Shapes, OwnBoxBoundsThePrototypePolygonAndAUnitsPolygonIsItsBox) {
  object.RecalcBounds();
  EXPECT_EQ(object.mBoundX, 1);
  EXPECT_EQ(object.mBoundY, 0);
  EXPECT_EQ(object.mBoundW, 11);
  EXPECT_EQ(object.mBoundH, 21.5f);
  object.mX = 100;
  EXPECT_TRUE(Near(object.GetCenter(), {100 + 1 + 5.5f, 0 + 10.75f}));

  std::vector<std::string> log;
  RecordingUnit unit("u", &log);
  unit.Setup(nullptr, &proto);
  unit.mBoundX = -1;
  unit.mBoundY = -2;
  unit.mBoundW = 4;
  unit.mBoundH = 6;
  FPoint points[5];
  unit.GetPolygon(points);
  const FPoint expected[5] = {{-1, -2}, {-1, 4}, {3, 4}, {3, -2}, {3, -2}};
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Near(points[k], expected[k])) << k;
}

TEST(LevelView, ABoxTouchingTheViewAtItsEdgeIsNotInView) {
  cLevel level(nullptr);
  level.SetViewCentre({400, 300});
  struct Case {
    FPoint min, max;
    bool in;
  } const cases[] = {
      {{-10, 10}, {0, 20}, false},     // maximum on the view's minimum
      {{-10, 10}, {0.5f, 20}, true},
      {{800, 10}, {900, 20}, false},   // minimum on the view's maximum
      {{799, 10}, {900, 20}, true},
      {{10, -50}, {20, 0}, false},
      {{-100, -100}, {1000, 1000}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(level.IsBoxInView(c.min, c.max), c.in) << c.min.mX << " " << c.min.mY;
}

// A unit 10 x 10 in a level whose view is (0, 0)-(800, 600).
class Activity : public ::testing::Test {
 protected:
  void SetUp() override {
    unit.Setup(&level, &proto);
    unit.mBoxW = unit.mBoxH = 10;
    unit.SetPosition({100, 100});
    unit.Init();
    level.SetViewCentre({400, 300});
  }
  // Updates outside the view until the unit's answer is false; the count of true answers.
  int TrueAnswersOutside(int limit, int tries) {
    unit.mTickLimit = static_cast<std::uint16_t>(limit);
    unit.mTicksOutside = 0;
    int count = 0;
    for (int i = 0; i < tries && unit.IsInActiveArea(); ++i) ++count;
    return count;
  }

  std::vector<std::string> log;
  cLevel level{nullptr};
  cProto proto;
  RecordingUnit unit{"u", &log};
};

TEST_F(Activity, ATickLimitKeepsAUnitActiveForThatManyUpdatesOutside) {
  unit.mX = unit.mStart.mX = 5000;
  EXPECT_EQ(TrueAnswersOutside(0, 10), 0);
  EXPECT_EQ(TrueAnswersOutside(50, 100), 49);
  // Its start place in view keeps it active wherever it is.
  unit.mStart = {100, 100};
  EXPECT_EQ(TrueAnswersOutside(0, 10), 10);
  EXPECT_EQ(unit.mTicksOutside, 0);
}

TEST_F(Activity, AUnitLongOutsideNeverWakesAgain) {
  unit.mX = unit.mStart.mX = 5000;
  unit.mTickLimit = 50;
  int active = 0;
  for (int i = 0; i < 70000; ++i) active += unit.IsInActiveArea() ? 1 : 0;
  EXPECT_EQ(active, 49);
  EXPECT_EQ(unit.mTicksOutside, 50);
}

TEST(Folders, MovingAFolderMovesItsChildrenAndTheirStarts) {
  std::vector<std::string> log;
  LevelBuilder builder;
  const int folderProto = builder.Proto(kTypeFolder);
  const int unitProto = builder.Proto(kTypeScenery, PropertyWriter().FlagBit(3, 1, 1));
  const int folder = builder.Object(folderProto, PropertyWriter().Coord(39, 50));
  const int inner = builder.Object(folderProto, PropertyWriter(), static_cast<std::int16_t>(folder));
  const int unit = builder.Object(unitProto, PropertyWriter().Coord(39, 60).Coord(40, 5),
                                  static_cast<std::int16_t>(inner),
                                  [&log] { return new RecordingUnit("u", &log); });
  builder.Build();
  builder.At(folder)->SetPosition({60, 0});
  EXPECT_EQ(builder.At(inner)->mX, 10);
  auto* moved = static_cast<RecordingUnit*>(builder.At(unit));
  EXPECT_EQ(moved->mX, 70);
  EXPECT_EQ(moved->mY, 5);
  EXPECT_EQ(moved->mStart.mX, 70);
  EXPECT_EQ(moved->mStart.mY, 5);
}

TEST(Folders, WayPointsKnowTheirIndexAndTheDistanceToTheNext) {
  LevelBuilder builder;
  const int folderProto = builder.Proto(kTypeFolder);
  const int pointProto = builder.Proto(kTypeWayPoint);
  const int folder = builder.Object(folderProto);
  const auto parent = static_cast<std::int16_t>(folder);
  // Own boxes of 2 x 2 around their positions: centres (0, 0), (3, 4), (3, 10).
  auto point = [&](float x, float y) {
    return builder.Object(pointProto,
                          PropertyWriter().Coord(39, x).Coord(40, y).Coord(41, -1).Coord(42, -1).Coord(43, 2).Coord(44, 2),
                          parent);
  };
  const int a = point(0, 0);
  const int b = point(3, 4);
  const int c = point(3, 10);
  builder.Build();
  auto* first = builder.At(a)->AsWayPoint();
  auto* second = builder.At(b)->AsWayPoint();
  auto* last = builder.At(c)->AsWayPoint();
  EXPECT_EQ(first->mIndex, 0);
  EXPECT_EQ(second->mIndex, 1);
  EXPECT_EQ(last->mIndex, 2);
  EXPECT_FLOAT_EQ(first->mDistanceToNext, 5);
  EXPECT_FLOAT_EQ(second->mDistanceToNext, 6);
  EXPECT_EQ(last->mDistanceToNext, 0);
  EXPECT_EQ(first->mStart.mX, 0);
  EXPECT_EQ(second->mStart.mY, 4);
}

TEST(ObjectSounds, ASoundPlaysAtTheObjectsOffsetFromTheCamera) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  const int saved = SOUND_SPLASH;
  SOUND_SPLASH = 12;
  testing::IniWriter().Section("SPLASH").Key("pan", "1").Key("rad_pan", "400").Key("rad_vol", "800")
      .Write("data/sound/sound.ini");
  IniFreeCache();
  LoadSoundTable();
  game.sounds().givePlaybacks = true;

  cLevel level(nullptr);
  level.SetViewCentre({100, 0});
  cProto proto;
  cDynamic object;
  object.Setup(&level, &proto);
  object.mX = 300;
  object.PlaySoundAt("SPLASH", 1.0f);
  // 200 to the right: half the pan range, a sixteenth of the squared volume range.
  EXPECT_EQ(game.sounds().playbackLog,
            (std::vector<std::string>{"New 12", "SetVolume 0.9375", "SetPan 5000", "Play 0 1"}));
  SOUND_SPLASH = saved;
}

}  // namespace
}  // namespace Wexo
