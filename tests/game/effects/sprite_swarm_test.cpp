// The sprite swarm: building from the program's generator, squad counts, following, the fish
// tick, shying away from a point, and the gloss.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "game/effects/SpriteSwarm.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/ImageTransform.h"
#include "graphics/Trig.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::SpriteSwarm;
using Wexo::SwarmFish;
using Wexo::SwarmSquad;
using Wexo::testing::NamedImage;

// The program's generator recomputed: state x 214013 + 2531011, the top 15 bits of the low word.
class LcgOracle {
 public:
  explicit LcgOracle(std::uint32_t state) : mState(state) {}
  // Gives 0 to 32767; the top bit of the word is masked off.
  int Next() {
    mState = mState * 214013u + 2531011u;
    return static_cast<int>((mState >> 16) & 0x7FFF);
  }
  // Keeps the top bit as a sign, so the result runs from -32768 to 32767 and a random turn can go
  // either way. It advances the state just as Next does.
  int NextSigned() {
    mState = mState * 214013u + 2531011u;
    return static_cast<std::int32_t>(mState) >> 16;
  }
  std::uint32_t mState;
};

// Maps a draw to 0 up to but not including span: 16384 with span 800 gives 400.
float Scaled(int r, float span) { return static_cast<float>(r) * span / 32768.0f; }

class SpriteSwarmTest : public ::testing::Test {
 protected:
  wexo_game_test::GameGlobalsReset globals;  // the generator at 125423
  // The swarm keeps pointers to these images after Build, so they are declared before it and
  // outlive it.
  NamedImage fish{20, 10, "fish"};
  NamedImage gloss{20, 10, "gloss"};
  SpriteSwarm swarm;
};

TEST_F(SpriteSwarmTest, BuildDrawsInItsOrder) {
  LcgOracle oracle(125423);
  // Least and most are both 10, which fixes the squad size and so the number of draws to follow.
  swarm.Build({0, 0}, {800, 600}, 1, 10, 10, 200, 1, &fish, &gloss);
  ASSERT_EQ(swarm.mSquadCount, 1u);
  const SwarmSquad& squad = swarm.mSquads[0];
  ASSERT_EQ(squad.mFishCount, 10u);

  // Every draw must be repeated in order, since one too many or too few shifts all later values.
  // Vertical values are drawn before horizontal ones, and the third draw is taken only to stay in
  // step.
  const int r1 = oracle.Next();
  const int r2 = oracle.Next();
  oracle.Next();
  const float centreX = Scaled(r2, 800);
  const float centreY = Scaled(r1, 600);
  EXPECT_NEAR(centreX, 721.997f, 1e-3);
  EXPECT_NEAR(centreY, 300.311f, 1e-3);
  // The draw is scaled to 0 to 99, so a squad's first retarget time lies between 400 and 499
  // ticks.
  EXPECT_EQ((oracle.Next() * 100 >> 15) + 400, 496);
  EXPECT_EQ(squad.mRetarget, 496);
  const int ry = oracle.Next();
  const int rx = oracle.Next();
  EXPECT_FLOAT_EQ(squad.mOwnTarget.mX, Scaled(rx, 800));
  EXPECT_FLOAT_EQ(squad.mOwnTarget.mY, Scaled(ry, 600));
  EXPECT_NEAR(squad.mOwnTarget.mX, 268.506f, 1e-3);
  EXPECT_NEAR(squad.mOwnTarget.mY, 239.539f, 1e-3);
  EXPECT_EQ(squad.mCurrentTarget, &squad.mOwnTarget);

  // The heading is drawn once for the squad and shared by all its fish, while each fish draws its
  // own phase.
  const float heading = static_cast<float>(oracle.Next()) * Wexo::kTwoPiF / 32768.0f;
  float sumX = 0;
  for (std::uint32_t i = 0; i < squad.mFishCount; ++i) {
    const SwarmFish& f = squad.mFish[i];
    // A fish takes five draws. The first two are not checked here but still have to be consumed.
    oracle.Next();
    oracle.Next();
    // Fish are scattered over a 60 x 60 square around the squad's centre, up to 30 pixels away on
    // each axis.
    const float dy = Scaled(oracle.Next(), 60);
    const float dx = Scaled(oracle.Next(), 60);
    EXPECT_FLOAT_EQ(f.mX, centreX + (dx - 30));
    EXPECT_FLOAT_EQ(f.mY, centreY + (dy - 30));
    EXPECT_FLOAT_EQ(f.mPhase, static_cast<float>(oracle.Next()) * Wexo::kTwoPiF / 32768.0f);
    EXPECT_EQ(f.mHeading, heading);
    EXPECT_EQ(f.mWidth, 20);
    // The size is the diagonal of the scaled image: the root of 20 x 20 + 10 x 10, about 22.4.
    EXPECT_FLOAT_EQ(f.mSize, std::sqrt(500.0f));
    sumX += f.mX;
  }
  // Dividing 5000 to 9999 by 10 gives a follow timer of 500 to 999 ticks.
  EXPECT_EQ(squad.mFollowTimer, ((oracle.Next() * 5000 >> 15) + 5000) / 10);
  EXPECT_EQ(squad.mFollowIndex, 0);
  EXPECT_FLOAT_EQ(squad.mCentroid.mX, sumX / 10);
  // Fifty-eight draws in all.
  EXPECT_EQ(Wexo::gGameRandom.mState, oracle.mState);
  // Seven draws for the squad, five for each of the ten fish and one for the follow timer make 58.
  LcgOracle counted(125423);
  for (int i = 0; i < 58; ++i) counted.Next();
  EXPECT_EQ(counted.mState, oracle.mState);
}

