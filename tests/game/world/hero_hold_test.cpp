// The hero holding on: catching rope and ladder points, climbing, hanging, sliding and
// swinging while dragging the chain, letting go, riding turning pads and sitting in cannons.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/SegmentGrid.h"
#include "tests/game/world/HeroLevelKit.h"
#include "tests/game/world/WorldTestKit.h"

namespace wexo_hero_test {
namespace {

using Wexo::testing::FakeCannon;
using Wexo::testing::FakeRopePoint;
using Wexo::testing::FakeTurningPad;

// Plays a hero's whole time on a holding object tick by tick: reporting the touch, the catch, the
// ride and the release, on ropes, ladders, turning pads and cannons. Objects are written into the
// map first and looked up by index after Load, because they exist only in the loaded level. A
// catch takes three steps in a fixed order: OnTouch proposes an object, Update accepts it and sets
// a velocity towards it, and Move arrives and latches. Tests about riding skip those steps with
// Hold, and Free wipes the hero's holding state between table rows. The last test drops the tables
// for seeded random maps and keys, and checks only that the position stays finite.
constexpr float kHalfPi = kPiF / 2;

// Fixture for a hero near holding objects. The helpers write the hero's fields directly, so each
// row of a table starts from a known state without a new Load. Chain has to be called before Load,
// and the folder index it returns is what Point takes afterwards.
class HeroHold : public HeroLevel {
 protected:
  // The centres are given from the anchor onwards. The order matters: arcs are measured from the
  // first centre, and a taut rope stored right to left is not caught at all.
  int Chain(const std::vector<FPoint>& centres, std::uint16_t flags) {
    return Wexo::testing::WriteChain(map, *layer, centres, flags);
  }
  // Puts the hero's hands at `hands` and latches it to the point, as a catch on the span does.
  void Hold(FakeRopePoint* point, FPoint hands) {
    // Ladders carry kRopeSwinging too, so their offset is 0 as on a swinging rope; only a taut
    // rope hangs the hero with its hands 15 px above the box's top. For hands at y -100 on a taut
    // rope, mY becomes -100 - mBoundY + 15.
    const float handOffset = (point->flags & kRopeSwinging) != 0 ? 0 : -15;
    hero->mX = hands.mX;
    hero->mY = hands.mY - hero->mBoundY - handOffset;
    hero->mVelocity = {0, 0};
    hero->mAttached = point;
    hero->mAttachedNow = 1;
    // The view follows the hands, since the chains of one map lie hundreds of pixels apart.
    context.mLevel->SetViewCentre(hands);
    FPoint target;
    // RopeTarget works from the attached point and the rough position set above, so both must be
    // in place first. The hero is then put exactly on the target, and LatchStair finds nothing
    // left to travel. A failed assertion leaves only this helper, so callers that depend on the
    // hold check IsOnStair themselves.
    ASSERT_TRUE(hero->RopeTarget(target));
    hero->mX = target.mX;
    hero->mY = target.mY;
    hero->LatchStair();
  }
  // The hero's hands over the point, the hero in the air (falling or rising) or on the ground.
  void Reach(cInstance* object, bool airborne, float vy) {
    // Sets only position and motion; the touch itself has to be reported with OnTouch afterwards.
    // The box's top ends 2 px above the object's position, so the hands overlap it. The 10 air
    // ticks stand for a hero well off the floor, as 0 would mean a floor contact.
    const FPoint at = object->GetPosition();
    hero->mX = at.mX;
    hero->mY = at.mY - hero->mBoundY - 2;
    hero->mVelocity = {0, vy};
    hero->mAirborne = airborne ? 1 : 0;
    hero->mAirTicks = airborne ? 10 : 0;
  }
  // Puts the hero back to holding nothing, with no object barred as just left. Position, velocity
  // and angle stay as they were, so a row sets those it depends on.
  void Free() {
    hero->mAttached = hero->mLeftObject = hero->mLeftObjectSeen = nullptr;
    hero->mAttachedNow = hero->mLatched = 0;
    hero->mTouchMask = 0xffff;
    hero->mDeathState = 0;
    hero->mPushTicks = 0;
    hero->mJumpState = 0;
    hero->mRopeSpeed = hero->mRopeDrive = hero->mRopeAngle = 0;
    for (int slot = 0; slot < cHeroControls::kKeySlots; ++slot) Key(slot, false);
    // One tick with all keys up makes the hero forget the old inputs. Without it a key the last
    // row held would not count as a new press in the next one.
    hero->Update();
    // Cleared again because a tick has run since the first clearing, and the next row must start
    // with no candidate.
    hero->mAttached = nullptr;
    hero->mAttachedNow = hero->mLatched = 0;
  }
  // The inverse of the placement in Hold: the box's top plus the hero's current hand offset, which
  // is 0 on swinging ropes and ladders and -15 on taut ropes.
  FPoint Hands() const { return {hero->mX, hero->mY + hero->mBoundY + hero->mHandOffset}; }
};

// Each row changes one condition of the catch. A swinging rope is caught in the air in both
// directions unless jump is held on the way up, a taut rope only while falling, and a ladder from
// the ground only with down pressed and not at its last point. Chains with no length, or taut ones
// running right to left, are refused.
TEST_F(HeroHold, CatchingFollowsKindDirectionAndInput) {
  const int swinging = Chain({{0, -400}, {0, -350}, {0, -300}, {0, -250}, {0, -200}}, kRopeSwinging);
  const int taut = Chain({{300, -300}, {350, -300}, {400, -300}}, 0);
  const int ladder = Chain({{600, -300}, {600, -250}, {600, -200}, {600, -150}}, kRopeSwinging | kRopeRigid);
  const int single = Chain({{900, -300}}, kRopeSwinging);
  const int coincident = Chain({{1200, -300}, {1200, -300}}, kRopeSwinging);
  const int backwards = Chain({{1600, -300}, {1550, -300}, {1500, -300}}, 0);
  Load({0, 0});
  const struct {
    const char* name;
    int folder;
    int member;
    bool airborne;
    float vy;
    int key;
    bool dying;
    bool leftThisFolder;
    bool caught;
  } cases[] = {
      {"falling past a swinging rope", swinging, 2, true, 2, -1, false, false, true},
      {"rising past it, jump held", swinging, 2, true, -2, kJump, false, false, false},
      {"rising past it", swinging, 2, true, -2, -1, false, false, true},
      {"rising past a taut rope", taut, 1, true, -2, -1, false, false, false},
      {"falling past a taut rope", taut, 1, true, 2, -1, false, false, true},
      {"ladder from the ground, down", ladder, 1, false, 0, kDown, false, false, true},
      {"ladder's last point", ladder, 3, false, 0, kDown, false, false, false},
      {"ladder from the ground, no down", ladder, 1, false, 0, -1, false, false, false},
      {"swinging rope from the ground", swinging, 2, false, 0, kDown, false, false, false},
      {"single-point folder", single, 0, true, 2, -1, false, false, false},
      {"rope of length 0", coincident, 0, true, 2, -1, false, false, false},
      {"taut rope stored right to left", backwards, 1, true, 2, -1, false, false, false},
      {"dying", swinging, 2, true, 2, -1, true, false, false},
      {"just let go of this folder", swinging, 2, true, 2, -1, false, true, false},
  };
  for (const auto& c : cases) {
    Free();
    FakeRopePoint* point = Point(c.folder, c.member);
    Reach(point, c.airborne, c.vy);
    if (c.key >= 0) Key(c.key, true);
    hero->mDeathState = c.dying ? 1 : 0;
    // Point 0 is marked as left while the row touches point 2, so the refusal has to work for the
    // whole folder and not just for the one point let go of.
    if (c.leftThisFolder) hero->mLeftObject = Point(c.folder, 0);
    hero->OnTouch(point);
    hero->Update();
    EXPECT_EQ(hero->mAttachedNow, c.caught ? 1 : 0) << c.name;
    if (!c.caught) continue;
    EXPECT_EQ(hero->mAttached, point) << c.name;
    hero->Move();
    EXPECT_TRUE(hero->IsOnStair()) << c.name;
    // While holding, one-way walls are taken out of the touch mask, so a platform crossing the
    // rope does not stop the hero. Letting go must put the bit back, which LettingGoByInput
    // checks.
    EXPECT_EQ(hero->mTouchMask & kCategoryOneWayWall, 0) << c.name;
  }
}

// The hands start 3 px right of the rope's line. Update accepts the catch with a velocity of -3,
// which is the whole distance, but does not latch yet. Move covers it, latches and zeroes the
// velocity; any speed kept would carry the hero off the line again.
TEST_F(HeroHold, ACatchOffTheLineJumpsThereInOneMoveAndLatchesAtRest) {
  const int swinging = Chain({{0, -400}, {0, -350}, {0, -300}, {0, -250}, {0, -200}}, kRopeSwinging);
  Load({0, 0});
  FakeRopePoint* point = Point(swinging, 2);
  Reach(point, true, 2);
  hero->mX = 3;
  hero->OnTouch(point);
  hero->Update();
  ASSERT_EQ(hero->mAttachedNow, 1);
  EXPECT_EQ(hero->mLatched, 0);
  EXPECT_FLOAT_EQ(hero->mVelocity.mX, -3);
  hero->Move();
  EXPECT_EQ(hero->mLatched, 1);
  EXPECT_EQ(hero->mVelocity.mX, 0);
  EXPECT_EQ(hero->mVelocity.mY, 0);
  EXPECT_NEAR(Hands().mX, 0, 1e-4);
}

TEST_F(HeroHold, TheNearestOfTwoCandidatesWins) {
  const int near = Chain({{2004, -300}, {2004, -250}}, kRopeSwinging);
  const int far = Chain({{2000, -300}, {2000, -250}}, kRopeSwinging);
  Load({0, 0});
  FakeRopePoint* a = Point(far, 0);
  FakeRopePoint* b = Point(near, 0);
  // Both orders are played, because the winner must not depend on which contact is reported first.
  for (bool nearFirst : {false, true}) {
    Reach(a, true, 2);
    hero->mX = 2002;
    // The winner of the first order would otherwise still be attached as a candidate when the
    // second order is played.
    hero->mAttached = nullptr;
    hero->OnTouch(nearFirst ? b : a);
    hero->OnTouch(nearFirst ? a : b);
    EXPECT_EQ(hero->mAttached, b) << nearFirst;
  }
}

// A left folder stays barred only while the hero is in the air and still touches one of its
// points. Touching nothing, or only another rope, lifts the bar, and so does a floor contact even
// within the rope's reach. The turn from falling to rising is tried by itself, since it must not
// lift the bar while the rope is still touched.
TEST_F(HeroHold, ALeftFolderIsForgottenOutOfItsReachOrOnTheFloor) {
  const int rope = Chain({{0, -400}, {0, -350}, {0, -300}}, kRopeSwinging);
  const int other = Chain({{500, -400}, {500, -350}}, kRopeSwinging);
  Load({0, 0});
  const struct {
    const char* name;
    int touchedFolder;
    std::int32_t airTicks;
    float prevVelY;
    float vy;
    bool kept;
  } cases[] = {
      {"touching its points while falling", rope, 5, 2, 2, true},
      {"touching its points while rising", rope, 5, -2, -2, true},
      {"touching nothing of it", other, 5, 2, 2, false},
      {"touching nothing", -1, 5, 2, 2, false},
      {"a floor contact", rope, 0, 2, 2, false},
      {"the fall has ended within its reach", rope, 5, 2, -0.5f, true},
      {"the fall has ended out of its reach", other, 5, 2, -0.5f, false},
  };
  for (const auto& c : cases) {
    hero->mAttachedNow = 0;
    hero->mAttached = nullptr;
    hero->mLeftObject = Point(rope, 0);
    hero->mLeftObjectSeen = nullptr;
    hero->mX = -200;
    // Picks the last point of either chain: index 2 of the rope's three points, index 1 of the
    // other's two. The bar is set with point 0, so the match again has to go by folder.
    if (c.touchedFolder >= 0) hero->OnTouch(Point(c.touchedFolder, 2 - (c.touchedFolder == other)));
    hero->mAirTicks = c.airTicks;
    hero->mPrevVelY = c.prevVelY;
    hero->mVelocity = {0, c.vy};
    hero->Move();
    EXPECT_EQ(hero->mLeftObject, c.kept ? Point(rope, 0) : nullptr) << c.name;
  }
}

// Climbing moves the hands 1.5 px along the ladder per tick and runs the animation only while an
// input is held.
TEST_F(HeroHold, ALadderIsClimbedWithTheDownAndUpInputs) {
  std::vector<FPoint> rungs;
  for (int k = 0; k <= 10; ++k) rungs.push_back({600, -600.0f + 50 * static_cast<float>(k)});
  const int ladder = Chain(rungs, kRopeSwinging | kRopeRigid);
  Load({0, 0});
  Hold(Point(ladder, 1), {600, -580});
  // The arc is the distance from the first rung: hands at -580 under a top at -600 give 20. Three
  // ticks of down then give 21.5, 23 and 24.5.
  EXPECT_FLOAT_EQ(hero->mRopeArc, 20);
  Tick();
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimStair);
  // The climbing animation has to stand still without input, so its position is kept here and
  // compared again after idle ticks and after climbing.
  const std::int32_t still = hero->mPlayer.mPosition;
  Tick(3);
  EXPECT_EQ(hero->mPlayer.mPosition, still);
  Key(kDown, true);
  for (int i = 1; i <= 3; ++i) {
    Tick();
    EXPECT_NEAR(hero->mRopeArc, 20 + 1.5f * static_cast<float>(i), 1e-3) << i;
    EXPECT_NEAR(Hands().mY, -580 + 1.5f * static_cast<float>(i), 1e-3) << i;
  }
  EXPECT_NE(hero->mPlayer.mPosition, still);
  // Long enough for the climbing sound to have played. The arc reaches 24.5 + 110 * 1.5 = 189.5,
  // well inside the ladder's 500 px, so the hero does not run off its end.
  Tick(110);
  EXPECT_NE(hero->mSounds[cHero::kSoundStair].mLastPlayTime, 0u);
  Key(kDown, false);
  Key(kUp, true);
  const float arc = hero->mRopeArc;
  Tick();
  EXPECT_NEAR(hero->mRopeArc, arc - 1.5f, 1e-3);
  EXPECT_TRUE(hero->IsOnStair());
}

// The rope gives way most in the middle and evenly less towards its ends: 30 px at x 100 and half
// of that at x 50 and 150.
TEST_F(HeroHold, ATautRopeSagsUnderTheHeroAndBendsItsInnerPoints) {
  const int rope = Chain({{0, -100}, {50, -100}, {100, -100}, {150, -100}, {200, -100}}, 0);
  Load({0, 0});
  const struct {
    float x;
    float sag;
  } cases[] = {{100, 30}, {50, 15}, {150, 15}};
  for (const auto& c : cases) {
    Hold(Point(rope, 1), {c.x, -100});
    Tick();
    ASSERT_TRUE(hero->IsOnStair()) << c.x;
    EXPECT_EQ(hero->mAnimIndex, cHero::kAnimHRope);
    // The 15 undoes the taut rope's hand offset, so it is the hands that sit at -100 + sag, with
    // the body hanging below them.
    EXPECT_NEAR(hero->mY, -100 + c.sag + 15 - hero->mBoundY, 1e-4) << c.x;
    const FPoint hands = Hands();
    for (int k = 1; k <= 3; ++k) {
      FakeRopePoint* point = Point(rope, k);
      const FPoint centre = point->GetCenter();
      const bool left = centre.mX < hands.mX;
      // The rope is two straight pieces, from the left end to the hands and from the hands to the
      // right end. With the hands at (50, -85), the point at x 100 lies on the right piece: -85 +
      // 50 * (-15) / 150 = -90.
      const FPoint a = left ? FPoint{0, -100} : hands;
      const FPoint b = left ? hands : FPoint{200, -100};
      EXPECT_NEAR(centre.mY, a.mY + (centre.mX - a.mX) * (b.mY - a.mY) / (b.mX - a.mX), 1e-4) << c.x << " " << k;
      EXPECT_TRUE(point->held);
      EXPECT_EQ(point->mVelocity.mX, 0);
      EXPECT_EQ(point->mVelocity.mY, 0);
      // Only the current place is bent. The start position must survive, as it is what the rope's
      // straight shape is known by once the hero has gone.
      EXPECT_EQ(point->mStart.mY, -100);
    }
  }
}

// The rope falls 100 px over 200. The slide gains 0.05 per tick before the move, so tick i travels
// 0.05 * i. The input's 1.5 shifts the hero in that tick only and does not enter mRopeSpeed.
TEST_F(HeroHold, ASlopedRopeSlidesFasterUpToFiveAndTheInputAddsOneAndAHalf) {
  const int rope = Chain({{0, -300}, {100, -250}, {200, -200}}, 0);
  Load({0, 0});
  Hold(Point(rope, 1), {20, -290});
  for (int i = 1; i <= 3; ++i) {
    const float arc = hero->mX;
    Tick();
    EXPECT_NEAR(hero->mRopeSpeed, 0.05f * static_cast<float>(i), 1e-6) << i;
    EXPECT_NEAR(hero->mX - arc, 0.05f * static_cast<float>(i), 1e-4) << i;
  }
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimDRope);
  // Just under the limit, so that one more gain of 0.05 would give 5.03 and the cut to 5 shows in
  // a single tick.
  hero->mRopeSpeed = 4.98f;
  Tick();
  EXPECT_FLOAT_EQ(hero->mRopeSpeed, 5);
  hero->mX = 20;
  hero->mRopeSpeed = 1;
  Key(kLeft, true);
  Tick();
  // Speed 1 gains 0.05 first, then the left input works against the slide: 20 + 1.05 - 1.5 =
  // 19.55. The hero moves up the slope but keeps its sliding speed.
  EXPECT_NEAR(hero->mX, 20 + 1.05f - 1.5f, 1e-4);
  EXPECT_EQ(hero->mFacing, 1);
  Key(kLeft, false);
  Key(kRight, true);
  hero->mRopeSpeed = 1;
  const float x = hero->mX;
  Tick();
  EXPECT_NEAR(hero->mX - x, 1.05f + 1.5f, 1e-4);
  EXPECT_EQ(hero->mFacing, 0);

