// Elevators: the motion table (easing, trip times, waits, the hero's start, sag, growth, fade,
// mirroring, carrying), their sounds, spline paths and the path platform's world box.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/objects/SplinePath.h"
#include "game/objects/cElevator.h"
#include "game/world/cHero.h"
#include "tests/game/objects/SurfacesTestKit.h"

namespace Wexo {

namespace {

using wexo_surfaces_test::kUnitFlags;
using wexo_surfaces_test::SurfacesWorld;

// One named map property; the tables below list these so that each case sets just what it needs.
struct Prop {
  const char* name;
  double value;
};

// Tests describe one platform by its properties, load it and step the world with Tick. One tick
// moves the platform's clock by 10, so a trip_time of 1000 lasts 100 ticks, and waits and sag
// times are read on the same scale.
class Elevators : public SurfacesWorld {
 protected:
  // One platform of 100 x 20 at (0, 0) with the named properties.
  cElevator* Platform(const std::vector<Prop>& props, std::uint16_t flags = kUnitFlags) {
    // This also loads the level, so a hero or a wall has to be added to the map before the call.
    // The box lies evenly around the position, which makes mX and mY the platform's centre.
    MapObjectBuilder& object = map.Object(map.Proto(cElevator::kTypeId).Flags(flags).Image("plate.tga"))
                                   .Position(0, 0).Box(-50, -10, 100, 20).Layer(layer);
    for (const Prop& p : props) object.Effect(p.name, p.value);
    Load();
    return Find<cElevator>();
  }
  // Ticks until the platform travels, then `ticks` more.
  void Travel(cElevator* e, int ticks) {
    // The limit of 1000 ticks keeps a platform that never sets off from hanging the test.
    for (int i = 0; i < 1000 && e->mState != cElevator::kTravel; ++i) Tick();
    Tick(ticks);
  }
};

TEST(EaseInOut, LinearQuadraticAndTheEnds) {
  // With power 2 the first half is (2x)^2 / 2, so 0.25 gives 0.125, and the second half mirrors
  // it: 0.75 gives 1 - 0.125 = 0.875. Power 1 returns x unchanged.
  const struct {
    float x, p, want;
  } cases[] = {{0.25f, 2, 0.125f}, {0.75f, 2, 0.875f}, {0.5f, 1, 0.5f}, {0, 2, 0}, {1, 2, 1}, {0.3f, 1, 0.3f}};
  for (const auto& c : cases) EXPECT_NEAR(EaseInOut(c.x, c.p), c.want, 1e-6) << c.x << " " << c.p;
}

TEST_F(Elevators, TheMotionTable) {
  // x is the position expected after that many ticks. Easing is a power in hundredths: at a
  // quarter of the trip, 200 gives 200 * 0.125 = 25, while 100 gives 200 * 0.25 = 50.
  const struct {
    const char* what;
    std::vector<Prop> props;
    int ticks;
    float x;
  } cases[] = {
      {"linear half", {{"offset_x", 200}, {"trip_time", 1000}, {"easing", 100}}, 50, 100},
      {"linear three quarters", {{"offset_x", 200}, {"trip_time", 1000}, {"easing", 100}}, 75, 150},
      {"quadratic quarter", {{"offset_x", 200}, {"trip_time", 1000}, {"easing", 200}}, 25, 25},
      {"quadratic three quarters", {{"offset_x", 200}, {"trip_time", 1000}, {"easing", 200}}, 75, 175},
      {"negative easing is linear", {{"offset_x", 200}, {"trip_time", 1000}, {"easing", -50}}, 25, 50},
      {"trip time 0 stays", {{"offset_x", 200}, {"trip_time", 0}}, 40, 0},
      {"default trip ends on the first tick", {{"offset_x", 200}}, 1, 200},
      {"a first wait delays the first trip", {{"offset_x", 200}, {"trip_time", 1000}, {"first_wait", 300}}, 0, 0},
  };
  // One level, one platform per case, each on its own row.
  const int count = static_cast<int>(std::size(cases));
  // Rows are 25 apart and platforms 20 high, so a gap of 5 keeps them from touching each other.
  for (int i = 0; i < count; ++i) {
    MapObjectBuilder& object = map.Object(map.Proto(cElevator::kTypeId).Flags(kUnitFlags))
                                   .Position(0, 25.0f * static_cast<float>(i)).Box(-50, -10, 100, 20).Layer(layer);
    for (const Prop& p : cases[i].props) object.Effect(p.name, p.value);
  }
  Load();
  // All cases share one run of the level; each is read when the loop reaches its own tick count,
  // before the next step. A row with 0 ticks sees the platform as loaded.
  for (int tick = 0; tick <= 75; ++tick) {
    for (int i = 0; i < count; ++i) {
      if (cases[i].ticks != tick) continue;
      cElevator* e = Find<cElevator>(i);
      EXPECT_NEAR(e->mX, cases[i].x, 1e-3) << cases[i].what;
      // None of the cases has a vertical offset, so y has to stay exactly on its row.
      EXPECT_EQ(e->mY, 25.0f * static_cast<float>(i)) << cases[i].what;
    }
    Tick();
  }
}

TEST_F(Elevators, FirstWaitOnlyOnceAndANegativeEndWaitKeepsItOut) {
  cElevator* e = Platform({{"offset_x", 100}, {"trip_time", 100}, {"first_wait", 300}, {"end_wait", -1}});
  // 30 ticks are the whole first wait of 300, and the platform is still at its start.
  Tick(30);
  EXPECT_EQ(e->mX, 0);
  EXPECT_EQ(e->mState, cElevator::kWaitStart);
  // The trip of 100 takes 10 ticks, so 12 more bring it to the end.
  Tick(12);
  EXPECT_EQ(e->mX, 100);
  // A negative end wait has no end: 1000 ticks later it has not turned back.
  Tick(1000);
  EXPECT_EQ(e->mX, 100);
  EXPECT_EQ(e->mState, cElevator::kWaitEnd);
}

TEST_F(Elevators, WaitsForTheHeroOnlyUntilHisFirstTouch) {
  // The hero stands well away from the platform, so the only touch is the one the test makes by
  // hand.
  map.Object(map.Proto(kTypeHero)).Position(-300, -200).Box(-10, -40, 20, 40).Layer(layer);
  cElevator* e = Platform({{"offset_x", 100}, {"trip_time", 100}, {"wait_for_hero", 1}});
  Tick(50);
  EXPECT_EQ(e->mX, 0);
  e->OnTouch(context.mHero);
  Tick();
  EXPECT_EQ(e->mState, cElevator::kTravel);
  Tick(5);
  EXPECT_GT(e->mX, 0);
  // The touch is remembered across a reset: the platform sets off again without waiting for him a
  // second time.
  e->Reset();
  EXPECT_EQ(e->mState, cElevator::kTravel);
}

TEST_F(Elevators, SagsUnderTheHeroAndRisesWhenHeLeaves) {
  map.Object(map.Proto(kTypeHero)).Position(-300, -200).Box(-10, -40, 20, 40).Layer(layer);
  // A trip time of 0 keeps the platform from travelling despite its offset, so any change of y
  // comes from the sag.
  cElevator* e = Platform({{"sag_depth", 10}, {"sag_time", 100}, {"trip_time", 0}, {"offset_x", 50}});
  // The first tick wakes (resets) it.
  Tick();
  std::vector<float> ys;
  for (int i = 0; i < 12; ++i) {
    // The touch is repeated before each tick, because the sag lasts only while touches keep
    // coming.
    e->OnTouch(context.mHero);
    Tick();
    ys.push_back(e->mY);
  }
  // A sag time of 100 is 10 ticks, so entry 4, after the fifth, is halfway: 10 * 0.5 = 5. Entry 9
  // is the full depth, and it goes no deeper after that.
  EXPECT_NEAR(ys[4], 10 * EaseInOut(0.5f, 2), 1e-4);
  EXPECT_EQ(ys[9], 10);
  EXPECT_EQ(ys[11], 10);
  // Without touches it rises along the same curve, back at 5 after five ticks and at 0 after ten.
  Tick(5);
  EXPECT_NEAR(e->mY, 10 * EaseInOut(0.5f, 2), 1e-4);
  Tick(5);
  EXPECT_EQ(e->mY, 0);
}

TEST_F(Elevators, GrowsWithUAndFadesOutOfTheCollision) {
  cElevator* e = Platform({{"grow_x", 64}, {"trip_time", 1000}, {"fade", 1}, {"end_wait", 1000}});
  // With a first wait of 0 the end wait does not hold the first trip: it starts at the first
  // tick, which wakes the platform.
  Tick();
  ASSERT_EQ(e->mState, cElevator::kTravel);
  EXPECT_EQ(Played("PLATE_FINISH"), 1);
  Tick(50);
  // Halfway through the trip the box is 64 * 0.5 = 32 wider, and its left edge has moved out by
  // half of that, 16, so the platform grows around its centre.
  EXPECT_EQ(e->mBoxW, 100 + 32);
  EXPECT_EQ(e->mBoxX, -50 - 16);
  EXPECT_EQ(e->mBoundW, 100 + 32);
  // Half of 255 is 127.5, rounded to 128. That is well above the limit, so the platform is still
  // solid.
  EXPECT_EQ(e->mCornerColor[0] >> 24, 128u);
  EXPECT_EQ(e->mCategory, cElevator::kCategory);
  // Alpha 16 and below: no longer solid.
  Tick(44);
  // At 94 of 100 ticks, 6 percent of the alpha is left: 255 * 0.06 = 15.3, which gives 15.
  EXPECT_EQ(e->mCornerColor[0] >> 24, 15u);
  EXPECT_EQ(e->mCategory, 0);
  EXPECT_EQ(Played("PLATE_FINISH"), 1);
  // The trip has ended: full growth of 64 and nothing left to see.
  Tick(10);
  EXPECT_EQ(e->mBoxW, 164);
  EXPECT_EQ(e->mCornerColor[0] >> 24, 0u);
  // Back: "PLATE_START" when it starts coming back.
  Tick(101);
  // The end wait of 1000 takes 100 ticks, and the sound comes as the way back begins.
  EXPECT_EQ(Played("PLATE_START"), 1);
  Tick(101);
  // Home again, everything is undone: width, alpha and the collision category.
  EXPECT_EQ(e->mState, cElevator::kWaitStart);
  EXPECT_EQ(e->mBoxW, 100);
  EXPECT_EQ(e->mCornerColor[0] >> 24, 255u);
  EXPECT_EQ(e->mCategory, cElevator::kCategory);
}

// A fading platform whose own alpha is 16 is solid once a trip has brought it home, though
// the trip itself counts alpha 16 as faded. Three platforms side by side, one per alpha.
TEST_F(Elevators, AtTheEndOfATripAlphaSixteenIsSolid) {
  struct Case {
    std::uint8_t alpha;
    bool solidInTrip;
    bool solidHome;
  };
  // The three alphas lie around the limit. During a trip a platform needs more than 16 to be
  // solid, at home 16 is enough.
  const Case cases[] = {{15, false, false}, {16, false, true}, {17, true, true}};
  float x = -200;
  for (const Case& c : cases) {
    map.Object(map.Proto(cElevator::kTypeId).Flags(kUnitFlags).Image("plate.tga").ColorA({255, 255, 255, c.alpha}))
        .Position(x, 0).Box(-50, -10, 100, 20).Layer(layer)
        .Effect("trip_time", 1000).Effect("fade", 1).Effect("end_wait", 100);
    x += 200;
  }
  Load();
  cElevator* platforms[3] = {Find<cElevator>(0), Find<cElevator>(1), Find<cElevator>(2)};
  for (cElevator* e : platforms) ASSERT_NE(e, nullptr);
  // All three have the same timing, so the first one's state stands for the others here and in the
  // loops below. Stopping as soon as it travels reads the alphas before the fade has changed them.
  Travel(platforms[0], 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].alpha));
    ASSERT_EQ(platforms[i]->mState, cElevator::kTravel);
    EXPECT_EQ(platforms[i]->mCornerColor[0] >> 24, cases[i].alpha);
    EXPECT_EQ(platforms[i]->mCategory != 0, cases[i].solidInTrip);
  }
  for (int i = 0; i < 1000 && platforms[0]->mState != cElevator::kWaitEnd; ++i) Tick();
  // At the far end all are fully faded, whatever alpha they began with.
  for (cElevator* e : platforms) EXPECT_EQ(e->mCategory, 0);
  for (int i = 0; i < 1000 && platforms[0]->mState != cElevator::kWaitStart; ++i) Tick();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].alpha));
    ASSERT_EQ(platforms[i]->mState, cElevator::kWaitStart);
    EXPECT_EQ(platforms[i]->mCornerColor[0] >> 24, cases[i].alpha);
    EXPECT_EQ(platforms[i]->mCategory, cases[i].solidHome ? cElevator::kCategory : 0);
  }
}

