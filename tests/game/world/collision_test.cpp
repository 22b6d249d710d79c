// Swept collision, the probes, the contact responses, kinematic bodies against walls and the
// unit-against-unit phase.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/world/Collision.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cKinematic.h"
#include "game/world/cLevel.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LevelBuilder.h"

namespace Wexo {
namespace {

constexpr std::uint16_t kBodyFlags = kProtoCollides | kProtoUnit;

// A body with its box at its position: (0, 0) to (w, h). It records what reaches it.
class Body : public cKinematic {
 public:
  Body(cLevel* level, FPoint position, float w, float h, std::uint16_t flags = kBodyFlags) {
    Setup(level, nullptr);
    mOwnProto.mFlags = flags;
    mX = position.mX;
    mY = position.mY;
    mStart = position;
    mBoundW = w;
    mBoundH = h;
    mBoxW = w;
    mBoxH = h;
    mLocalMax = {w, h};
    mState = kStateAlive | kStateAwake;
  }
  void Update() override { mVelocity.mY += mGravity; }
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override {
    applied.push_back({contact, position, velocity});
    if (mStores) cKinematic::ApplyContact(contact, position, velocity);
  }
  void OnTouch(cInstance* other) override {
    if (mLog != nullptr) mLog->push_back(mName + " touches " + static_cast<Body*>(other)->mName);
  }
  bool IsPlatform() const override { return mPlatform; }

  struct Applied {
    Contact contact;
    FPoint position;
    FPoint velocity;
  };
  std::vector<Applied> applied;
  bool mStores = true;
  bool mPlatform = false;
  float mGravity = 0;
  std::string mName;
  std::vector<std::string>* mLog = nullptr;
};

// A unit that is not kinematic: a standing object for the pair phase.
class Block : public Body {
 public:
  using Body::Body;
  cKinematic* AsKinematic() override { return nullptr; }
};

WallSegment Wall(float x1, float y1, float x2, float y2, bool solid) {
  WallSegment segment;
  segment.mX1 = x1;
  segment.mY1 = y1;
  segment.mX2 = x2;
  segment.mY2 = y2;
  segment.mFlags = solid ? kSegmentSolid : 0;
  return segment;
}

// A level with walls read from a ".wrf" beside its map, in a scratch folder.
class World {
 public:
  explicit World(const std::vector<WallSegment>& walls = {}) {
    builder.Size(4000, 4000);
    for (const WallSegment& wall : walls) builder.Segment(wall);
    level = &builder.Build("walls.map");
  }
  // Joins the update list; the level does not own it.
  template <typename T>
  T& Add(T& body) {
    level->mUpdateList.Push(&body);
    return body;
  }
  WallSegment* Segment(int i) { return &level->mSegmentGrid.Segments()[static_cast<std::size_t>(i)]; }