  // Off the span (pushed past its end): let go.
  hero->mX = 201;
  // The rope ends at x 200, so a hero at 201 has no target on the span and has to be released
  // rather than pulled back.
  Tick();
  EXPECT_FALSE(hero->IsOnStair());
  EXPECT_EQ(hero->mAttached, nullptr);
}

// A press adds up to 0.02 to mRopeDrive, and the swing speed then takes 0.014 of the drive per
// tick. A full press gives a drive of 0.02 and a first speed of 0.00028.
TEST_F(HeroHold, EachNewPressDrivesTheSwingByTheShareOfTheArc) {
  const int longRope = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}}, kRopeSwinging);
  const int shortRope = Chain({{300, -400}, {300, -380}, {300, -360}}, kRopeSwinging);
  Load({0, 0});
  const struct {
    int folder;
    float arc;
    float share;
  } cases[] = {{longRope, 50, 1}, {longRope, 12.5f, 0.5f}, {shortRope, 10, 0.5f}, {longRope, 0.05f, 0}};
  for (const auto& c : cases) {
    Free();
    FakeRopePoint* anchor = Point(c.folder, 0);
    const FPoint a = anchor->GetCenter();
    Hold(Point(c.folder, 1), {a.mX, a.mY + c.arc});
    Key(kRight, true);
    hero->Update();
    EXPECT_NEAR(hero->mRopeDrive, 0.02f * c.share, 1e-6) << c.arc;
    EXPECT_NEAR(hero->mRopeSpeed, 0.02f * c.share * 0.014f, 1e-7) << c.arc;
    // Holding the key adds nothing more.
    hero->Update();
    // The key is still down, so the second tick only lets the drive fade to 0.986 of itself,
    // 0.01972 for a full press. If holding counted as pressing, the drive would grow instead.
    EXPECT_NEAR(hero->mRopeDrive, 0.02f * c.share * 0.986f, 1e-6) << c.arc;
    Key(kRight, false);
  }
}