TEST_F(Elevators, MirrorsToFaceItsWay) {
  cElevator* e = Platform({{"offset_x", -100}, {"trip_time", 1000}, {"mirror", 1}});
  Tick(5);
  // The flip is kept in the prototype's flags, which is where drawing direction is read here.
  EXPECT_NE(e->mProto->mFlags & kProtoFlipX, 0);
  // On the way back.
  Tick(145);
  // After 150 ticks the platform has done its 100 out and is halfway back, moving right, so the
  // flip is gone.
  EXPECT_EQ(e->mProto->mFlags & kProtoFlipX, 0);
}

TEST_F(Elevators, TravelSoundsOnLongTripsOnly) {
  cElevator* e = Platform({{"offset_x", 200}, {"trip_time", 2000}});
  Tick();
  EXPECT_EQ(Played("ELEVATOR_START"), 1);
  // One tick before the finish sound is due, 149 ticks in all.
  Tick(148);
  EXPECT_EQ(Played("ELEVATOR_FINISH"), 0);
  Tick();
  // The finish sound comes 500 before the end of the trip: 2000 - 500 = 1500, reached on tick 150.
  EXPECT_EQ(e->mClock, 1500u);
  EXPECT_EQ(Played("ELEVATOR_FINISH"), 1);
  Tick(51);
  // After 201 ticks the trip of 200 is over and the direction has turned; the start sound for the
  // way back is counted after one more tick.
  EXPECT_EQ(e->mDirection, 1);
  Tick();
  EXPECT_EQ(Played("ELEVATOR_START"), 2);

}