  testing::ScratchFolder folder{"wexo-collide"};
  testing::LevelBuilder builder;
  cLevel* level = nullptr;
};

void ExpectPoint(FPoint actual, FPoint expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.mX, expected.mX, tolerance);
  EXPECT_NEAR(actual.mY, expected.mY, tolerance);
}

// One wall against a 40 x 40 body at (0, 0) through the wall probe.
struct SweepCase {
  const char* name;
  WallSegment wall;
  FPoint velocity;
  bool hit;
  float t;
  FPoint normal;
};

TEST(SweptCollision, WallProbeTable) {
  const SweepCase cases[] = {
      {"one-way left to right 3 below", Wall(-100, 43, 100, 43, false), {0, 5}, true, 0.6f, {0, -1}},
      {"one-way right to left 3 below", Wall(100, 43, -100, 43, false), {0, 5}, true, 0.6f, {0, 1}},
      {"solid left to right", Wall(-100, 43, 100, 43, true), {0, 5}, true, 0.6f, {0, -1}},
      {"solid right to left", Wall(100, 43, -100, 43, true), {0, 5}, true, 0.6f, {0, -1}},
      {"sunk 2 into solid", Wall(-100, 38, 100, 38, true), {0, 0.1f}, true, -2, {0, -1}},
      {"apart, moving along", Wall(-100, 43, 100, 43, true), {5, 0}, false, 0, {}},
      {"one-way while rising", Wall(-100, 39, 100, 39, false), {0, -0.5f}, false, 0, {}},
      {"one-way at rest", Wall(-100, 39, 100, 39, false), {0, 0}, true, -1, {0, -1}},
      {"one-way barely rising", Wall(-100, 39, 100, 39, false), {0, -0.00005f}, true, -1, {0, -1}},
      {"too far this tick", Wall(-100, 46, 100, 46, true), {0, 5}, false, 0, {}},
      {"moving away", Wall(-100, 43, 100, 43, true), {0, -5}, false, 0, {}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    Body body(nullptr, {0, 0}, 40, 40);
    WallSegment wall = c.wall;
    ContactList list;
    ContactProbe probe;
    probe.Init(body, {0, 0}, c.velocity, &list, kCategorySolidWall | kCategoryOneWayWall);
    ProbeSegmentByCategory(probe, wall);
    ASSERT_EQ(list.mCount, c.hit ? 1 : 0);
    if (!c.hit) continue;
    EXPECT_NEAR(list.mContacts[0].mT, c.t, 1e-5f);
    ExpectPoint(list.mContacts[0].mNormal, c.normal);
    EXPECT_EQ(list.mContacts[0].mSegment, &wall);
    EXPECT_EQ(list.mContacts[0].mObject, nullptr);
  }
}

TEST(SweptCollision, DegenerateShapesGiveNoNaN) {
  const FPoint point[2] = {{0, 0}, {0, 0}};
  const FPoint wall[2] = {{0, 0}, {0, 0}};
  FPoint normal{9, 9};
  float t = 1;
  // Coincident points overlap on every axis; the zero axes stay zero.
  ASSERT_TRUE(SweptSegmentVsSegment(point, wall, {0, 0}, {1, 1}, normal, t));
  EXPECT_FALSE(std::isnan(normal.mX) || std::isnan(normal.mY) || std::isnan(t));
  FPoint zero;
  Vec2SetLength(zero, 5);
  ExpectPoint(zero, {0, 0});
  const FPoint box[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  t = 1;
  EXPECT_FALSE(SweptPolygonVsPolygon(box, 4, wall, 1, {0, 0}, {1, 1}, normal, t));
  // A non-finite velocity never turns into a contact time.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FPoint mover[2] = {{0, 0}, {10, 0}};
  const FPoint floor[2] = {{-5, 5}, {15, 5}};
  t = 1;
  EXPECT_FALSE(SweptSegmentVsSegment(mover, floor, {0, 0}, {0, nan}, normal, t));
}

TEST(ContactLists, KeepFirstContactOfAnObstacleAndAtMost64) {
  WallSegment walls[66];
  ContactList list;
  for (int i = 0; i < 64; ++i) list.Add({{0, -1}, 0.5f + static_cast<float>(i) / 1000, nullptr, &walls[i]});
  ASSERT_EQ(list.mCount, 64);
  list.Add({{0, -1}, 0.1f, nullptr, &walls[64]});
  EXPECT_EQ(list.mCount, 64);
  EXPECT_EQ(list.mContacts[0].mSegment, &walls[0]);

  ContactList small;
  Body unit(nullptr, {0, 0}, 1, 1);
  small.Add({{0, -1}, 0.5f, nullptr, &walls[0]});
  small.Add({{0, -1}, 0.2f, nullptr, &walls[0]});
  small.Add({{0, -1}, 0.5f, nullptr, &walls[1]});
  small.Add({{0, -1}, 0.3f, &unit, nullptr});
  small.Add({{0, -1}, 0.1f, &unit, nullptr});
  ASSERT_EQ(small.mCount, 3);
  EXPECT_EQ(small.mContacts[0].mObject, &unit);
  EXPECT_FLOAT_EQ(small.mContacts[0].mT, 0.3f);
  // Equal times keep the order they came in.
  EXPECT_EQ(small.mContacts[1].mSegment, &walls[0]);
  EXPECT_EQ(small.mContacts[2].mSegment, &walls[1]);
}

TEST(Probes, ProbeMoveWallsByFlagsAndDirection) {
  // 0: one-way and 1: solid, both with their solid side facing -x; 2 and 3: two equal floors.
  World world({Wall(5, 20, 5, -20, false), Wall(-5, 20, -5, -20, true), Wall(-100, 300, 100, 300, false),
               Wall(-100, 300, 100, 300, false)});
  cLevel& level = *world.level;
  Contact contact;
  struct Case {
    const char* name;
    FPoint velocity;
    std::uint16_t mask;
    bool skip;
    bool anyDirection;
    int segment;  // -1: none
    float t;
  };
  const Case cases[] = {
      {"mask 0x20 still tests one-way", {10, 0}, 0x20, false, false, 0, 0.5f},
      {"skip flag excludes one-way", {10, 0}, 0x20, true, false, -1, 0},
      {"rising excludes one-way", {10, -0.0001f}, 0x60, false, false, -1, 0},
      {"moving away from the solid wall", {-10, 0}, 0x60, false, false, -1, 0},
      {"any direction records it", {-10, 0}, 0x60, false, true, 1, 0.5f},
      {"no wall category in the mask", {10, 0}, 0x01, false, false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool hit = ProbeMove({0, -10}, {0, 10}, c.velocity, c.mask, nullptr, c.skip, level, c.anyDirection, contact);
    EXPECT_EQ(hit, c.segment >= 0);
    if (c.segment < 0) {
      EXPECT_EQ(contact.mSegment, nullptr);
      EXPECT_FLOAT_EQ(contact.mT, 1.01f);
      continue;
    }
    EXPECT_EQ(contact.mSegment, world.Segment(c.segment));
    EXPECT_NEAR(contact.mT, c.t, 1e-5f);
  }
  // Two walls hit at the same time: the first visited stays.
  ASSERT_TRUE(ProbeMove({-10, 290}, {10, 290}, {0, 20}, 0x40, nullptr, false, level, false, contact));
  EXPECT_EQ(contact.mSegment, world.Segment(2));
  EXPECT_NEAR(contact.mT, 0.5f, 1e-6f);
  // A box that is not finite reaches no cell.
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(ProbeMove({-10, 290}, {10, 290}, {0, inf}, 0x60, nullptr, false, level, true, contact));
}

TEST(Probes, ProbeMoveUnitsByPrototypeFlag) {
  World world;
  Block top(world.level, {0, 100}, 40, 40, kProtoUnit);
  Block whole(world.level, {200, 100}, 40, 40, kBodyFlags);
  top.mCategory = whole.mCategory = 0x2;
  world.Add(top);
  world.Add(whole);
  Contact contact;
  // From above, the top edge of a unit without flag 0x1.
  ASSERT_TRUE(ProbeMove({-10, 50}, {50, 50}, {0, 100}, 0x2, nullptr, false, *world.level, false, contact));
  EXPECT_EQ(contact.mObject, &top);
  EXPECT_NEAR(contact.mT, 0.5f, 1e-6f);
  ExpectPoint(contact.mNormal, {0, -1});
  // From the side or from below it offers nothing; the whole box stops both.
  EXPECT_FALSE(ProbeMove({-20, 110}, {-20, 130}, {40, 0}, 0x2, nullptr, false, *world.level, true, contact));
  EXPECT_FALSE(ProbeMove({-10, 200}, {50, 200}, {0, -100}, 0x2, nullptr, false, *world.level, true, contact));
  ASSERT_TRUE(ProbeMove({180, 110}, {180, 130}, {40, 0}, 0x2, nullptr, false, *world.level, false, contact));
  EXPECT_EQ(contact.mObject, &whole);
  EXPECT_NEAR(contact.mT, 0.5f, 1e-6f);
  // The skip flag passes whole boxes; the ignored object, dead units and other categories too.
  EXPECT_FALSE(ProbeMove({180, 110}, {180, 130}, {40, 0}, 0x2, nullptr, true, *world.level, false, contact));
  EXPECT_FALSE(ProbeMove({180, 110}, {180, 130}, {40, 0}, 0x2, &whole, false, *world.level, false, contact));
  EXPECT_FALSE(ProbeMove({180, 110}, {180, 130}, {40, 0}, 0x4, nullptr, false, *world.level, false, contact));
  whole.mState = 0;
  EXPECT_FALSE(ProbeMove({180, 110}, {180, 130}, {40, 0}, 0x2, nullptr, false, *world.level, false, contact));
}

TEST(Probes, SweepVerticalSetsUnitsDown) {
  World world({Wall(-200, 200, 200, 200, true), Wall(200, -100, -200, -100, true)});
  struct Case {
    float y;
    float dy;
    float expected;
  };
  // A 40 x 20 unit; the floor at 200, a ceiling at -100 whose solid side faces down.
  const Case cases[] = {
      {80, 150, 180},   // 100 above the floor, reaching 150: bottom on the floor
      {80, 50, 80},     // reaching 50: no change
      {-50, -60, -100}, // top against the ceiling above
      {-50, -20, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    Body unit(world.level, {0, c.y}, 40, 20);
    SweepVertical(unit, 0x60, c.dy);
    EXPECT_NEAR(unit.mY, c.expected, 1e-3f);
  }
}

TEST(ContactResponses, BodiesAgainstWalls) {
  struct Case {
    const char* name;
    FPoint velocity;
    float restitution;
    float friction;
    std::uint16_t touch;
    bool solidFloor;
    FPoint expected;
    float expectedY;
  };
  // A 40 x 40 body at y 0 over a floor at y 42.
  const Case cases[] = {
      {"bounce", {3, 4}, 0.5f, 0, 0x60, true, {3, -2}, 2},
      {"dead stop", {3, 4}, 0, 1, 0x60, true, {0, 0}, 2},
      {"0x20 stops on solid", {0, 4}, 0, 0, 0x20, true, {0, 0}, 2},
      {"0x20 falls through one-way", {0, 4}, 0, 0, 0x20, false, {0, 4}, 0},
      {"0x40 lands on one-way", {0, 4}, 0, 0, 0x40, false, {0, 0}, 2},
      {"0x40 passes solid", {0, 4}, 0, 0, 0x40, true, {0, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world({Wall(-500, 42, 500, 42, c.solidFloor)});
    Body body(world.level, {0, 0}, 40, 40);
    body.mVelocity = c.velocity;
    body.mRestitution = c.restitution;
    body.mFriction = c.friction;
    body.mTouchMask = c.touch;
    body.CollideWorld();
    ExpectPoint(body.mVelocity, c.expected);
    EXPECT_NEAR(body.mY, c.expectedY, 1e-5f);
  }
}

TEST(ContactResponses, PairsShareByWeight) {
  struct Case {
    const char* name;
    float weightA;
    float weightB;
    float t;
    FPoint velocityA;
    FPoint velocityB;
    FPoint expectedA;
    FPoint expectedB;
  };
  // B to the right of A: the normal from B to A is (-1, 0).
  const Case cases[] = {
      {"weights 1 and 3", 1, 3, 0.5f, {2, 0}, {-2, 0}, {-1, 0}, {-1, 0}},
      {"no weights", 0, 0, 0.5f, {2, 0}, {-2, 0}, {0, 0}, {0, 0}},
      {"separating while overlapping", 1, 1, -4, {-1, 0}, {1, 0}, {-3, 0}, {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a(nullptr, {0, 0}, 10, 10);
    Body b(nullptr, {20, 0}, 10, 10);
    a.mWeight = c.weightA;
    b.mWeight = c.weightB;
    FPoint va = c.velocityA;
    FPoint vb = c.velocityB;
    ResolveContactPair(a, b, {-1, 0}, c.t, {va.mX - vb.mX, va.mY - vb.mY}, va, vb);
    ExpectPoint(va, c.expectedA);
    ExpectPoint(vb, c.expectedB);
  }
}

// Pair-phase fixture: a 40 x 40 body and objects in one level.
class PairPhase : public ::testing::Test {
 protected:
  World world;
  std::vector<std::string> log;

  template <typename T>
  T& Named(T& body, const char* name, std::uint16_t category) {
    body.mName = name;
    body.mLog = &log;
    body.mCategory = category;
    return world.Add(body);
  }
};

TEST_F(PairPhase, ObjectResponses) {
  // A falling body over a unit without flag 0x1 lands on it; from below it passes.
  {
    Body body(world.level, {0, 0}, 40, 40);
    Block top(world.level, {0, 42}, 40, 40, kProtoUnit);
    Named(body, "body", 0x1).mTouchMask = 0x2;
    body.mSolidMask = 0x2;
    body.mVelocity = {0, 4};
    Named(top, "top", 0x2);
    world.level->CollideUnits();
    ExpectPoint(body.mVelocity, {0, 0});
    body.mY = 60;
    body.mVelocity = {0, -4};
    body.applied.clear();
    world.level->CollideUnits();
    EXPECT_TRUE(body.applied.empty());
    ExpectPoint(body.mVelocity, {0, -4});
    world.level->mUpdateList.Free();
  }
  // A body on a moving platform rides along.
  {
    Body body(world.level, {0, 0}, 40, 40);
    Block platform(world.level, {-20, 39.5f}, 80, 10, kProtoUnit);
    Named(body, "body", 0x1).mTouchMask = 0x2;
    body.mSolidMask = 0x2;
    body.mVelocity = {0, 0.5f};
    Named(platform, "platform", 0x2).mPlatform = true;
    platform.mVelocity = {2, 0};
    world.level->CollideUnits();
    ASSERT_EQ(body.applied.size(), 1u);
    ExpectPoint({body.mX, body.mY}, {2, -0.5f});
    world.level->mUpdateList.Free();
  }
  // At rest 4 px inside a static solid object: it leaves with the depth as velocity, once.
  {
    Body body(world.level, {0, 0}, 40, 40);
    Block wall(world.level, {-100, 36}, 300, 100, kBodyFlags);
    Named(body, "body", 0x1).mTouchMask = 0x2;
    body.mSolidMask = 0x2;
    Named(wall, "wall", 0x2);
    world.level->CollideUnits();
    ExpectPoint(body.mVelocity, {0, -4});
    body.Move();
    EXPECT_NEAR(body.mY, -4, 1e-5f);
    body.applied.clear();
    body.mVelocity = {};
    world.level->CollideUnits();
    EXPECT_TRUE(body.applied.empty());
    world.level->mUpdateList.Free();
  }
}

TEST_F(PairPhase, TouchesAndWhichPairsAreTested) {
  Body a(world.level, {0, 0}, 40, 40);
  Body b(world.level, {30, 0}, 40, 40);
  Block plain1(world.level, {0, 0}, 40, 40);
  Block plain2(world.level, {10, 0}, 40, 40);
  Block asleep(world.level, {5, 0}, 40, 40);
  Named(a, "a", 0x4).mTouchMask = 0x1 | 0x4;
  Named(plain1, "plain1", 0x2);
  Named(plain2, "plain2", 0x2);
  Named(asleep, "asleep", 0x1).mState = kStateAlive;
  Named(b, "b", 0x4).mTouchMask = 0x4;
  world.level->CollideUnits();
  // No mask in common with the plain blocks, and an asleep one is never tested.
  const std::vector<std::string> expected = {"b touches a", "a touches b"};
  EXPECT_EQ(log, expected);
  log.clear();
  b.mState = kStateAlive;
  a.mTouchMask = 0x4;
  world.level->CollideUnits();
  // The pair is still tested from b's side: a is awake.
  EXPECT_EQ(log, expected);
  log.clear();
  a.mState = 0;
  world.level->CollideUnits();
  // b tests a only while a is alive and awake; a tests b only while b is.
  EXPECT_TRUE(log.empty());
}

// A dead body stays in the update list when it may come back (a map object), unseen: it stops
// nothing and touches nothing, from either side of a pair and in either place in the list.
TEST_F(PairPhase, ADeadBodyStopsAndTouchesNothing) {
  for (const bool deadFirst : {true, false}) {
    SCOPED_TRACE(deadFirst ? "the dead body first in the list" : "the dead body last in the list");
    Body runner(world.level, {0, 0}, 40, 40);
    Body broken(world.level, {44, 0}, 40, 40);
    broken.mName = "broken";
    broken.mLog = &log;
    broken.mCategory = 0x2;
    broken.mTouchMask = 0x1;
    broken.mSolidMask = 0x1;
    broken.mState = 0;
    runner.mName = "runner";
    runner.mLog = &log;
    runner.mCategory = 0x1;
    runner.mTouchMask = 0x2;
    runner.mSolidMask = 0x2;
    runner.mVelocity = {8, 0};
    if (deadFirst) world.Add(broken);
    world.Add(runner);
    if (!deadFirst) world.Add(broken);
    world.level->CollideUnits();
    EXPECT_TRUE(runner.applied.empty());
    EXPECT_TRUE(broken.applied.empty());
    ExpectPoint(runner.mVelocity, {8, 0});
    EXPECT_TRUE(log.empty()) << log.front();
    // Alive again, it stands in the way as before.
    broken.mState = kStateAlive | kStateAwake;
    world.level->CollideUnits();
    EXPECT_FALSE(runner.applied.empty());
    EXPECT_LT(runner.mVelocity.mX, 8.0f);
    log.clear();
    world.level->mUpdateList.Free();
  }
}

// A body that logs its contacts among the touches, and may break what it is stopped by.
class LoggingBody : public Body {
 public:
  using Body::Body;
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override {
    mLog->push_back(mName + " stops at " + static_cast<Body*>(contact.mObject)->mName);
    if (mBreaks) contact.mObject->mState = 0;
    Body::ApplyContact(contact, position, velocity);
  }
  bool mBreaks = false;
};

// A unit that is not kinematic and that, touched the first time, puts a body at the end of
// the update list, or takes one out of it (its entry emptied, as the level's removal leaves it
// until the list is compacted).
class Spawner : public Block {
 public:
  using Block::Block;
  void OnTouch(cInstance* other) override {
    Block::OnTouch(other);
    if (mSpawn != nullptr) mLevel->mUpdateList.Push(std::exchange(mSpawn, nullptr));
    if (mTakeOut != nullptr) mLevel->mUpdateList.Remove(std::exchange(mTakeOut, nullptr));
  }
  cInstance* mSpawn = nullptr;
  cInstance* mTakeOut = nullptr;
};

// Units that are not kinematic before, between and after the kinematic ones: each meets the
// bodies after it in list order, and what a contact changes (a crate broken by one body) counts
// for the next pair already. A unit that joins the list during the phase takes part from the
// next one. The touches follow the times of the contacts: the newcomer, deepest in the crate,
// first.
TEST_F(PairPhase, UnitsThatAreNotKinematicMeetTheLaterBodiesInListOrder) {
  Block sign(world.level, {0, 0}, 40, 40);
  LoggingBody k1(world.level, {30, 0}, 40, 40);
  Spawner crate(world.level, {60, 0}, 40, 40);
  Block rock(world.level, {1000, 0}, 40, 40);
  LoggingBody k2(world.level, {90, 0}, 40, 40);
  LoggingBody k3(world.level, {95, 0}, 40, 40);
  LoggingBody newcomer(world.level, {60, 0}, 40, 40);
  Named(sign, "sign", 0x2);
  Named(k1, "k1", 0x1);
  Named(crate, "crate", 0x2).mSpawn = &newcomer;
  Named(rock, "rock", 0x2);
  Named(k2, "k2", 0x1).mBreaks = true;
  Named(k3, "k3", 0x1);
  newcomer.mName = "newcomer";
  newcomer.mLog = &log;
  newcomer.mCategory = 0x1;
  for (LoggingBody* body : {&k1, &k2, &k3, &newcomer}) {
    body->mTouchMask = 0x2;
    body->mSolidMask = 0x2;
  }
  world.level->CollideUnits();
  const std::vector<std::string> first = {
      "k1 stops at sign",  "k1 touches sign",  "sign touches k1",   "k1 stops at crate",  "crate touches k1",
      "k1 touches crate",  "k2 stops at crate", "k2 touches crate", "crate touches k2",
  };
  EXPECT_EQ(log, first);
  EXPECT_EQ(crate.mState, 0);
  ASSERT_EQ(world.level->mUpdateList.Count(), 7);

  log.clear();
  crate.mState = kStateAlive | kStateAwake;
  k2.mBreaks = false;
  for (LoggingBody* body : {&k1, &k2, &k3, &newcomer}) body->mVelocity = {};
  world.level->CollideUnits();
  const std::vector<std::string> second = {
      "k1 stops at sign",       "k1 touches sign",        "sign touches k1",  "k1 stops at crate",
      "crate touches k1",       "k1 touches crate",       "k2 stops at crate", "k3 stops at crate",
      "newcomer stops at crate", "newcomer touches crate", "crate touches newcomer", "k2 touches crate",
      "crate touches k2",       "k3 touches crate",       "crate touches k3",
  };
  EXPECT_EQ(log, second);
}

// A body taken out of the list during the phase leaves an empty entry behind it: the units
// before it, kinematic or not, pass over the entry and meet nothing there.
TEST_F(PairPhase, AnEntryEmptiedDuringThePhaseMeetsNothing) {
  LoggingBody k1(world.level, {0, 0}, 40, 40);
  Spawner crate(world.level, {30, 0}, 40, 40);
  LoggingBody far(world.level, {1000, 0}, 40, 40);
  LoggingBody gone(world.level, {60, 0}, 40, 40);
  Named(k1, "k1", 0x1);
  Named(crate, "crate", 0x2).mTakeOut = &gone;
  Named(far, "far", 0x1);
  Named(gone, "gone", 0x1);
  for (LoggingBody* body : {&k1, &far, &gone}) {
    body->mTouchMask = 0x2;
    body->mSolidMask = 0x2;
  }
  world.level->CollideUnits();
  const std::vector<std::string> expected = {"k1 stops at crate", "crate touches k1", "k1 touches crate"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(world.level->mUpdateList[3], nullptr);
  EXPECT_TRUE(gone.applied.empty());
}

TEST_F(PairPhase, ResponsesCarryFromPairToPairAndReachOnlyThroughApplyContact) {
  Body body(world.level, {0, 0}, 40, 40);
  Block left(world.level, {-50, 39}, 60, 20, kBodyFlags);
  Block right(world.level, {30, 39}, 60, 20, kBodyFlags);
  Named(body, "body", 0x1).mTouchMask = 0x2;
  body.mSolidMask = 0x2;
  body.mFriction = 0.5f;
  body.mVelocity = {2, 0};
  body.mStores = false;
  Named(left, "left", 0x2);
  Named(right, "right", 0x2);
  world.level->CollideUnits();
  ASSERT_EQ(body.applied.size(), 2u);
  ExpectPoint(body.applied[0].velocity, {1, -1});
  ExpectPoint(body.applied[1].velocity, {0.5f, -1});
  ExpectPoint(body.mVelocity, {2, 0});
}

// A body at rest pushed by a body running into it moves on with the push, and meets in the same
// phase a block that only its new speed reaches: what a contact changes counts for the earlier
// body's next pairs.
TEST_F(PairPhase, AContactsPushReachesTheEarlierBodysNextPairs) {
  Body still(world.level, {0, 0}, 40, 40);
  Body runner(world.level, {45, 0}, 40, 40);
  Block block(world.level, {-44, 0}, 40, 40);
  Named(still, "still", 0x1).mTouchMask = 0x2 | 0x4;
  still.mSolidMask = 0x2 | 0x4;
  Named(runner, "runner", 0x2).mTouchMask = 0x1;
  runner.mSolidMask = 0x1;
  runner.mVelocity = {-10, 0};
  Named(block, "block", 0x4);
  world.level->CollideUnits();
  ASSERT_FALSE(still.applied.empty());
  EXPECT_LT(still.applied[0].velocity.mX, -4) << "the push reaches the block, 4 px away";
  EXPECT_NE(std::find(log.begin(), log.end(), "still touches block"), log.end());
}

TEST_F(PairPhase, WorldCollisionStartsFromThePairPhaseVelocities) {
  World walls({Wall(-500, 43, 500, 43, true)});
  Body body(walls.level, {0, 0}, 40, 40);
  Block ledge(walls.level, {0, 42}, 40, 10, kProtoUnit);
  body.mCategory = 0x1;
  body.mTouchMask = 0x22;
  body.mSolidMask = 0x2;
  body.mVelocity = {0, 4};
  ledge.mCategory = 0x2;
  walls.Add(body);
  walls.Add(ledge);
  walls.level->Update();
  // Stopped by the ledge 2 px below, the floor 3 px below is never reached.
  EXPECT_NEAR(body.mY, 0, 1e-5f);
  ExpectPoint(body.mVelocity, {0, 0});
}

TEST(KinematicBodies, WedgedAmongManyWallsEndsWithin64Passes) {
  std::vector<WallSegment> walls;
  for (int i = 0; i < 100; ++i) {
    const float d = static_cast<float>(i % 20);
    if (i % 2 == 0) {
      walls.push_back(Wall(-50, 2 + d, 90, 3 + d, true));
    } else {
      walls.push_back(Wall(2 + d, -50, 3 + d, 90, true));
    }
  }
  World world(walls);
  Body body(world.level, {0, 0}, 40, 40);
  body.mTouchMask = 0x60;
  body.mVelocity = {3, 3};
  body.CollideWorld();
  EXPECT_GE(body.applied.size(), 1u);
  EXPECT_LE(body.applied.size(), 64u);
  EXPECT_TRUE(std::isfinite(body.mX) && std::isfinite(body.mY));
}

// A body landing on a floor near a wall slides on into the wall within the same tick; the probe
// after the landing finds the wall earlier than the landing. The wall stops it, from either side.
TEST(KinematicBodies, ABodySlidingIntoAFloorsCornerStopsAtTheWall) {
  struct Case {
    const char* name;
    WallSegment wall;
    FPoint start;
    FPoint velocity;
    float wallX;  // where the body's near side stops
  };
  const Case cases[] = {
      {"wall on the left", Wall(0, -500, 0, 100, true), {20, 40}, {-19, 31}, 0},
      {"wall on the right", Wall(100, 100, 100, -500, true), {40, 40}, {19, 31}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world({Wall(-500, 100, 500, 100, true), c.wall});
    Body body(world.level, c.start, 40, 40);
    body.mTouchMask = 0x60;
    body.mVelocity = c.velocity;
    body.CollideWorld();
    body.Move();
    EXPECT_NEAR(body.mY, 60, 1e-3f);
    EXPECT_NEAR(c.velocity.mX < 0 ? body.mX : body.mX + 40, c.wallX, 1e-3f);
    EXPECT_NEAR(body.mVelocity.mX, 0, 1e-5f);
  }
}

// Bodies under gravity through the level's tick.
TEST(KinematicBodies, Scenarios) {
  World world({Wall(-2000, 300, 2000, 300, true), Wall(-2000, 100, -1000, 100, false),
               Wall(-1000, -200, -1000, 300, true)});
  Body dropped(world.level, {0, 60}, 40, 40);
  dropped.mGravity = 0.6f;
  Body fast(world.level, {200, -500}, 20, 20);
  fast.mVelocity = {0, 40};
  Body platformFast(world.level, {-1500, -500}, 20, 20);
  platformFast.mVelocity = {0, 40};
  Body slider(world.level, {400, 260}, 40, 40);
  slider.mVelocity = {2, 0};
  slider.mGravity = 0.6f;
  // Before the bodies join: the streaming drops list entries that no cell drew.
  world.level->SetScreen(4000, 4000, {0, 0});
  for (Body* body : {&dropped, &fast, &platformFast, &slider}) {
    body->mTouchMask = 0x60;
    world.Add(*body);
  }
  for (int tick = 0; tick < 100; ++tick) {
    world.level->Update();
    EXPECT_LE(fast.mY + 20, 300.001f);
    EXPECT_LE(platformFast.mY + 20, 100.001f);
    EXPECT_NEAR(slider.mVelocity.mX, 2, 1e-6f);
    EXPECT_NEAR(slider.mX, 400 + 2 * static_cast<float>(tick + 1), 1e-3f);
  }
  const float rest = dropped.mY;
  EXPECT_NEAR(rest + 40, 300, 0.01f);
  for (int tick = 0; tick < 500; ++tick) {
    world.level->Update();
    ASSERT_NEAR(dropped.mY, rest, 0.01f) << tick;
  }
}

}  // namespace
}  // namespace Wexo
