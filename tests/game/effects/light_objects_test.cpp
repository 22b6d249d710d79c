// The blinking light's pulse and brightness, the effect source's two endless emitters in the
// level's system, and the swaying tile's spring, hero push, limits, moving corners and sway.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/core/GameRandom.h"
#include "game/effects/cBlinkLight.h"
#include "game/effects/cEffectSource.h"
#include "game/effects/cSkewTile.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/Particle.h"
#include "game/particles/cParticleSystem.h"
#include "tests/game/effects/EffectTestKit.h"
#include "tests/support/game/TemplateFixtures.h"

namespace Wexo {
namespace {

using wexo_effects_test::EffectLevel;
using wexo_effects_test::Props;
using wexo_effects_test::StandInHero;

// Prototype colour (200, 100, 50, 255), additive (5, 6, 7).
Props LightProto() { return Props().U8(14, 200).U8(15, 100).U8(16, 50).U8(17, 255).U8(22, 5).U8(23, 6).U8(24, 7); }

// Colour words keep alpha in the top byte. Splitting it off lets the tests check it apart from the
// colour, because the two are scaled with different divisors.
std::uint32_t Rgb(std::uint32_t word) { return word & 0x00FFFFFFu; }
std::uint32_t Alpha(std::uint32_t word) { return word >> 24; }

// The prototype colour (200, 100, 50) is scaled by (255 - k) / 255 and truncated. At sine 0 that
// is 127 / 255, so 200 gives 99 (0x63), 100 gives 49 (0x31) and 50 gives 24 (0x18). The alpha uses
// 256 instead: 255 x 127 / 256 gives 126, and undimmed 255 x 255 / 256 gives 254.
TEST(BlinkLight, ColoursAndBrightnessFollowOneSine) {
  EffectLevel fx;
  auto* light = fx.Place<cBlinkLight>(
      210, Props().U32(155, 1000).U32(53, 0).S32(147, 0).S32(148, 0).S32(149, 0).S32(150, 0).U8(156, 255),
      LightProto());
  ASSERT_NE(light, nullptr);
  struct Case {
    std::uint32_t clock;
    std::uint32_t rgb;
    std::uint32_t cornerAlpha;
  } cases[] = {
      // Sine -1: no dimming; the corner alpha keeps the divisor 256.
      {750, 0xC86432u, 254},
      // Sine 0 (just above at 500 with the rounded pi): k = 128, 255 - 128 = 127 of 255.
      {500, 0x633118u, 126},
      {1000, 0x633118u, 126},
      // Sine 1: black and transparent.
      {250, 0x000000u, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    // Update moves the clock on by 10 before it works out the pulse, so starting 10 short puts the
    // sine at exactly c.clock.
    light->mClock = c.clock - 10;
    light->Update();
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(Rgb(light->mCornerColor[k]), c.rgb);
      EXPECT_EQ(Alpha(light->mCornerColor[k]), c.cornerAlpha);
    }
  }
}

// Leaving out property 155 gives period 0, and the pulse then stays at its peak. The extreme red
// amplitudes check that adding them to 200 clamps to 255 or 0 instead of wrapping round in 32
// bits. Dimming blackens the additive colour too, but its alpha byte stays 0xFF.
TEST(BlinkLight, WithoutPeriodThePeakHoldsAndAmplitudesClamp) {
  struct Case {
    const char* what;
    std::int32_t redAmplitude;
    std::uint8_t dim;
    std::uint32_t rgb;
    std::uint32_t additive;
  } cases[] = {
      // Default amplitudes 255: every colour channel clamps to 255; additive amplitudes 0.
      {"defaults", 255, 0, 0xFFFFFFu, 0xFF050607u},
      {"largest amplitude", std::numeric_limits<std::int32_t>::max(), 0, 0xFFFFFFu, 0xFF050607u},
      {"smallest amplitude", std::numeric_limits<std::int32_t>::min(), 0, 0x00FFFFu, 0xFF050607u},
      // Dim 255 at the held peak: everything black.
      {"fully dimmed", 255, 255, 0x000000u, 0xFF000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectLevel fx;
    auto* light = fx.Place<cBlinkLight>(210, Props().S32(147, c.redAmplitude).U8(156, c.dim), LightProto());
    EXPECT_EQ(light->mPeriod, 0u);
    light->Update();
    EXPECT_EQ(Rgb(light->mCornerColor[2]), c.rgb);
    EXPECT_EQ(light->mAdditiveColor[2], c.additive);
    EXPECT_EQ(Alpha(light->mCornerColor[2]), c.dim == 0 ? 254u : 0u);
  }
}

// The template scope comes first, so it is set up before the level and torn down after it.
// Emitters and particles point into the template table, so keep this order.
struct SourceLevel {
  testing::TemplateTableScope templates;
  EffectLevel fx;
};

// Walks the live list and compares template pointers, so two templates with equal contents would
// still be counted apart.
int CountOf(const cParticleSystem& system, const EmitterTemplate* templ) {
  int count = 0;
  for (const Particle* p = system.GetLiveHead(); p != nullptr; p = p->mNext) count += p->mTemplate == templ ? 1 : 0;
  return count;
}

// Property 145 is the off switch and defaults to 1. The other source tests write 0 there to get
// emitters.
TEST(EffectSource, WithoutTheSwitchItStaysOff) {
  SourceLevel s;
  auto* source = s.fx.Place<cEffectSource>(214, Props().Box(500, 400, 20, 20));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->mOff, 1);
  EXPECT_EQ(source->mEmitterCount, 0);
  for (int tick = 0; tick < 20; ++tick) source->Update();
  EXPECT_EQ(s.fx.level().mParticles->GetLiveCount(), 0);
}

// Over 100 ticks, 50 flames and 20 smoke particles mean one flame every 2 ticks and one smoke
// particle every 5. The live count must equal the spawned count, so none may have died by then.
TEST(EffectSource, FlamesAndSmokeRiseFromRingsAroundTheBoxCentre) {
  SourceLevel s;
  auto* source = s.fx.Place<cEffectSource>(214, Props().Box(500, 400, 20, 20).U8(145, 0));
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->mEmitterCount, 2);
  cParticleSystem& system = *s.fx.level().mParticles;
  const FPoint centre = source->GetCenter();
  const struct {
    int slot;
    float radius;
    int spawned;
  } emitters[] = {{65, 32, 50}, {66, 64, 20}};
  for (int tick = 0; tick < 100; ++tick) source->Update();
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const ParticleEmitter& e = source->mEmitters[k];
    EXPECT_TRUE(e.mActive);
    EXPECT_EQ(e.mDuration, -1);
    EXPECT_EQ(e.mOwnerSystem, &system);
    EXPECT_EQ(e.mTemplates[0], EmitterTemplateTable[emitters[k].slot]);
    EXPECT_EQ(e.mSpawned, emitters[k].spawned);
    EXPECT_EQ(CountOf(system, EmitterTemplateTable[emitters[k].slot]), emitters[k].spawned);
    for (const Particle* p = system.GetLiveHead(); p != nullptr; p = p->mNext) {
      if (p->mTemplate != EmitterTemplateTable[emitters[k].slot]) continue;
      // Dividing by the half axes turns the flat ellipse into a unit circle. For flames these are
      // 32 across and 9.6 down, so a particle 9.6 below the centre gives dy = 1 and lies just on
      // the rim. The limit of 1.0001 leaves room for rounding.
      const float dx = (p->mX - centre.mX) / emitters[k].radius;
      const float dy = (p->mY - centre.mY) / (0.3f * emitters[k].radius);
      EXPECT_LE(dx * dx + dy * dy, 1.0001f);
    }
  }
  EXPECT_FALSE(source->mEmitters[2].mActive);
}