// Drive and speed are each set to 1, far past their limits, and tried in both directions because
// the cut has to keep the sign.
TEST_F(HeroHold, TheSwingIsHeldWithinItsLimits) {
  const int rope = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}}, kRopeSwinging);
  const int raised = Chain({{500, -400}, {600, -420}}, kRopeSwinging);
  Load({0, 0});
  for (float sign : {1.0f, -1.0f}) {
    Free();
    Hold(Point(rope, 1), {0, -350});
    hero->mRopeSpeed = sign;
    hero->mRopeDrive = sign;
    hero->Update();
    EXPECT_FLOAT_EQ(hero->mRopeDrive, sign * kPiF / 50);
    // The speed is cut to pi / 10 before the drive's part is added, so it may end slightly above
    // that limit: 0.31416 + 0.06283 * 0.014 = 0.31504. The angle starts at 0, straight down, and
    // so equals one step of this speed.
    EXPECT_FLOAT_EQ(hero->mRopeSpeed, sign * (kPiF / 10 + kPiF / 50 * 0.014f));
    EXPECT_FLOAT_EQ(hero->mRopeAngle, hero->mRopeSpeed);
  }
  Free();
  // This rope rises from its anchor, and the hands are 49% along it. Measured from straight down
  // its angle is about 1.77, beyond the horizontal, so it is cut to pi / 2 before the tick's speed
  // is added.
  Hold(Point(raised, 0), {549.0f, -409.8f});
  hero->Update();
  EXPECT_NEAR(hero->mRopeAngle, kHalfPi + hero->mRopeSpeed, 1e-6);
}