TEST_F(Elevators, ShortTripsPlayNoTravelSounds) {
  Platform({{"offset_x", 200}, {"trip_time", 400}});
  // 200 ticks cover five times the trip time, so neither sound may come on any of the trips, out
  // or back.
  Tick(200);
  EXPECT_EQ(Played("ELEVATOR_START"), 0);
  EXPECT_EQ(Played("ELEVATOR_FINISH"), 0);
}

TEST_F(Elevators, CarriesWhatStandsOnIt) {
  map.Wall(-1000, 300, 1000, 300, 1);
  // His box ends at its position, y -10, which is the top edge of the platform, so he stands on it
  // from the start.
  map.Object(map.Proto(kTypeHero).Flags(kUnitFlags)).Position(0, -10).Box(-10, -40, 20, 40).Layer(layer);
  cElevator* e = Platform({{"offset_x", 200}, {"trip_time", 2000}, {"first_wait", 500}});
  ASSERT_NE(context.mHero, nullptr);
  // Ends his appearing phase at once, before the ride is measured.
  context.mHero->mAppearing = 0;
  // This uses up the first wait of 500, so his position is taken after he has settled and before
  // the platform moves.
  Tick(50);
  const float start = context.mHero->mX;
  Travel(e, 100);
  EXPECT_GT(e->mX, 50);
  // The platform began at 0, so its mX is the distance it has gone, and his own shift must match
  // it within 2.
  EXPECT_NEAR(context.mHero->mX - start, e->mX, 2);
}

