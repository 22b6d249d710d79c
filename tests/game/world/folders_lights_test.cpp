// Folders: the insertion orders, hits passed down, the rope polyline of way points (also on an
// empty folder); and the corner colours a point light gives an object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/LightObject.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "game/world/cOmni.h"
#include "game/world/cWayPoint.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/RecordingUnit.h"

namespace Wexo {
namespace {

using testing::LevelBuilder;
using Wexo::PropertyWriter;
using testing::RecordingUnit;

// A folder of the sort mode holding way points given by link id and position, in the order given.
struct Rope {
  Rope(std::uint8_t sortMode, const std::vector<std::pair<std::uint32_t, FPoint>>& points) {
    const int folderProto = builder.Proto(kTypeFolder);
    const int pointProto = builder.Proto(kTypeWayPoint);
    folder = builder.Object(folderProto, PropertyWriter().U8(48, sortMode));
    for (const auto& [link, at] : points) {
      indexes.push_back(builder.Object(pointProto, PropertyWriter().U32(99, link).Coord(39, at.mX).Coord(40, at.mY),
                                       static_cast<std::int16_t>(folder)));
    }
    builder.Build();
  }
  cFolder& Folder() { return *builder.At(folder)->AsFolder(); }
  // The given order of the folder's children.
  std::vector<int> Order() {
    std::vector<int> order;
    for (cInstance* child : Folder().mChildren) {
      for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (builder.At(indexes[i]) == child) order.push_back(static_cast<int>(i));
      }
    }
    return order;
  }