// Only the part of the rope above the hands is pulled straight. With the hands 50 px down, points
// 1 and 2 lie at 25 and 50 px on the line from the anchor, while 3 and 4 are left to hang freely.
TEST_F(HeroHold, TheSwingDragsTheRopeUpToTheHands) {
  const int rope = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}}, kRopeSwinging);
  Load({0, 0});
  Hold(Point(rope, 1), {0, -350});
  hero->mRopeSpeed = 0.05f;
  Tick(5);
  ASSERT_TRUE(hero->IsOnStair());
  const FPoint anchor{0, -400};
  FPoint u = Vec2Sub(Hands(), anchor);
  Vec2Normalize(u);
  // Makes sure the rope really has swung to the right; on a rope still hanging straight the checks
  // below would prove little.
  EXPECT_GT(u.mX, 0.01f);
  for (int k = 1; k <= 2; ++k) {
    const FPoint centre = Point(rope, k)->GetCenter();
    EXPECT_NEAR(centre.mX, anchor.mX + u.mX * 25 * static_cast<float>(k), 1e-3) << k;
    EXPECT_NEAR(centre.mY, anchor.mY + u.mY * 25 * static_cast<float>(k), 1e-3) << k;
    EXPECT_TRUE(Point(rope, k)->held) << k;
  }
  for (int k = 3; k <= 4; ++k) EXPECT_FALSE(Point(rope, k)->held) << k;
}

// The state of a catch 2 px off the line is set by hand, since the start of the swing is called
// directly without the ticks that would fill it in. The result is close to the running speed over
// the arc, 3 / 50 = 0.06 per tick.
TEST_F(HeroHold, ARunningCatchOffTheLineTurnsIntoSwingSpeed) {
  const int rope = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}}, kRopeSwinging);
  Load({0, 0});
  hero->mAttached = Point(rope, 2);
  hero->mHandOffset = 0;
  hero->mX = 2;
  hero->mY = -350 - hero->mBoundY;
  hero->mRopeArc = 50;
  hero->mRopeLength = 100;
  hero->mVelocity = {3, 0};
  hero->RopeSwingStart();
  EXPECT_NEAR(hero->mRopeSpeed, 0.0585, 1e-4);
}

// On ropes a wall turns the speed round and halves it, whichever way the hero was moving. The
// landing sound comes on the swinging rope at 0.01 but not at 0.009, so small knocks at rest stay
// silent. A ladder does not swing, so its speed is left alone.
TEST_F(HeroHold, AWallBouncesTheSwingBackWithHalfItsSpeed) {
  const int swinging = Chain({{0, -400}, {0, -350}, {0, -300}}, kRopeSwinging);
  const int taut = Chain({{300, -300}, {400, -300}}, 0);
  const int ladder = Chain({{600, -300}, {600, -200}}, kRopeSwinging | kRopeRigid);
  Load({0, 0});
  WallSegment wall;
  Contact contact;
  contact.mNormal = {-1, 0};
  contact.mSegment = &wall;
  const struct {
    int folder;
    float speed;
    float after;
    int lands;
  } cases[] = {{swinging, 0.01f, -0.005f, 1},
               {swinging, -0.009f, 0.0045f, 0},
               {taut, 0.02f, -0.01f, 0},
               {ladder, 0.02f, 0.02f, 0}};
  for (const auto& c : cases) {
    const int before = Count("HERO_LAND");
    hero->mAttached = Point(c.folder, 0);
    hero->mRopeSpeed = c.speed;
    hero->ApplyContact(contact, {hero->mX, hero->mY}, {0, 0});
    EXPECT_FLOAT_EQ(hero->mRopeSpeed, c.after) << c.speed;
    EXPECT_EQ(Count("HERO_LAND") - before, c.lands) << c.speed;
  }
}