// The path comes from the members of one folder. Five members give the platform a path; with three
// it falls back to its plain offset.
class Paths : public SurfacesWorld {
 protected:
  // A folder holding `points` members, the platform first, along a zigzag.
  cElevator* PathPlatform(int points, bool usePath = true) {
    // The platform is the folder's first member and so the path's first point, at (0, 0).
    MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder)).Layer(layer);
    MapObjectBuilder& platform = map.Object(map.Proto(cElevator::kTypeId).Flags(kUnitFlags))
                                     .Position(0, 0).Box(-50, -10, 100, 20).Layer(layer).Parent(folder)
                                     .Effect("use_path", usePath ? 1 : 0).Effect("trip_time", 6000)
                                     .Effect("offset_x", 30).Effect("end_wait", 100000);
    (void)platform;
    MapProtoBuilder& point = map.Proto(kTypeWayPoint);
    for (int i = 1; i < points; ++i) {
      // Odd points lie at y 60, even ones at 0: (100, 60), (200, 0), (300, 60) and so on.
      map.Object(point).Position(100.0f * static_cast<float>(i), (i % 2) != 0 ? 60.0f : 0.0f).Layer(layer).Parent(folder);
    }
    Load();
    return Find<cElevator>();
  }
};

TEST_F(Paths, FiveMembersGiveTheSplineAndThreeTheOffset) {
  cElevator* e = PathPlatform(5);
  ASSERT_TRUE(e->HasPath());
  SplinePath reference;
  reference.Reserve(5);
  for (int i = 0; i < 5; ++i) reference.Add({100.0f * static_cast<float>(i), (i % 2) != 0 ? 60.0f : 0.0f});
  reference.Init();
  // At each member the path passes through it; between them the formula's blend.
  for (int ticks : {150, 150, 100, 200}) {
    Tick(ticks);
    // With five members each stretch takes a quarter of the trip: a clock of 1500 gives u = 0.25,
    // the second member at (100, 60).
    const float u = static_cast<float>(e->mClock) / 6000.0f;
    const FPoint want = reference.Evaluate(u);
    EXPECT_NEAR(e->mX, want.mX, 1e-3) << e->mClock;
    EXPECT_NEAR(e->mY, want.mY, 1e-3) << e->mClock;
  }
  Tick(1000);
  // The end wait of 100000 is far longer than this test, so the platform rests on the last member.
  EXPECT_EQ(e->mX, 400);
  EXPECT_EQ(e->mY, 0);

  const float t = 0.5f;
  SplinePath four;
  four.Reserve(4);
  for (FPoint p : {FPoint{0, 0}, FPoint{100, 60}, FPoint{200, 0}, FPoint{300, 60}}) four.Add(p);
  four.Init();
  // Three stretches lie between four points, so u = 0.5 falls in the middle of the second, where t
  // is 0.5.
  const FPoint mid = four.Evaluate(1.5f / 3);
  // These are the Catmull-Rom weights. At t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625,
  // which sum to 1 and give the point (150, 30).
  const float w0 = -t / 2 + t * t - t * t * t / 2;
  const float w1 = 1 - 2.5f * t * t + 1.5f * t * t * t;
  const float w2 = t / 2 + 2 * t * t - 1.5f * t * t * t;
  const float w3 = t * t * t / 2 - t * t / 2;
  EXPECT_NEAR(mid.mX, 0 * w0 + 100 * w1 + 200 * w2 + 300 * w3, 1e-3);
  EXPECT_NEAR(mid.mY, 0 * w0 + 60 * w1 + 0 * w2 + 60 * w3, 1e-3);
}