  LevelBuilder builder;
  int folder = 0;
  std::vector<int> indexes;
};

TEST(Folders, ChildrenAreInsertedByTheSortModeAndEqualKeysGoAfter) {
  EXPECT_EQ(Rope(3, {{5, {}}, {2, {}}, {9, {}}, {2, {}}}).Order(), (std::vector<int>{1, 3, 0, 2}));
  EXPECT_EQ(Rope(0, {{5, {}}, {2, {}}, {9, {}}}).Order(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Rope(1, {{0, {30, 1}}, {0, {10, 3}}, {0, {20, 2}}, {0, {10, 0}}}).Order(), (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(Rope(2, {{0, {30, 1}}, {0, {10, 3}}, {0, {20, 2}}}).Order(), (std::vector<int>{0, 2, 1}));
  Rope rope(3, {{1, {}}});
  EXPECT_EQ(rope.builder.At(rope.indexes[0])->mParent, &rope.Folder());
}

TEST(Folders, AHitReachesEveryChildWithShareZero) {
  std::vector<std::string> log;
  LevelBuilder builder;
  const int folderProto = builder.Proto(kTypeFolder);
  const int folder = builder.Object(folderProto);
  for (const char* name : {"a", "b"}) {
    builder.Object(folderProto, PropertyWriter(), static_cast<std::int16_t>(folder),
                   [&log, name] { return new RecordingUnit(name, &log); });
  }
  builder.Build();
  log.clear();
  EXPECT_TRUE(builder.At(folder)->Hit(-5, nullptr, {1, 0}, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"a Hit 0", "b Hit 0"}));
}

TEST(Folders, PointsAlongTheRope) {
  // Centres (0, 0), (30, 40), (30, 100): lengths 50 and 60.
  Rope rope(0, {{0, {0, 0}}, {0, {30, 40}}, {0, {30, 100}}});
  const cFolder& folder = rope.Folder();
  struct Case {
    float distance;
    int result;
    FPoint point;
    float distanceAfter;
  } const cases[] = {
      {-3, -1, {0, 0}, 0},     {0, -1, {0, 0}, 0},        {25, 0, {15, 20}, 25},
      {80, 0, {30, 70}, 80},   {110, 1, {30, 100}, 110},  {500, 1, {30, 100}, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    float distance = c.distance;
    FPoint point;
    EXPECT_EQ(folder.PointOnRope(distance, point), c.result);
    EXPECT_NEAR(point.mX, c.point.mX, 1e-4);
    EXPECT_NEAR(point.mY, c.point.mY, 1e-4);
    EXPECT_NEAR(distance, c.distanceAfter, 1e-4);
  }
  float distance = -1;
  // Nearest to the second segment: 20 down it, 0.5 to its side.
  EXPECT_TRUE(folder.ProjectOnRope({30.5f, 60}, distance));
  EXPECT_NEAR(distance, 70, 1e-3);
  EXPECT_FALSE(folder.ProjectOnRope({40, 90}, distance));
  EXPECT_NEAR(distance, 100, 1e-3);
  // The segments are lines: beyond its end the first one is still nearer than the second.
  EXPECT_FALSE(folder.ProjectOnRope({40, 60}, distance));
  EXPECT_NEAR(distance, 72, 1e-3);
  // Nearest to the first segment, halfway.
  EXPECT_TRUE(folder.ProjectOnRope({15.4f, 19.7f}, distance));
  EXPECT_NEAR(distance, 25, 0.1);
}

TEST(Folders, AnEmptyFolderHasARopeOfNoLength) {
  cProto proto(kTypeFolder);
  cFolder folder;
  folder.Setup(nullptr, &proto);
  folder.mX = 7;
  float distance = 12;
  EXPECT_FALSE(folder.ProjectOnRope({7, 0}, distance));
  EXPECT_EQ(distance, 0);
  distance = 12;
  FPoint point;
  EXPECT_EQ(folder.PointOnRope(distance, point), -1);
  EXPECT_EQ(point.mX, 7);
  EXPECT_EQ(distance, 0);
  EXPECT_FALSE(folder.HasContent());
  EXPECT_EQ(folder.GetLayer(), nullptr);
}

// A light of diameter 100 at the origin on layer 0 and an object whose top-left corner is 25
// from the light's centre (a quarter of r squared).
class Lights : public ::testing::Test {
 public:
  // Also called again by the tests to start a case afresh.
  void SetUp() override {
    level.mLights.Free();
    near.mIndex = 0;
    far.mIndex = 1;
    slow.mIndex = 0;
    slow.mParallaxX = 0.5f;
    lightProto.mFlags = kProtoLight2;
    lightProto.mColorA = 0x10FF0000u;  // red shade, falloff 16
    lightProto.mColorB = 0x0000FF00u;  // green glow
    light.Setup(&level, &lightProto);
    light.mBoxW = 100;
    light.BindResources();
    light.mLayer = &near;
    level.mLights.Push(&light);
    objectProto = cProto(kTypeScenery);
    objectProto.mFlags = kProtoLight1 | kProtoLight2;
    objectProto.mColorA = 0xFF646464u;  // grey 100
    objectProto.mColorB = 0x00000000u;
    objectProto.mColorC = 0xFFFFFFFFu;
    objectProto.mAlphaMultiplier[0] = 128;
    object.Setup(&level, &objectProto);
    object.mX = 25;
    object.mBoxW = object.mBoxH = 10;
    object.mLayer = &near;
  }

  cLevel level{nullptr};
  cLayer near, far, slow;
  cProto lightProto{kTypeOmni};
  cOmni light;
  cProto objectProto{kTypeScenery};
  cDynamic object;
};

TEST_F(Lights, FalloffShapesTheWeightAndTheAlphaMultiplierComesLast) {
  LightObject(object);
  // Weight (3/4)^2: red (1 - 0.5625) x 100 = 43.75; glow green 0.5625 x 255 = 143.4375.
  EXPECT_EQ(object.mCornerColor[0], 0x7F2C6464u);
  EXPECT_EQ(object.mAdditiveColor[0], 0x00008F00u);
  // Linear falloff: weight 0.75.
  light.mOwnProto.mColorA = 0x08FF0000u;
  LightObject(object);
  EXPECT_EQ(object.mCornerColor[0], 0x7F196464u);
  EXPECT_EQ(object.mAdditiveColor[0], 0x0000BF00u);
  // Falloff 0 lights fully.
  light.mOwnProto.mColorA = 0x00FF0000u;
  LightObject(object);
  EXPECT_EQ(object.mCornerColor[0], 0x7F006464u);
  EXPECT_EQ(object.mCornerColor[3], 0xFE006464u);
}

TEST_F(Lights, NoLightReachesWhatDoesNotTakeIt) {
  struct Case {
    const char* what;
    std::function<void(Lights&)> change;
  } const cases[] = {
      {"colour C black", [](Lights& t) { t.object.mOwnProto.mColorC = 0xFF000000u; }},
      {"object on a later layer", [](Lights& t) { t.object.mLayer = &t.far; }},
      {"another parallax", [](Lights& t) { t.light.mLayer = &t.slow; }},
      {"no shared channel", [](Lights& t) { t.object.mOwnProto.mFlags = 0; }},
      {"boxes apart", [](Lights& t) { t.object.mX = 50; }},
      {"below type 200", [](Lights& t) { t.object.mOwnProto.mTypeId = 100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    object.mCornerColor[0] = 0x12345678u;
    c.change(*this);
    LightObject(object);
    if (object.TypeId() < kTypeScenery) {
      EXPECT_EQ(object.mCornerColor[0], 0x12345678u);
      continue;
    }
    EXPECT_EQ(object.mCornerColor[0], 0x7F646464u);
    EXPECT_EQ(object.mCornerColor[1], 0xFE646464u);
    EXPECT_EQ(object.mAdditiveColor[0], 0u);
  }
  // An object on an earlier layer than the light is lit.
  SetUp();
  light.mLayer = &far;
  LightObject(object);
  EXPECT_EQ(object.mCornerColor[0], 0x7F2C6464u);
}

}  // namespace
}  // namespace Wexo