// Shows which input ends which hold and how the hero leaves: dropped with no push, or lifted by
// one. Up is the input that differs by kind, as it climbs a swinging rope but leaves a taut one.
TEST_F(HeroHold, LettingGoByInput) {
  const int swinging = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}}, kRopeSwinging);
  const int taut = Chain({{300, -300}, {350, -300}, {400, -300}}, 0);
  const int ladder = Chain({{600, -400}, {600, -350}, {600, -300}, {600, -250}}, kRopeSwinging | kRopeRigid);
  Load({0, 0});
  // The sideways throw comes from the swing speed and the rope length set for each row below,
  // sin(0.06) * 100 = 5.9964. The length used is the 100 set there, not the hands' distance from
  // the anchor.
  const float swing = std::sin(0.06f) * 100;
  EXPECT_NEAR(swing, 5.9964, 1e-4);
  const struct {
    const char* name;
    int folder;
    FPoint hands;
    std::vector<int> held;
    int press;
    std::int16_t steerY;
    std::int16_t pointerDY;
    bool released;
    FPoint impulse;
    float pushY;
  } cases[] = {
      {"swinging, jump, pointer below", swinging, {0, -350}, {}, kJump, 10, 0, true, {0, 0}, 0},
      {"swinging, jump", swinging, {0, -350}, {}, kJump, 0, 0, true, {swing, -3}, -1.7f},
      {"taut, jump, pointer below the top", taut, {350, -300}, {}, kJump, 0, 10, true, {0, 0}, 0},
      {"taut, jump", taut, {350, -300}, {}, kJump, 0, 0, true, {0, -3}, -2},
      {"swinging, slink", swinging, {0, -350}, {}, kSlink, 0, 0, true, {0, 0}, 0},
      {"taut, down", taut, {350, -300}, {}, kDown, 0, 0, true, {0, 0}, 0},
      {"taut, up", taut, {350, -300}, {}, kUp, 0, 0, true, {0, -3}, -2},
      {"swinging, up climbs", swinging, {0, -350}, {}, kUp, 0, 0, false, {0, 0}, 0},
      {"ladder, sideways with up", ladder, {600, -350}, {kUp}, kRight, 0, 0, true, {swing, -3}, -1.7f},
      {"ladder, sideways", ladder, {600, -350}, {}, kRight, 0, 0, true, {swing, 0}, 0},
      // At the top a step off lifts the hero beside the ladder's end instead of dropping it.
      {"ladder's top, sideways", ladder, {600, -400}, {}, kRight, 0, 0, true, {swing, -3}, -1.7f},
      {"ladder, a body's height below its top, sideways", ladder, {600, -360}, {}, kLeft, 0, 0, true, {swing, -3},
       -1.7f},
  };
  for (const auto& c : cases) {
    Free();
    FakeRopePoint* point = Point(c.folder, 1);
    Hold(point, c.hands);
    for (int key : c.held) Key(key, true);
    // The held keys get a tick of their own first, so that in the next one only c.press is new and
    // the others count as already down.
    hero->Update();
    ASSERT_TRUE(hero->IsOnStair()) << c.name;
    // Set after that tick, which could have changed them, so the expected throw is a fixed number.
    hero->mRopeSpeed = 0.06f;
    hero->mRopeLength = 100;
    hero->mVelocity = {0, 0};
    const int jumps = Count("HERO_JUMP0");
    Key(c.press, true);
    hero->mSteerY = c.steerY;
    hero->mPointerDY = c.pointerDY;
    hero->Update();
    EXPECT_EQ(hero->IsOnStair(), !c.released) << c.name;
    if (!c.released) continue;
    EXPECT_EQ(hero->mAttached, nullptr) << c.name;
    EXPECT_EQ(Count("HERO_JUMP0") - jumps, 1) << c.name;
    EXPECT_NE(hero->mTouchMask & kCategoryOneWayWall, 0) << c.name;
    // The point let go of is remembered as left. This is what keeps the next touch, with the rope
    // still within reach, from catching the hero again.
    EXPECT_EQ(hero->mLeftObject, point) << c.name;
    EXPECT_NEAR(hero->mVelocity.mX, c.impulse.mX, 1e-4) << c.name;
    // A lift shows as a push that runs on after the release: 49 ticks remain after this one, at
    // -1.7 or, off a taut rope, -2. A plain drop must leave no push at all.
    if (c.pushY != 0) {
      EXPECT_EQ(hero->mPushTicks, 49u) << c.name;
      EXPECT_EQ(hero->mPushY, c.pushY) << c.name;
    } else {
      EXPECT_EQ(hero->mPushTicks, 0u) << c.name;
    }
  }
}

// A jump tapped on the downswing ends the fall in the tick of the release; the rope, still
// within reach, must not catch the hero again once the key is up.
TEST_F(HeroHold, AJumpTappedOnTheDownswingLeavesTheRope) {
  const int rope = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}, {0, -275}}, kRopeSwinging);
  Load({0, 0});
  const cInstance* folder = Folder(rope);
  // Three presses at different depths of the downswing, so the result does not hang on one lucky
  // position of the rope.
  for (int pressTick : {3, 6, 9}) {
    SCOPED_TRACE(pressTick);
    Free();
    Hold(Point(rope, 2), {0, -350});
    hero->mRopeSpeed = 0.05f;
    Tick(25);
    ASSERT_TRUE(hero->IsOnStair());
    // On the way back down towards the middle.
    for (int i = 0; i < 400 && !(hero->mVelocity.mY > 0.05f); ++i) Tick();
    // The wait above stops after 400 ticks, so a swing that never comes down again fails here
    // instead of running forever.
    ASSERT_GT(hero->mVelocity.mY, 0.05f);
    Tick(pressTick);
    ASSERT_TRUE(hero->IsOnStair());
    Key(kJump, true);
    Tick();
    Key(kJump, false);
    ASSERT_FALSE(hero->IsOnStair());
    for (int i = 0; i < 40; ++i) {
      Tick();
      // Any point of the rope would do for a new catch, so the parent folder is compared.
      // mAttached is read only when mAttachedNow is set, as it may be null otherwise.
      ASSERT_FALSE(hero->mAttachedNow != 0 && hero->mAttached->mParent == folder) << "tick " << i;
    }
  }
}

// Both rows arrive with the same leftover speed and drive. A swinging rope carries the speed on,
// while a ladder has to clear it, or a later step off it would turn the old swing into a sideways
// throw.
TEST_F(HeroHold, ALadderKeepsNoSwingFromARopeBefore) {
  const int swinging = Chain({{0, -400}, {0, -375}, {0, -350}, {0, -325}, {0, -300}}, kRopeSwinging);
  const int ladder = Chain({{600, -400}, {600, -350}, {600, -300}, {600, -250}}, kRopeSwinging | kRopeRigid);
  Load({0, 0});
  const struct {
    int folder;
    float kept;
  } cases[] = {{swinging, 0.05f}, {ladder, 0}};
  for (const auto& c : cases) {
    Free();
    FakeRopePoint* point = Point(c.folder, 1);
    Reach(point, true, 2);
    hero->mRopeSpeed = 0.05f;
    hero->mRopeDrive = 0.01f;
    hero->OnTouch(point);
    hero->Update();
    // The hands are already on the line, so the hero latches in Update itself and needs no Move to
    // get there.
    ASSERT_EQ(hero->mLatched, 1) << c.folder;
    EXPECT_EQ(hero->mRopeSpeed, c.kept) << c.folder;
  }
  // Stepping off that ladder sideways adds nothing to the run.
  hero->Move();
  hero->mVelocity = {0, 0};
  Key(kRight, true);
  hero->Update();
  EXPECT_FALSE(hero->IsOnStair());
  EXPECT_EQ(hero->mVelocity.mX, 0);
}