TEST(EffectSource, OutsideTheActiveAreaItStopsWithoutBacklog) {
  SourceLevel s;
  auto* source = s.fx.Place<cEffectSource>(
      214, Props().Box(500, 400, 20, 20).U8(145, 0), Props().FlagBit(2, kProtoUncelled).FlagBit(3, kProtoUnit));
  cLevel& level = s.fx.level();
  level.ActivateAll();
  for (int tick = 0; tick < 20; ++tick) level.Update();
  // The running total of spawned particles is compared here, not the live count, because level
  // updates may also age particles away.
  const std::int32_t before = source->mEmitters[0].mSpawned;
  EXPECT_EQ(before, 10);
  level.SetCamera({50000, 50000});
  for (int tick = 0; tick < 100; ++tick) level.Update();
  EXPECT_EQ(source->mEmitters[0].mSpawned, before);
  // The 100 ticks spent away would have been worth 50 flames. After the return, 20 ticks must add
  // just 10, for a total of 20, so the missed time is dropped and not caught up in a burst.
  level.SetCamera({400, 300});
  for (int tick = 0; tick < 20; ++tick) level.Update();
  EXPECT_EQ(source->mEmitters[0].mSpawned, 2 * before);
}

// A tile with box (100, 100) to (140, 140).
Props TileProps(float stiffness, float gain, float damping, float limit) {
  // Both axes get the same limit, through properties 84 and 85.
  return Props().Box(100, 100, 40, 40).Float(84, limit).Float(85, limit).Float(88, stiffness).Float(89, gain).Float(90, damping);
}

