// Homing items: flight and arrival of both kinds, the delay, the arrival sparks, taking over
// the oldest item, the list walk, and drawing through the level graphics.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/core/Angles.h"
#include "game/core/QuadDrawing.h"
#include "game/effects/HomingItems.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/Graphics.h"
#include "graphics/Trig.h"
#include "tests/game/particles/ParticleTestKit.h"
#include "tests/support/game/TemplateFixtures.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::HomingItem;
using Wexo::HomingItems;
using wexo_particle_test::LiveParticles;

// Keeps the corners of the last quad.
class QuadImage : public Wexo::testing::RecordingImage {
 public:
  QuadImage() : RecordingImage(800, 600) {}
  void PaintColoredTriangles(Image* src, const Wexo::QuadVertex* vertices, int triangleCount,
                             const Wexo::Rect& clip, const Wexo::Color& color, int drawMode,
                             float tx, float ty, bool linearBlend) override {
    quads.assign(vertices, vertices + 3 * triangleCount);
    RecordingImage::PaintColoredTriangles(src, vertices, triangleCount, clip, color, drawMode, tx,
                                          ty, linearBlend);
  }
  std::vector<Wexo::QuadVertex> quads;
};

class HomingItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wexo::SeedGlobalRandom(4357);
    sprite.SetRows(2);
    anim.mFrames = 2;
    anim.mTime = 20;
    anim.mImage = &sprite;
    anim.mSprX = -8;
    anim.mSprY = -4;
    items.Init();
  }
  void TearDown() override { Wexo::gLevelGraphics = nullptr; }

  HomingItem Template(float x, float y, float targetX, float targetY, int kind = 0) {
    HomingItem t;
    t.Init(targetX, targetY, anim, 0, 0xFF102030u, 0x00405060u, x, y, kind);
    return t;
  }

  Wexo::testing::TemplateTableScope templates;
  Wexo::testing::NamedImage sprite{16, 32, "coin"};
  Wexo::sAnimDesc anim;
  HomingItems items;
};

TEST_F(HomingItemsTest, KindZeroAcceleratesStraightToItsTarget) {
  items.Add(Template(0, 0, 500, 0));
  HomingItem* item = items.mList.at(0);
  float x = 0;
  float speed = 0;
  for (int tick = 1; tick <= 44; ++tick) {
    items.Update();
    speed = speed < 20 ? speed + 0.5f : 20;
    x += speed;
    ASSERT_EQ(items.mList.size(), 1u) << tick;
    ASSERT_FLOAT_EQ(item->mSpeed, speed) << tick;
    ASSERT_NEAR(item->mX, x, 1e-3) << tick;
    ASSERT_NEAR(item->mY, 0, 1e-3) << tick;
  }
  EXPECT_NEAR(item->mX, 490, 1e-3);
  items.Update();
  EXPECT_TRUE(items.mList.empty());
  EXPECT_FALSE(item->mActive);
  // The glow and two times two sparks, burst in the same tick.
  const auto live = LiveParticles(*items.mParticles);
  ASSERT_EQ(live.size(), 5u);
  EXPECT_EQ(live[0]->mTemplate, Wexo::EmitterTemplateTable[35]);
  EXPECT_EQ(live[0]->mX, 500);
  EXPECT_EQ(live[0]->mLife, 150);
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(live[i]->mTemplate, Wexo::EmitterTemplateTable[i < 3 ? 36 : 37]);
    EXPECT_LE(std::hypot(live[i]->mX - 500, live[i]->mY), 24 + 1e-3);
    EXPECT_GE(live[i]->mLife, 250);
    EXPECT_LT(live[i]->mLife, 400);
  }
}

TEST_F(HomingItemsTest, KindOneTurnsEverFaster) {
  // Launched towards (400, 300) with its target far behind: the turn rate binds.
  items.Add(Template(0, 0, -10000, 0, 1));
  HomingItem* item = items.mList.at(0);
  EXPECT_FLOAT_EQ(item->mHeading, std::atan2(300.0f, 400.0f));
  EXPECT_EQ(item->mSpeed, 0);
  for (int tick = 1; tick <= 60; ++tick) {
    const float before = item->mHeading;
    items.Update();
    const float t = tick * 10 / 10000.0f;
    EXPECT_NEAR(item->mHeading - before, Wexo::kTwoPiF * t * t, 1e-5) << tick;
  }
  // Later on the ramp: half way the rate is a quarter of a turn.
  item->mTimer = 4990;
  const float before = item->mHeading;
  const float desired = std::atan2(-item->mY, -10000 - item->mX);
  ASSERT_GT(std::fabs(Wexo::AngleDifference(desired + Wexo::kTwoPiF, before)), 1.6f);
  items.Update();
  EXPECT_NEAR(std::fabs(item->mHeading - before), Wexo::kTwoPiF * 0.25f, 1e-4);
  // From 10 s on nothing limits the turn: the heading is the direction to the target.
  item->mTimer = 9990;
  items.Update();
  item->mHeading = 0;
  const float x = item->mX;
  const float y = item->mY;
  items.Update();
  const float towards = std::fmod(std::atan2(-y, -10000 - x) + Wexo::kTwoPiF, Wexo::kTwoPiF);
  EXPECT_FLOAT_EQ(item->mHeading, towards);
}