// Losing the last armor does not tear the hero off at once. The hit sets the death state while the
// hold lasts, the next Update lets go, and the one after that already applies gravity.
TEST_F(HeroHold, ArmorGoneOnALadderLetsGoAtTheNextTickThenTheHeroDies) {
  const int ladder = Chain({{600, -400}, {600, -350}, {600, -300}, {600, -250}}, kRopeSwinging | kRopeRigid);
  Load({0, 0});
  Hold(Point(ladder, 1), {600, -350});
  context.mArmor = 1;
  ASSERT_TRUE(hero->Hit(-1, nullptr, {0, 0}, 1));
  EXPECT_EQ(hero->mDeathState, 1);
  EXPECT_TRUE(hero->IsOnStair());
  hero->Update();
  EXPECT_FALSE(hero->IsOnStair());
  EXPECT_EQ(Count("HERO_JUMP0"), 1);
  // Cleared so that the next tick's vertical speed is gravity alone.
  hero->mVelocity = {0, 0};
  hero->Update();
  EXPECT_FLOAT_EQ(hero->mVelocity.mY, cHero::kGravity);
}

// The limit has passed from the first tick, but the death state stays 0 for as long as the hero
// holds on. Letting go with slink brings it within two ticks, as state 3 where lost armor gives 1.
TEST_F(HeroHold, ATimeOutWaitsUntilTheHeroLetsGo) {
  const int ladder = Chain({{600, -400}, {600, -350}, {600, -300}, {600, -250}}, kRopeSwinging | kRopeRigid);
  // Set before Load, so the level starts with the limit in place.
  settings.timeLimit = 1;
  Load({0, 0});
  Hold(Point(ladder, 1), {600, -350});
  context.mGameTime = 5000;
  Tick(5);
  EXPECT_TRUE(hero->IsOnStair());
  EXPECT_EQ(hero->mDeathState, 0);
  Key(kSlink, true);
  Tick(2);
  EXPECT_FALSE(hero->IsOnStair());
  EXPECT_EQ(hero->mDeathState, 3);
}

TEST_F(HeroHold, ATurningPadIsEnteredAndRiddenUntilAJumpLaunchesIt) {
  const int turning = Wexo::testing::WriteTurningPad(map, *layer, {0, -300}, 100, 30);
  const int plain = Wexo::testing::WriteTurningPad(map, *layer, {500, -300}, 0, 0);
  Load({0, 0});
  FakeTurningPad* pad = Object<FakeTurningPad>(turning);
  ASSERT_NE(pad, nullptr);
  const struct {
    const char* name;
    bool airborne;
    int key;
    bool left;
    bool entered;
  } cases[] = {
      {"in the air", true, -1, false, true},
      {"from the ground", false, -1, false, false},
      {"from the ground, down", false, kDown, false, true},
      {"just left it", true, -1, true, false},
  };
  for (const auto& c : cases) {
    Free();
    Reach(pad, c.airborne, 0.5f);
    if (c.key >= 0) Key(c.key, true);
    if (c.left) hero->mLeftObject = pad;
    hero->OnTouch(pad);
    // Taken before Update, as the pull is measured from where the hero's centre was at the catch.
    // The velocity has to equal the whole way to the pad's centre, so that one Move covers it.
    const FPoint centre = hero->GetCenter();
    hero->Update();
    EXPECT_EQ(hero->mAttachedNow, c.entered ? 1 : 0) << c.name;
    if (!c.entered) continue;
    EXPECT_NEAR(hero->mVelocity.mX, -centre.mX, 1e-4) << c.name;
    EXPECT_NEAR(hero->mVelocity.mY, -300 - centre.mY, 1e-4) << c.name;
    hero->Move();
    EXPECT_TRUE(hero->IsOnTurningJumpad()) << c.name;
    EXPECT_EQ(hero->mVelocity.mY, 0) << c.name;
  }
  // Not where the pull should have brought it: let go.
  Free();
  Reach(pad, true, 0.5f);
  hero->OnTouch(pad);
  hero->Update();
  // Taking away the pull before Move leaves the hero short of the pad's centre.
  hero->mVelocity = {0, 0};
  hero->Move();
  EXPECT_EQ(hero->mAttached, nullptr);

  Free();
  // A pad written with a turn rate of 0 does not hold, so the touch must not even make it a
  // candidate.
  hero->OnTouch(Object<FakeTurningPad>(plain));
  EXPECT_EQ(hero->mAttached, nullptr);

  Free();
  Reach(pad, true, 0.5f);
  hero->OnTouch(pad);
  hero->Update();
  hero->Move();
  ASSERT_TRUE(hero->IsOnTurningJumpad());
  Tick(3);
  // The hero takes over the pad's angle while riding, here the 30 the pad was written with, and
  // gives it up on launch.
  EXPECT_EQ(hero->mAngle, 30);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimStand);
  // A press as the hero is caught (a double jump's second one) is no aim: it does not throw.
  Key(kJump, true);
  Tick();
  Key(kJump, false);
  Tick();
  EXPECT_TRUE(pad->launchedBy.empty());
  ASSERT_TRUE(hero->IsOnTurningJumpad());
  // A moment later a press throws.
  Tick(30);
  pad->mAngle = 45;
  Tick();
  EXPECT_EQ(hero->mAngle, 45);
  Key(kJump, true);
  Tick();
  EXPECT_EQ(pad->launchedBy, std::vector<cInstance*>{hero});
  EXPECT_EQ(hero->mAngle, 0);
  EXPECT_FALSE(hero->IsOnTurningJumpad());
  // Jump is still held during these ticks; the pad must neither throw a second time nor take the
  // hero back.
  Tick(5);
  EXPECT_EQ(pad->launchedBy.size(), 1u);
  EXPECT_FALSE(hero->IsOnTurningJumpad());
}