// The upper count is exclusive, so 2 and 10 give squads of 2 to 9. Only when both counts are equal
// is that number itself used.
TEST_F(SpriteSwarmTest, SquadSizesStayBelowTheMostUnlessEqual) {
  swarm.Build({0, 0}, {800, 600}, 300, 2, 10, 255, 1, nullptr, nullptr);
  std::vector<int> seen(11, 0);
  for (std::uint32_t i = 0; i < swarm.mSquadCount; ++i) ++seen.at(swarm.mSquads[i].mFishCount);
  EXPECT_EQ(seen[10], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[9], 0);
  EXPECT_EQ(seen[0] + seen[1], 0);

  // Wild counts are held, so a layout value cannot ask for gigabytes.
  swarm.Build({0, 0}, {800, 600}, 0xFFFFFFFFu, -50, 2000000000, 255, 1, nullptr, nullptr);
  EXPECT_EQ(swarm.mSquadCount, SpriteSwarm::kMaxSquads);
  // The count is unsigned, so a negative one that slipped through would show up as a huge number
  // and fail here.
  for (std::uint32_t i = 0; i < swarm.mSquadCount; ++i) {
    EXPECT_LE(swarm.mSquads[i].mFishCount, static_cast<std::uint32_t>(SpriteSwarm::kMaxFish));
  }
}

TEST_F(SpriteSwarmTest, OnlySquadsFromTheThirdOnFollow) {
  swarm.Build({0, 0}, {800, 600}, 3, 2, 2, 255, 1, nullptr, nullptr);
  // Expired timers make every squad choose again on the next Update. Index 0 means that a squad
  // steers for its own target.
  for (std::uint32_t i = 0; i < 3; ++i) swarm.mSquads[i].mFollowTimer = 0;
  swarm.Update();
  EXPECT_EQ(swarm.mSquads[0].mFollowIndex, 0);
  EXPECT_EQ(swarm.mSquads[1].mFollowIndex, 0);
  EXPECT_GE(swarm.mSquads[1].mFollowTimer, 500);  // a new timer, still on its own
  EXPECT_EQ(swarm.mSquads[2].mFollowIndex, 1);
  EXPECT_GE(swarm.mSquads[2].mFollowTimer, 500);
  EXPECT_LE(swarm.mSquads[2].mFollowTimer, 999);
  EXPECT_EQ(swarm.mSquads[2].mCurrentTarget, &swarm.mSquads[2].mOwnTarget);
  swarm.Update();
  // The choice takes effect one tick after the index changes. The follower then shares the
  // leader's target pointer, so it sees the leader's new targets without copying them.
  EXPECT_EQ(swarm.mSquads[2].mCurrentTarget, swarm.mSquads[1].mCurrentTarget);

  // Timers last at most 999 ticks, so 3000 ticks give the third squad several new choices, and at
  // least one must send it back to its own target.
  bool returned = false;
  for (int tick = 0; tick < 3000; ++tick) {
    swarm.Update();
    ASSERT_EQ(swarm.mSquads[0].mCurrentTarget, &swarm.mSquads[0].mOwnTarget);
    ASSERT_EQ(swarm.mSquads[1].mCurrentTarget, &swarm.mSquads[1].mOwnTarget);
    returned = returned || swarm.mSquads[2].mFollowIndex == 0;
  }
  EXPECT_TRUE(returned);
}