TEST_F(Paths, ThreeMembersUseTheStraightOffset) {
  cElevator* e = PathPlatform(3);
  EXPECT_FALSE(e->HasPath());
  // 700 ticks exceed the trip of 6000, and the long end wait holds the platform at its offset of
  // 30.
  Tick(700);
  EXPECT_NEAR(e->mX, 30, 1e-3);
}

TEST_F(Paths, ARidingPathPlatformIsNotResetWhileItsStartIsOutOfView) {
  // Members far to the right: the start leaves the view while the platform rides on.
  MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder)).Layer(layer);
  map.Object(map.Proto(cElevator::kTypeId).Flags(kUnitFlags)).Position(-1000, 0).Box(-50, -10, 100, 20)
      .Layer(layer).Parent(folder).Effect("use_path", 1).Effect("trip_time", 100000);
  for (float x : {0.0f, 100.0f, 200.0f, 300.0f}) map.Object(map.Proto(kTypeWayPoint)).Position(x, 0).Layer(layer).Parent(folder);
  Load();
  cElevator* e = Find<cElevator>();
  ASSERT_TRUE(e->HasPath());
  // A clock of 40000 is u = 0.4 of the path, and 0.4 * 4 stretches = 1.6, so the platform is past
  // the member at 0, more than 1000 from its start.
  Tick(4000);
  EXPECT_GT(e->mX, -400);
  const std::uint32_t clock = e->mClock;
  Tick(600);
  // 600 ticks add exactly 6000. A reset in between would have broken this count.
  EXPECT_EQ(e->mClock, clock + 6000);
  EXPECT_GT(e->mX, -400);
  EXPECT_TRUE(e->IsAwake());
}

TEST_F(Paths, CoincidentPointsAndBadValuesStayFinite) {
  MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder)).Layer(layer);
  // All five path points coincide, so no stretch has a length, and the timing, sag and growth
  // values lie at or past the ends of their ranges.
  map.Object(map.Proto(cElevator::kTypeId).Flags(kUnitFlags)).Position(0, 0).Box(-50, -10, 100, 20).Layer(layer)
      .Parent(folder).Effect("use_path", 1).Effect("trip_time", 2147483647).Effect("easing", -32768)
      .Effect("sag_depth", 32767).Effect("sag_time", -2147483647 - 1.0).Effect("grow_x", -32768)
      .Effect("end_wait", -5).Effect("first_wait", 4294967295.0);
  for (int i = 0; i < 4; ++i) map.Object(map.Proto(kTypeWayPoint)).Position(0, 0).Layer(layer).Parent(folder);
  Load();
  cElevator* e = Find<cElevator>();
  for (int i = 0; i < 300; ++i) {
    Tick();
    ASSERT_TRUE(std::isfinite(e->mX) && std::isfinite(e->mY));
  }
  // Leaves only the quads of the one Draw below for the check.
  screen.image.quads.clear();
  e->Draw();
  for (const auto& quad : screen.image.quads) {
    for (const auto& v : quad) EXPECT_TRUE(std::isfinite(v.mX) && std::isfinite(v.mY));
  }
}

}  // namespace
}  // namespace Wexo