// A turning pad's board takes the hero wherever the hero's box meets it: with the hands, the
// body's side or the feet, falling, or rising with jump still held (a double jump's second press
// as it reaches the pad). A cannon is still taken by the hands only, and not on the way up with
// jump held.
TEST_F(HeroHold, ATurningPadsBoardTakesTheHeroWhereverItsBoxMeetsIt) {
  // The same poses are tried on a pad and a cannon, far apart in one level, so that the two rules
  // can be compared row by row.
  const int turning = Wexo::testing::WriteTurningPad(map, *layer, {0, -300}, 100, 30);
  const int gun = Wexo::testing::WriteCannon(map, *layer, {1000, -300});
  Load({0, 0});
  cInstance* pad = Object<FakeTurningPad>(turning);
  cInstance* cannon = Object<FakeCannon>(gun);
  ASSERT_NE(pad, nullptr);
  ASSERT_NE(cannon, nullptr);
  constexpr float kHalf = Wexo::testing::kObjectBox / 2;
  enum Meets { kHands, kSide, kFeet };
  const struct {
    const char* name;
    Meets meets;
    float vy;
    bool jump;
    bool padTakes;
    bool cannonTakes;
  } cases[] = {
      {"hands, falling", kHands, 2, false, true, true},
      {"hands, rising with jump held", kHands, -2, true, true, false},
      {"the body's side, falling", kSide, 2, false, true, false},
      {"the body's side, rising with jump held", kSide, -2, true, true, false},
      {"the body's side, rising", kSide, -2, false, true, false},
      {"the feet, falling", kFeet, 2, false, true, false},
  };
  for (const auto& c : cases) {
    for (cInstance* object : {pad, cannon}) {
      const bool isPad = object == pad;
      const std::string name = std::string(c.name) + (isPad ? ", pad" : ", cannon");
      Free();
      const FPoint at = object->GetPosition();
      // The box 3 px into the object's: at the hands, beside it at half height, or above it.
      if (c.meets == kHands) {
        Reach(object, true, c.vy);
      } else if (c.meets == kSide) {
        // Solves for mX so that the box's right edge, mX + mBoundX + mBoundW, lies 3 px inside the
        // object's left edge; the next line puts the box's middle at the object's height. The
        // hands are then half a body above the centre.
        hero->mX = at.mX - kHalf + 3 - hero->mBoundX - hero->mBoundW;
        hero->mY = at.mY - hero->mBoundY - hero->mBoundH / 2;
      } else {
        hero->mX = at.mX;
        // The same for the lower edge: the feet end 3 px below the object's top, with the hands a
        // whole body higher.
        hero->mY = at.mY - kHalf + 3 - hero->mBoundY - hero->mBoundH;
      }
      // Reach sets the motion only for the hands' pose, so it is set here for all three.
      hero->mVelocity = {0, c.vy};
      hero->mAirborne = 1;
      hero->mAirTicks = 10;
      if (c.jump) {
        Key(kJump, true);
        hero->mJump = 1;
      }
      hero->OnTouch(object);
      hero->Update();
      hero->Move();
      const bool taken = isPad ? hero->IsOnTurningJumpad() : hero->IsInCannon();
      EXPECT_EQ(taken, isPad ? c.padTakes : c.cannonTakes) << name;
      Key(kJump, false);
    }
  }
}

