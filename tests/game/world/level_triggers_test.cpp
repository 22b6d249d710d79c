// The secret and lose triggers against a test hero.

#include <gtest/gtest.h>

#include <string>

#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "game/world/cLoseTrigger.h"
#include "game/world/cSecretTrigger.h"
#include "graphics/Trig.h"
#include "tests/support/ScratchFolder.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

// The type number under which the map loader makes a cSecretTrigger; Trigger() relies on it.
constexpr std::int16_t kSecret = 212;

class LevelTriggers : public ::testing::Test {
 protected:
  // A level of the map with a hero object at the end whose box is 10 x 10 at its position.
  void Load(MapBuilder& map) {
    // The hero goes in last, so the objects a test adds before Load keep the indices 0, 1, 2 and
    // so on in the level.
    map.Object(map.Proto(kTypeHero)).Box(0, 0, 10, 10);
    // A failed ASSERT leaves Load alone and not the test that called it, so the test's own lines
    // still run after it.
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    level.Load("x.map");
    context.mHero = dynamic_cast<cHero*>(level.mObjects[level.mObjects.Count() - 1]);
    ASSERT_NE(context.mHero, nullptr);
  }
  void PlaceHero(float x, float y) { context.mHero->SetPosition({x, y}); }
  // The cast to a reference throws if the object at the index is of another class, so a wrong
  // index ends the test at once.
  cSecretTrigger& Trigger(int index) { return dynamic_cast<cSecretTrigger&>(*level.mObjects[index]); }

  testing::ScratchFolder folder{"wexo-triggers"};
  cContext context;
  // Takes the address of the context, which is declared above it and so is made before the level
  // and destroyed after it.
  cLevel level{&context};
};

// Object 0 is the group, so the triggers are 1 to 4: the first two are its children, the other two
// have no parent.
TEST_F(LevelTriggers, GroupedSecretsCountOnceAndALoneTriggerOnlyItself) {
  MapBuilder map;
  MapProtoBuilder& secret = map.Proto(kSecret);
  MapObjectBuilder& group = map.Object(map.Proto(100));
  map.Object(secret).Position(0, 0).Box(0, 0, 20, 20).Parent(group);
  map.Object(secret).Position(100, 0).Box(0, 0, 20, 20).Parent(group);
  map.Object(secret).Position(200, 0).Box(0, 0, 20, 20);
  map.Object(secret).Position(300, 0).Box(0, 0, 20, 20);
  Load(map);
  for (int i = 1; i <= 4; ++i) {
    // Given a value by hand so that the later clearing to 0 can be told from a category that was 0
    // all along.
    Trigger(i).mCategory = 0x10;
    EXPECT_EQ(Trigger(i).mArmed, 1);
  }

  // The hero's box, 5 to 15, lies inside trigger 1 and far from trigger 2. One find is counted,
  // and walking into trigger 2 afterwards adds nothing.
  PlaceHero(5, 5);
  Trigger(1).Update();
  Trigger(2).Update();
  EXPECT_EQ(context.mSecretsFound, 1);
  PlaceHero(105, 5);
  Trigger(2).Update();
  EXPECT_EQ(context.mSecretsFound, 1);
  for (int i : {1, 2}) {
    EXPECT_EQ(Trigger(i).mArmed, 0) << i;
    EXPECT_EQ(Trigger(i).mCategory, 0) << i;
  }

  PlaceHero(205, 5);
  Trigger(3).Update();
  EXPECT_EQ(context.mSecretsFound, 2);
  EXPECT_EQ(Trigger(3).mArmed, 0);
  // Triggers 3 and 4 both lack a parent, but that does not make them a group: the find at 3 leaves
  // 4 armed, with its category untouched.
  EXPECT_EQ(Trigger(4).mArmed, 1);
  EXPECT_EQ(Trigger(4).mCategory, 0x10);
}

TEST_F(LevelTriggers, TouchingIsNotEnteringOnEitherAxis) {
  MapBuilder map;
  map.Object(map.Proto(kSecret)).Position(100, 100).Box(-10, -20, 20, 40);
  Load(map);
  // The trigger spans x 90..110 and y 80..120; the hero's box is 10 x 10 at its position.
  struct Case {
    float x, y;
    bool enters;
  };
  // The first row puts the hero edge to edge with each side: at x 80 his box ends at 90, where the
  // trigger starts. The second row moves him one unit further in, which is enough to enter.
  const Case cases[] = {
      {80, 100, false}, {110, 100, false}, {100, 70, false}, {100, 120, false},
      {81, 100, true},  {109, 100, true},  {100, 71, true},  {100, 119, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    // An entry disarms the trigger, so it is armed again for each case. The count in the context
    // goes on rising, hence the difference instead of the total.
    Trigger(0).mArmed = 1;
    const int before = context.mSecretsFound;
    PlaceHero(c.x, c.y);
    Trigger(0).Update();
    EXPECT_EQ(context.mSecretsFound - before, c.enters ? 1 : 0);
  }
}

TEST_F(LevelTriggers, WithoutAHeroOrAContextNothingHappens) {
  MapBuilder map;
  map.Object(map.Proto(kSecret)).Box(0, 0, 20, 20);
  Load(map);
  // Takes away the context's pointer; the hero object itself stays in the level.
  context.mHero = nullptr;
  Trigger(0).Update();
  EXPECT_EQ(Trigger(0).mArmed, 1);
  cSecretTrigger lone;
  // With no level there is no context to reach either, and Update must leave the trigger armed.
  lone.Setup(nullptr, nullptr);
  lone.Init();
  lone.Update();
  EXPECT_EQ(lone.mArmed, 1);
}

TEST_F(LevelTriggers, LoseTriggerTakesItsCategoryAndItsPolygonsBound) {
  // The tables have to be filled before Load, during which the trigger works out the bound of its
  // turned box.
  InitTrigTables();
  MapBuilder map;
  map.Object(map.Proto(1126)).Position(50, 50).Box(0, 0, 40, 20).Angle(90);
  Load(map);
  auto& trigger = dynamic_cast<cLoseTrigger&>(*level.mObjects[0]);
  EXPECT_EQ(trigger.mCategory, 0x80);
  FPoint points[5];
  // The qualified name asks for the polygon of cInstance even if the trigger's class has its own
  // version.
  trigger.cInstance::GetPolygon(points);
  float minX = points[0].mX, maxX = points[0].mX, minY = points[0].mY, maxY = points[0].mY;
  for (const FPoint& p : points) {
    minX = std::min(minX, p.mX), maxX = std::max(maxX, p.mX);
    minY = std::min(minY, p.mY), maxY = std::max(maxY, p.mY);
  }
  // Compared exactly, since both sides come from the same corner floats; the sizes further down
  // allow for the rounding of the turn.
  EXPECT_EQ(trigger.mBoundX, minX);
  EXPECT_EQ(trigger.mBoundY, minY);
  EXPECT_EQ(trigger.mBoundW, maxX - minX);
  EXPECT_EQ(trigger.mBoundH, maxY - minY);
  // Turned a quarter, the 40 x 20 box stands 20 wide and 40 high.
  EXPECT_NEAR(trigger.mBoundW, 20, 0.01);
  EXPECT_NEAR(trigger.mBoundH, 40, 0.01);
}

}  // namespace
}  // namespace Wexo