TEST(SwayingTile, SpringReturnsAndStopsAtItsLimit) {
  EffectLevel fx;
  auto* tile = fx.Place<cSkewTile>(204, TileProps(0.1f, 0.5f, 0.9f, 20));
  ASSERT_NE(tile, nullptr);
  // The pull is 0.5 x (0 - 0.1 x 10) = -0.5. The bend moves by this undamped velocity, to 9.5, and
  // only then is the velocity damped to -0.45. Damping first would give 9.55.
  tile->mBendX = 10;
  tile->Update();
  EXPECT_FLOAT_EQ(tile->mBendX, 9.5f);
  EXPECT_FLOAT_EQ(tile->mVelocityX, -0.45f);
  EXPECT_EQ(tile->mBendY, 0);

  // The velocity becomes 5 - 0.95 = 4.05, which would carry the bend to 23.05, so it is held at
  // 20. The vertical case below mirrors this at -20.
  tile->mBendX = 19;
  tile->mVelocityX = 5;
  tile->Update();
  EXPECT_EQ(tile->mBendX, 20);
  // 5 + 0.5 x (0 - 1.9), damped; the limit does not touch it.
  EXPECT_FLOAT_EQ(tile->mVelocityX, (5 + 0.5f * (0 - 0.1f * 19)) * 0.9f);
  tile->mBendY = -19;
  tile->mVelocityY = -5;
  tile->Update();
  EXPECT_EQ(tile->mBendY, -20);
}

// With stiffness 0, gain 1 and damping 1, one tick from rest leaves the velocity equal to the
// hero's force. That force is velocity x factor plus the bias, directed from the hero's centre
// towards the tile's. Running at (3, -2) with bias 1 gives 1.5 + 1 = 2.5 across and -1 + 1 = 0
// down. Boxes that merely share an edge do not count as overlapping.
TEST(SwayingTile, HeroInsidePushesByVelocityAndBias) {
  struct Case {
    const char* what;
    float heroX;  // own box 20 x 20 at (heroX, 100)
    FPoint velocity;
    float bias;
    float factor;
    FPoint force;
  } cases[] = {
      // Hero centre (100, 110) left of and above the tile centre (120, 120): pushed right, down.
      {"still, bias 1", 90, {0, 0}, 1, 0.5f, {1, 1}},
      {"running right", 90, {3, 0}, 0, 0.5f, {1.5f, 0}},
      {"running right with bias", 90, {3, -2}, 1, 0.5f, {2.5f, 0}},
      // Hero centre (150, 110): right of the tile centre.
      {"from the right", 140 - 0.5f, {0, 0}, 1, 0.5f, {-1, 1}},
      {"touching the left edge", 80, {3, 0}, 1, 0.5f, {0, 0}},
      {"touching the right edge", 140, {3, 0}, 1, 0.5f, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectLevel fx;
    auto* tile = fx.Place<cSkewTile>(204, TileProps(0, 1, 1, 20).Float(86, c.factor).Float(87, c.bias));
    StandInHero hero(c.heroX, 100, 20, 20, c.velocity);
    fx.context.mHero = &hero;
    tile->Update();
    EXPECT_FLOAT_EQ(tile->mVelocityX, c.force.mX);
    EXPECT_FLOAT_EQ(tile->mVelocityY, c.force.mY);
    // The hero is destroyed before the level at the end of each pass, so the context must let go
    // of it first.
    fx.context.mHero = nullptr;
  }
}

// Corners run clockwise on screen from the top left: 0, 1, 2, 3. Sides 0 to 3 are top, right,
// bottom and left. A flip swaps only the sides it mirrors, so flipping X turns right (1, 2) into
// left (3, 0) but leaves the bottom alone.
TEST(SwayingTile, MovingEdgeIsTheNamedEdgeAsSeen) {
  struct Case {
    std::uint8_t side;
    std::uint16_t flags;
    int first;
    int second;
  } cases[] = {
      {0, 0, 0, 1}, {0, kProtoFlipY, 2, 3}, {1, 0, 1, 2}, {1, kProtoFlipX, 3, 0},
      {2, 0, 2, 3}, {2, kProtoFlipX, 2, 3}, {3, 0, 3, 0}, {3, kProtoFlipX, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.flags));
    cSkewTile tile;
    cProto proto;
    proto.mFlags = c.flags;
    tile.mProto = &proto;
    tile.mSide = c.side;
    int first = -1;
    int second = -1;
    ASSERT_TRUE(tile.MovedCorners(first, second));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    // The prototype is a local that is destroyed before the tile, so the pointer is cleared while
    // both still exist.
    tile.mProto = nullptr;
  }
  cSkewTile wide;
  wide.mSide = 7;
  int first = -1;
  int second = -1;
  EXPECT_FALSE(wide.MovedCorners(first, second));
}