// Pads in a chain: thrown off one into the next, the hero gets the next pad's catch moment anew,
// so a press as it arrives there (no aim, a double jump's second) does not throw it straight on.
TEST_F(HeroHold, EachPadOfAChainTakesNoPressAtItsCatch) {
  // Two equal pads, so that a difference in how they answer a press can come only from the time
  // since each one's catch.
  const int first = Wexo::testing::WriteTurningPad(map, *layer, {0, -300}, 100, 30);
  const int second = Wexo::testing::WriteTurningPad(map, *layer, {600, -300}, 100, 30);
  Load({0, 0});
  FakeTurningPad* a = Object<FakeTurningPad>(first);
  FakeTurningPad* b = Object<FakeTurningPad>(second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Touched in one tick, pulled in and caught in the next.
  const auto arrive = [&](cInstance* pad) {
    Reach(pad, true, 0.5f);
    // At most three ticks, so a pad that does not take the hero fails the assertion after the call
    // instead of looping forever.
    for (int i = 0; i < 3 && !hero->IsOnTurningJumpad(); ++i) Tick();
  };
  Free();
  arrive(a);
  ASSERT_TRUE(hero->IsOnTurningJumpad());
  // Well past the first pad's catch moment, so the press that follows counts as aimed and throws.
  Tick(100);
  Key(kJump, true);
  Tick();
  Key(kJump, false);
  ASSERT_EQ(a->launchedBy.size(), 1u);
  ASSERT_FALSE(hero->IsOnTurningJumpad());
  arrive(b);
  ASSERT_TRUE(hero->IsOnTurningJumpad());
  ASSERT_EQ(hero->mAttached, b);
  Key(kJump, true);
  Tick();
  Key(kJump, false);
  Tick();
  EXPECT_TRUE(b->launchedBy.empty());
  EXPECT_TRUE(hero->IsOnTurningJumpad());
  // Its own moment over, a press throws.
  Tick(30);
  Key(kJump, true);
  Tick();
  Key(kJump, false);
  EXPECT_EQ(b->launchedBy.size(), 1u);
}

TEST_F(HeroHold, TheCannonIsAimedWithKeysOrMouseAndFiredWithSlink) {
  const int index = Wexo::testing::WriteCannon(map, *layer, {1000, -300});
  Load({0, 0});
  FakeCannon* cannon = Object<FakeCannon>(index);
  ASSERT_NE(cannon, nullptr);
  // Seats the hero through the full catch and then drops the speed changes recorded so far, so
  // each check sees only its own. A failed assertion inside ends only this lambda.
  auto enter = [&] {
    Free();
    Reach(cannon, true, 0.5f);
    hero->OnTouch(cannon);
    hero->Update();
    hero->Move();
    ASSERT_TRUE(hero->IsInCannon());
    cannon->speedChanges.clear();
  };
  const float turn = 0.0021991148f;
  const struct {
    const char* name;
    std::vector<int> keys;
    std::vector<float> changes;
  } aims[] = {
      {"right", {kRight}, {-turn, -turn}}, {"left", {kLeft}, {turn, turn}},   {"up", {kUp}, {turn, turn}},
      {"down", {kDown}, {-turn, -turn}},   {"right and up", {kRight, kUp}, {turn, turn}}, {"none", {}, {}},
  };
  // Every Update with a key down sends one change, so two ticks give two equal entries. Right and
  // down turn one way, left and up the other; with right and up together, up decides and the two
  // do not cancel out.
  for (const auto& a : aims) {
    enter();
    cannon->held = false;
    for (int key : a.keys) Key(key, true);
    hero->Update();
    hero->Update();
    EXPECT_EQ(cannon->speedChanges, a.changes) << a.name;
    EXPECT_EQ(cannon->held, !a.keys.empty()) << a.name;
    EXPECT_TRUE(hero->IsInCannon()) << a.name;
    EXPECT_EQ(hero->mAnimIndex, cHero::kAnimStand) << a.name;
  }

  // Facing follows the barrel.
  for (float barrel : {0.0f, 1.5f, 1.6f, 3.0f}) {
    // The hero turns round at a barrel angle of pi / 2, about 1.571, which is why 1.5 and 1.6 are
    // tried on either side of it.
    cannon->barrel = barrel;
    hero->Update();
    EXPECT_EQ(hero->mFacing, barrel < kHalfPi ? 0 : 1) << barrel;
  }

  enter();
  // With the mouse the steering angle is passed on as the barrel's target and the key hold is
  // released. held starts as true so that the release can be seen.
  hero->mKeyboardMode = 0;
  hero->mSteerAngle = 1.2f;
  cannon->held = true;
  hero->Update();
  EXPECT_FALSE(cannon->held);
  EXPECT_EQ(cannon->target, 1.2f);
  hero->mKeyboardMode = 1;

  enter();
  Key(kSlink, true);
  // Slink is held, not tapped, and the cannon is asked to fire in each of the three ticks; the
  // hero itself does not limit the rate.
  for (int i = 0; i < 3; ++i) hero->Update();
  EXPECT_EQ(cannon->fires, 3);
  Key(kSlink, false);

  enter();
  hero->mVelocity = {0, 0};
  Key(kJump, true);
  // Jump leaves the cannon without firing it, with the same push as off a swinging rope, and marks
  // the cannon as left.
  hero->Update();
  EXPECT_FALSE(hero->IsInCannon());
  EXPECT_EQ(hero->mPushTicks, 49u);
  EXPECT_EQ(hero->mPushY, -1.7f);
  EXPECT_EQ(hero->mLeftObject, cannon);

  // The sequences return before the holding modes run; the ride itself lets go in one.
  enter();
  hero->mWinState = 1;
  hero->RideCannon();
  EXPECT_FALSE(hero->IsInCannon());
  hero->mWinState = 0;
}

// Random rope, pad, cannon and water maps with random key timelines, hostile geometry among
// them: the hero's position stays finite.
TEST(HeroHoldProperty, RandomTimelinesKeepThePositionFinite) {
  // A fixed seed, so a failing round and tick come up again on the next run. Adding or removing a
  // draw shifts all the later ones.
  std::mt19937 random(7);
  auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    // A fixture of its own for each round, as map and level must start empty. The empty TestBody
    // is there only because the base class is abstract without it.
    struct Round : HeroLevel {
      void TestBody() override {}
    } level;
    wexo_world_test::RecordingScreen screen;
    level.map.Unchecked();
    const int chains = 1 + pick(3);
    std::vector<int> folders;
    for (int c = 0; c < chains; ++c) {
      std::vector<FPoint> points;
      // The very first chain is made far longer than the others, which have 1 to 16 points; a
      // single point leaves a rope with no length.
      const int count = round == 0 && c == 0 ? 200 : 1 + pick(16);
      FPoint at{uniform(-100, 100), uniform(-300, -100)};
      for (int k = 0; k < count; ++k) {
        points.push_back(at);
        switch (pick(8)) {
          case 0:
            break;  // coincident
          case 1:
            at.mX += uniform(-1e-5f, 1e-5f);
            break;
          case 2:
            points.back().mY = 1.6e7f;  // near the map's coordinate limit
            break;
          default:
            at = {at.mX + uniform(-60, 60), at.mY + uniform(-10, 60)};
        }
      }
      // The four values cover each mix of the two lowest flag bits, whatever shape the points
      // have.
      const int folder = Wexo::testing::WriteChain(level.map, *level.layer, points, static_cast<std::uint16_t>(pick(4)));
      folders.push_back(folder);
      // A member that is not a way point.
      if (pick(3) == 0) {
        level.map.Object(level.map.Proto(kTypeCannon)).Position(at.mX, at.mY).Box(-5, -5, 10, 10)
            .Layer(*level.layer).Parent(level.map.ObjectAt(folder));
      }
    }
    // The rate is 0, 999 or 1998, so some pads turn and others do not hold at all.
    Wexo::testing::WriteTurningPad(level.map, *level.layer, {uniform(-100, 100), uniform(-300, 0)},
                                   static_cast<std::uint16_t>(pick(3) * 999), uniform(-720, 720));
    const int cannon = Wexo::testing::WriteCannon(level.map, *level.layer, {uniform(-100, 100), uniform(-300, 0)});
    if (pick(2) == 0) level.floorY = 0;
    const std::uint8_t flags[] = {0x01, 0x02, 0x03, 0x00};
    level.Load({uniform(-100, 100), uniform(-400, 100)}, flags[pick(4)]);
    // A failed assertion in Load returns only from Load, and the lines below would go on with a
    // level that is not ready.
    if (HasFatalFailure()) return;
    level.Object<FakeCannon>(cannon)->barrel = uniform(-10, 10);
    // Beyond what a map can hold: a point moved to a coordinate that is not a number or huge.
    if (round % 3 == 1) {
      // Rounds 1, 4, 7 and 10 come here: the even ones get a coordinate that is not a number, the
      // odd ones 1e30. It is changed after loading, on an anchor, from which arcs and angles are
      // measured.
      FakeRopePoint* wild = level.Point(folders[pick(chains)], 0);
      wild->mY = round % 2 == 0 ? std::nanf("") : 1e30f;
    }
    for (int tick = 0; tick < 300; ++tick) {
      // A key changes in about one tick of four, so presses last long enough for catches, swings
      // and rides to develop.
      if (pick(4) == 0) level.Key(pick(7), pick(2) == 0);
      if (pick(50) == 0) level.hero->mKeyboardMode = static_cast<std::uint8_t>(pick(2));
      level.Tick();
      // Drawing runs on the same broken geometry, so it is covered along with the movement.
      level.hero->Draw();
      // Checked in every tick, so the trace names the first one that spoils the position; a value
      // that is not a number would spread through everything computed from it.
      ASSERT_TRUE(std::isfinite(level.hero->mX) && std::isfinite(level.hero->mY)) << round << " tick " << tick;
    }
  }
}

}  // namespace
}  // namespace wexo_hero_test