TEST_F(HomingItemsTest, DelayedItemsWaitHiddenAndStill) {
  QuadImage dest;
  Wexo::Graphics graphics(&dest);
  HomingItem t = Template(10, 20, 400, 20);
  t.mTimer = -300;
  items.Add(t);
  HomingItem* item = items.mList.at(0);
  for (int tick = 1; tick <= 29; ++tick) {
    items.Update();
    items.Draw(&graphics);
    ASSERT_EQ(item->mX, 10) << tick;
  }
  EXPECT_TRUE(dest.mCalls.empty());
  items.Update();
  EXPECT_GT(item->mX, 10);
  items.Draw(&graphics);
  ASSERT_EQ(dest.mCalls.size(), 1u);
  EXPECT_EQ(Wexo::gLevelGraphics, &graphics);
  // The frame's quad from the position plus the frame offset, all corners coloured alike.
  ASSERT_EQ(dest.quads.size(), 6u);
  EXPECT_FLOAT_EQ(dest.quads[0].mX, item->mX - 8);
  EXPECT_FLOAT_EQ(dest.quads[0].mY, item->mY - 4);
  for (const Wexo::QuadVertex& v : dest.quads) {
    EXPECT_EQ(v.mColor, 0xFF102030u);
    EXPECT_EQ(v.mSpecular, 0x00405060u);
  }
}

TEST_F(HomingItemsTest, ListOrderTakeOverAndArrivals) {
  // At its target from the start: it arrives on its first tick.
  items.Add(Template(0, 0, 1000, 0));
  items.Add(Template(5, 5, 5, 5));
  items.Add(Template(0, 100, 1000, 100));
  HomingItem* first = items.mList[0];
  HomingItem* third = items.mList[2];
  items.Update();
  ASSERT_EQ(items.mList.size(), 2u);
  EXPECT_EQ(items.mList[0], first);
  EXPECT_EQ(items.mList[1], third);
  // The item behind the arrival moved up and was still updated in the same tick.
  EXPECT_EQ(third->mTimer, 10);
  EXPECT_EQ(items.mParticles->GetLiveCount(), 5);

  // Fill the pool; the 101st takes over the oldest in its place.
  while (items.mList.size() < 100) items.Add(Template(0, 0, 5000, 5000));
  EXPECT_EQ(items.FindFreeItem(), nullptr);
  items.Add(Template(7, 8, 9000, 0));
  ASSERT_EQ(items.mList.size(), 100u);
  EXPECT_EQ(items.mList[0], first);
  EXPECT_EQ(first->mX, 7);
  EXPECT_EQ(first->mTimer, 0);
  EXPECT_TRUE(first->mActive);
}

TEST_F(HomingItemsTest, DrawsItemsThenSparks) {
  QuadImage dest;
  Wexo::Graphics graphics(&dest);
  items.Add(Template(0, 0, 0, 0));
  items.Add(Template(50, 50, 900, 50));
  items.Update();
  items.Draw(&graphics);
  ASSERT_GE(dest.mCalls.size(), 2u);
  EXPECT_EQ(dest.mCalls[0].rfind("PaintColoredTriangles", 0), 0u);
  for (std::size_t i = 1; i < dest.mCalls.size(); ++i) {
    EXPECT_NE(dest.mCalls[i].rfind("PaintColoredTriangles", 0), 0u) << dest.mCalls[i];
  }
}

// The headings wrap with WrapTurn, which must give std::fmod's very bits: at the turn boundaries
// and the floats next to them, outside its fast range, and over a sweep of ordinary angles.
TEST(WrapTurn, GivesFmodBits) {
  const float k = Wexo::kTwoPiF;
  std::vector<float> values = {0.0f, -0.0f, k, 2 * k, 3 * k, 4 * k, 5 * k, -k, -1e-7f, 1e30f, -1e30f,
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
  for (const float edge : {k, 2 * k, 3 * k, 4 * k}) {
    values.push_back(std::nextafter(edge, 0.0f));
    values.push_back(std::nextafter(edge, 100.0f));
  }
  Wexo::MersenneTwister random;
  random.Seed(7);
  for (int i = 0; i < 100000; ++i) {
    values.push_back(static_cast<float>(random.Next() % 1000000) / 1000000.0f * 5 * k - k / 2);
  }
  for (const float a : values) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Wexo::WrapTurn(a)), std::bit_cast<std::uint32_t>(std::fmod(a, k)))
        << a;
  }
  EXPECT_TRUE(std::isnan(Wexo::WrapTurn(std::numeric_limits<float>::quiet_NaN())));
}