TEST_F(SpriteSwarmTest, FishTickWithItsNeighbours) {
  struct NeighbourCase {
    const char* name;
    bool neighbour;
    Wexo::FPoint offset;  // of the second fish from the first
    float crowd;          // the push the first fish feels
  };
  const NeighbourCase cases[] = {
      {"alone", false, {0, 0}, 0},
      {"ahead", true, {5, 0}, 0.0031415930f},
      {"to the right of its motion", true, {0, 5}, -0.0031415930f},
      {"on the same spot", true, {0, 0}, 0},
      {"beyond its size", true, {34, 0}, 0},
  };
  for (const NeighbourCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 20 x 10 at scale 1.5: size sqrt(30^2 + 15^2), about 33.5.
    swarm.Build({0, 0}, {800, 600}, 1, c.neighbour ? 2 : 1, c.neighbour ? 2 : 1, 255, 1.5f,
                &fish, &gloss);
    SwarmSquad& squad = swarm.mSquads[0];
    SwarmFish& f = squad.mFish[0];
    f.mX = 300;
    f.mY = 200;
    f.mVX = 1;
    f.mVY = 0;
    f.mTurnSpeed = 0.05f;
    if (c.neighbour) {
      squad.mFish[1].mX = 300 + c.offset.mX;
      squad.mFish[1].mY = 200 + c.offset.mY;
    }
    const float heading = f.mHeading;
    const float phase = f.mPhase;
    const Wexo::FPoint target = squad.mOwnTarget;
    // Copied after Build, so it predicts the draws made inside Update. The squad's own timers are
    // still hundreds of ticks from running out, so the first fish's draws come first.
    LcgOracle oracle(Wexo::gGameRandom.mState);
    swarm.Update();

    // The phase swings the speed between 70 and 100 percent of 1.65, that is from 1.155 to 1.65.
    // The phase from before the tick is used; it advances afterwards.
    const float speed = ((Wexo::Cosf(phase) * 0.5f + 0.5f) * 0.3f + 0.7f) * 1.5f * 1.1f;
    const float desired = std::fmod(
        std::atan2(target.mY - 200, target.mX - 300) + Wexo::kTwoPiF, Wexo::kTwoPiF);
    float turn = Wexo::AngleDifference(desired, heading);
    // About 8 ticks in 100 add a random turn of up to half a circle. The second draw is made only
    // in that case.
    if ((oracle.Next() * 100 >> 15) < 8) {
      turn += static_cast<float>(oracle.NextSigned()) * Wexo::kPiF / 32768.0f;
    }
    // The limit grows with the scale, here about 0.047, and is applied after the random turn so
    // that this is held too. Only a tenth of the result is added: a lone fish goes from 0.05 to
    // 0.045, give or take 0.0047.
    const float maxTurn = 1.5f * 0.031415928f;
    turn = std::fmax(std::fmin(turn, maxTurn), -maxTurn);
    const float turnSpeed = 0.05f * 0.9f + c.crowd + turn * 0.1f;
    EXPECT_FLOAT_EQ(f.mTurnSpeed, turnSpeed);
    EXPECT_FLOAT_EQ(f.mHeading, std::fmod(heading + turnSpeed + Wexo::kTwoPiF, Wexo::kTwoPiF));
    EXPECT_FLOAT_EQ(f.mVX, Wexo::Cosf(f.mHeading) * speed);
    EXPECT_FLOAT_EQ(f.mX, 300 + f.mVX);
    EXPECT_FLOAT_EQ(f.mPhase, phase + 0.0031415930f);
  }
}

// A larger heading turns clockwise on screen because y grows downwards, so a point on the right
// must lower the turn speed. The side is judged from the velocity, since the heading is left as
// Build drew it.
TEST_F(SpriteSwarmTest, FishShyAwayFromAPoint) {
  swarm.Build({0, 0}, {800, 600}, 1, 1, 1, 255, 1, &fish, nullptr);
  SwarmFish& f = swarm.mSquads[0].mFish[0];
  struct AvoidCase {
    const char* name;
    Wexo::FPoint point;
    float change;
  };
  const AvoidCase cases[] = {
      {"right of its motion", {100, 130}, -0.015707964f},
      {"left of its motion", {100, 70}, 0.015707964f},
      {"straight ahead counts as left", {130, 100}, 0.015707964f},
      {"on the fish", {100, 100}, 0},
      {"beyond 50 pixels", {100, 151}, 0},
  };
  for (const AvoidCase& c : cases) {
    SCOPED_TRACE(c.name);
    f.mX = 100;
    f.mY = 100;
    f.mVX = 1;  // moving right; y grows downwards
    f.mVY = 0;
    f.mTurnSpeed = 0.5f;
    swarm.AvoidPoint(c.point);
    EXPECT_FLOAT_EQ(f.mTurnSpeed, 0.5f + c.change);
  }
}