TEST(SwayingTile, DrawShiftsTwoCornersUnlessTiledOrOutOfRange) {
  struct Case {
    const char* what;
    std::uint8_t side;
    bool tiled;
    float shift0;  // x shift of corners 0 and 1
    float shift2;  // x shift of corners 2 and 3
  } cases[] = {{"top", 0, false, 5, 0}, {"bottom", 2, false, 0, 5}, {"side 7", 7, false, 0, 0}, {"tiled", 0, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectLevel fx;
    // Large enough that the tiled box lies within one tile.
    fx.textures.Add("tex", 256, 256);
    Props proto;
    if (c.tiled) proto.FlagBit(71, kProtoTiled);
    auto* tile = fx.Place<cSkewTile>(204, TileProps(0, 0, 0, 0).U8(79, c.side), proto);
    // The bend is set by hand and no Update runs before Draw, so the 5 pixels reach the corners
    // unchanged by spring or limit.
    tile->mBendX = 5;
    fx.SetDrawTransform();
    tile->Draw();
    ASSERT_EQ(fx.screen.image.quads.size(), 1u);
    const std::vector<QuadVertex>& v = fx.screen.image.quads[0];
    // No flips: c0, c1, c2, c2, c3, c0.
    EXPECT_FLOAT_EQ(v[0].mX, 100 + c.shift0);
    EXPECT_FLOAT_EQ(v[1].mX, 140 + c.shift0);
    EXPECT_FLOAT_EQ(v[2].mX, 140 + c.shift2);
    EXPECT_FLOAT_EQ(v[4].mX, 100 + c.shift2);
  }
}

// The sway is added in EdgeOffset and leaves the bend at 0. Its angle is clock x pi / period, so a
// full swing takes two periods: with period 500, clock 250 is a quarter turn, table index 256.
TEST(SwayingTile, SwayRunsWithoutLimitsAndInsideTheTable) {
  for (std::int16_t period : {500, -500, 1, -32768}) {
    SCOPED_TRACE(period);
    EffectLevel fx;
    auto* tile = fx.Place<cSkewTile>(204, TileProps(0.1f, 0.5f, 0.9f, 0).S16(80, period).Float(82, 4).S16(81, 0));
    for (std::uint32_t clock : {0u, 120u, 250u, 4000000000u}) {
      // For clock 0 this wraps round in unsigned arithmetic, and the 10 added by Update brings it
      // back to 0.
      tile->mClock = clock - 10;
      tile->Update();
      EXPECT_EQ(tile->mBendX, 0);
      EXPECT_EQ(tile->mVelocityX, 0);
      // The index needs 64 bits: clock 4000000000 with period 1 gives about 2 x 10^12. The mask
      // then folds any index into the 1024 entries, negative ones too, so -256 becomes 768.
      const std::int64_t index = std::llrint(clock * 3.1415927 / period * 162.9748);
      EXPECT_FLOAT_EQ(tile->EdgeOffset().mX, gSinTable[index & 1023] * 4);
      EXPECT_EQ(tile->EdgeOffset().mY, 0);
    }
  }
}

TEST(SwayingTile, InitStartsTheClockAtARandomShareOfThePeriods) {
  EffectLevel fx;
  gGameRandom.mState = 12345;
  // The copy is taken before the tile is placed, so it predicts the same draw. The factor 1000 is
  // the sum of the two periods, 300 + 700. Any extra draw made before the tile's own would break
  // the match.
  GameRandom expected = gGameRandom;
  auto* tile = fx.Place<cSkewTile>(204, TileProps(0, 0, 0, 0).S16(80, 300).S16(81, 700));
  EXPECT_EQ(tile->mClock, static_cast<std::uint32_t>(1000 * expected.Next() / 32768));
}

}  // namespace
}  // namespace Wexo