// The flight as written out step by step: the angle to the target from atan2 every tick, the
// turn limited by the ramp, the heading wrapped with the library remainder. An item must follow
// it bit for bit, however the update gets there.
struct ReferenceFlight {
  float x, y, targetX, targetY, heading, speed;
  std::int32_t timer, kind;

  bool Step() {
    const Wexo::HomingKind& k = Wexo::HomingKinds[kind == 1 ? 1 : 0];
    timer += 10;
    if (timer < 0) return true;
    float rate = Wexo::kTwoPiF;
    if (k.turnRamp > 0 && timer < k.turnRamp) {
      const float ramp = static_cast<float>(timer) / static_cast<float>(k.turnRamp);
      rate = k.turnRateAtLaunch + (Wexo::kTwoPiF - k.turnRateAtLaunch) * (ramp * ramp);
    }
    const float dx = targetX - x;
    const float dy = targetY - y;
    if (std::sqrt(dx * dx + dy * dy) - speed < 1) return false;
    const float desired = std::fmod(std::atan2(dy, dx) + Wexo::kTwoPiF, Wexo::kTwoPiF);
    const float turn = std::clamp(Wexo::AngleDifference(desired, heading), -rate, rate);
    heading = std::fmod(heading + turn + Wexo::kTwoPiF, Wexo::kTwoPiF);
    speed = speed < k.topSpeed ? speed + k.acceleration : k.topSpeed;
    x += Wexo::Cosf(heading) * speed;
    y += Wexo::Sinf(heading) * speed;
    return true;
  }
};

// Random flights of both kinds, some with a delay and some with their heading set from outside
// in mid-flight, among them targets straight behind the launch heading, where the turn is held
// at its limit longest.
TEST_F(HomingItemsTest, FlightsFollowTheStepByStepFormulaBitForBit) {
  Wexo::MersenneTwister random;
  random.Seed(11);
  const auto between = [&](float low, float high) {
    return low + (high - low) * static_cast<float>(random.Next() % 1000001) / 1000000.0f;
  };
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  for (int flight = 0; flight < 600; ++flight) {
    SCOPED_TRACE(flight);
    const float x = between(-800, 800);
    const float y = between(-600, 600);
    // Every third flight aims straight away from the kind-1 launch point (400, 300).
    const bool behind = flight % 3 == 0;
    const float targetX = behind ? x - (400 - x) * between(0.5f, 3) : between(-800, 800);
    const float targetY = behind ? y - (300 - y) * between(0.5f, 3) : between(-600, 600);
    const int kind = flight % 2 == 0 ? 1 : 0;
    HomingItem t = Template(x, y, targetX, targetY, kind);
    t.mTimer = flight % 5 == 0 ? -static_cast<std::int32_t>(random.Next() % 300) : 0;
    items.Add(t);
    HomingItem* item = items.mList.back();
    ReferenceFlight reference{item->mX, item->mY, targetX, targetY, item->mHeading, item->mSpeed, item->mTimer, kind};
    const int reheadAt = flight % 7 == 0 ? 30 : -1;
    bool flying = true;
    for (int tick = 0; tick < 3000 && flying; ++tick) {
      if (tick == reheadAt) item->mHeading = reference.heading = between(0, 6);
      flying = reference.Step();
      items.Update();
      ASSERT_EQ(items.mList.empty(), !flying) << tick;
      if (!flying) break;
      ASSERT_EQ(bits(item->mX), bits(reference.x)) << tick;
      ASSERT_EQ(bits(item->mY), bits(reference.y)) << tick;
      ASSERT_EQ(bits(item->mHeading), bits(reference.heading)) << tick;
      ASSERT_EQ(bits(item->mSpeed), bits(reference.speed)) << tick;
    }
    ASSERT_FALSE(flying);
  }
}

TEST(HomingItemsWithoutInit, DoNothing) {
  HomingItems items;
  HomingItem t;
  items.Add(t);
  items.Update();
  items.Draw(nullptr);
  EXPECT_TRUE(items.mList.empty());
}

}  // namespace