TEST_F(SpriteSwarmTest, GlossNearStraightRight) {
  Wexo::testing::RecordingImage dest(800, 600);
  Wexo::Graphics graphics(&dest);
  Wexo::testing::RecordingImage expectedDest(800, 600);
  Wexo::Graphics expected(&expectedDest);
  swarm.Build({0, 0}, {800, 600}, 1, 1, 1, 200, 2, &fish, &gloss);
  SwarmFish& f = swarm.mSquads[0].mFish[0];
  f.mX = 50;
  f.mY = 60;
  const float pi = Wexo::kPiF;
  for (float heading : {0.0f, 0.05f * pi, 0.1f * pi, 0.15f * pi, 0.2f * pi, 0.25f * pi, pi,
                        1.9f * pi, 1.99f * pi}) {
    SCOPED_TRACE(heading);
    f.mHeading = heading;
    dest.mCalls.clear();
    swarm.Draw(&graphics, 3, -4);
    // Draw must leave the caller's graphics without tinting and in the normal mode, even after an
    // additive gloss pass.
    EXPECT_FALSE(graphics.GetTintImages());
    EXPECT_EQ(graphics.GetDrawMode(), Wexo::DRAWMODE_NORMAL);

    expectedDest.mCalls.clear();
    expected.SetTintImages(true);
    Wexo::ImageTransform transform;
    transform.Scale(2, 2);
    // An image is drawn unrotated when its fish heads along pi, so a heading of 0 turns it by half
    // a circle.
    transform.Rotate(pi - heading);
    const float x = 3 + 50 + 40 / 2.0f;
    const float y = -4 + 60 + 20 / 2.0f;
    expected.SetDrawMode(Wexo::DRAWMODE_NORMAL);
    expected.SetColor(Wexo::Color(255, 255, 255, 200));
    expected.DrawWithTransformSubpixel(&fish, transform, x, y);
    // The gloss fades in and out within 0.2 pi either side of straight right. At 0.1 pi, g is 0.1
    // pi, the sine is 1 and w is 200 x 255 / 256 = 199. At 0.05 pi it is 200 x 180 / 256 = 140.
    // Exactly 0 is excluded, because g then reaches 0.2 pi.
    const float g = std::fabs(heading - pi) - 0.8f * pi;
    int w = 0;
    if (g > 0 && g < 0.2f * pi) w = static_cast<int>(200 * std::lrint(std::sin(g * 5) * 255) / 256);
    if (w != 0) {
      expected.SetDrawMode(Wexo::DRAWMODE_ADDITIVE);
      expected.SetColor(Wexo::Color(255, 255, 255, w));
      expected.DrawWithTransformSubpixel(&gloss, transform, x, y);
    }
    EXPECT_EQ(dest.mCalls, expectedDest.mCalls);
    // States the expected range directly from the heading, so the call count does not depend on
    // the formula for w above.
    const bool inside = heading > 0 && (heading < 0.2f * pi || heading > 1.8f * pi);
    EXPECT_EQ(dest.mCalls.size(), inside ? 2u : 1u);
  }
}

// Without an image the width and size are 0. Update must still run with five fish of no size, and
// Draw must record no calls.
TEST_F(SpriteSwarmTest, FishWithoutAnImage) {
  Wexo::testing::RecordingImage dest(800, 600);
  Wexo::Graphics graphics(&dest);
  swarm.Build({0, 0}, {800, 600}, 1, 5, 5, 255, 1, nullptr, nullptr);
  const SwarmSquad& squad = swarm.mSquads[0];
  for (std::uint32_t i = 0; i < squad.mFishCount; ++i) {
    EXPECT_EQ(squad.mFish[i].mWidth, 0);
    EXPECT_EQ(squad.mFish[i].mSize, 0);
  }
  swarm.Update();
  swarm.Draw(&graphics, 0, 0);
  EXPECT_TRUE(dest.mCalls.empty());
}

}  // namespace
