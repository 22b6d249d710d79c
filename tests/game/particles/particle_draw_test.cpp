// Drawing of the particle engine: the four paths with their positions, the keyframe
// interpolation, the draw state, emitters with their own template, limits that would divide by
// zero, and one particle on the 3D device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/MersenneTwister.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/particles/ParticleTestKit.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::cParticleSystem;
using Wexo::Color;
using Wexo::EmitterTemplate;
using Wexo::Graphics;
using Wexo::ParticleEmitter;
using Wexo::ParticleKeyframe;
using Wexo::testing::NamedImage;
using Wexo::testing::RecordingImage;
using wexo_particle_test::PointArea;

// Arguments follow the field order of ParticleKeyframe: scale, rotation, red, green, blue, alpha.
// Colours and alpha are on the 0 to 255 scale, and the rotation is added to the particle's own
// angle, so a key of 0.25 on a particle at 0.5 is drawn at 0.75.
ParticleKeyframe Key(float scale, float rotation, float r, float g, float b, float a) {
  return {scale, rotation, r, g, b, a};
}

// The tests mostly draw a particle through the engine into dest, make the Graphics call it should
// amount to on expectedDest, and compare the two recorded texts, so the wording of a record
// matters only where a test searches inside it. Each Graphics is declared after the image whose
// address it takes. The system comes last and is therefore destroyed first, while cel and the
// recorders still exist.
class ParticleDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The generator is global and a spawn draws from it, so seeding here keeps a test's result
    // independent of the tests that ran before it.
    Wexo::SeedGlobalRandom(4357);
    cel.SetRows(2);  // cels of 22 rows, the last row unused
    system.Init(4, 50);
    // The offsets are added to the position at draw time only: a particle at (100.25, 50.5) is
    // drawn around (110.25, 30.5). Expected positions below either repeat this sum or already
    // contain it.
    system.mDrawOffsetX = 10;
    system.mDrawOffsetY = -20;
  }

  // One particle at (x, y), angle 0.5, never moving.
  ParticleEmitter* Spawn(const EmitterTemplate& t, std::int32_t life, float x = 100.25f,
                         float y = 50.5f) {
    ParticleEmitter* emitter = system.FindFreeEmitter();
    // Duration 0 makes a burst and the rate is then its particle count, so one particle appears at
    // the next Update. The particle refers to the template by address, so the caller's template
    // has to live as long as the particle is ticked or drawn.
    emitter->Start(0, PointArea(x, y), PointArea(0, 0), 1, &t, life, 0, 0);
    // These two lines must follow Start, which resets the emitter's settings. They still reach the
    // particle, because it is only made in the next Update. A range of 0 makes the angle exactly
    // 0.5 whatever number is drawn.
    emitter->mRotationBase = 0.5f;
    emitter->mRotationRange = 0;
    return emitter;
  }

  // Ticks until the particles reach the age, drawing after each tick into its own list.
  std::map<int, std::vector<std::string>> DrawEachTick(int ticks) {
    std::map<int, std::vector<std::string>> byAge;
    // The first tick only spawns, so the particle is drawn at age 0 after it, and each later tick
    // adds 10 ms. Loop index 25 is therefore age 250, which is the key the lists are stored under.
    for (int tick = 0; tick < ticks; ++tick) {
      system.Update();
      dest.mCalls.clear();
      system.Draw(&graphics);
      byAge[tick * 10] = dest.mCalls;
    }
    return byAge;
  }

  // Draws the present state without a tick, so the age stays as it is. The list is returned as a
  // copy and is not touched when a later draw clears dest.
  std::vector<std::string> DrawOnce() {
    dest.mCalls.clear();
    system.Draw(&graphics);
    return dest.mCalls;
  }

  NamedImage cel{21, 45, "cel"};
  RecordingImage dest{800, 600};
  Graphics graphics{&dest};
  RecordingImage expectedDest{800, 600};
  Graphics expected{&expectedDest};
  cParticleSystem system;
};

// ---- Paths --------------------------------------------------------------------------------------

TEST_F(ParticleDrawTest, PathsAndPositions) {
  struct PathCase {
    const char* name;
    std::uint16_t flags;
  };
  // Bit 0x200 selects the matrix path, 0x04 scaling and 0x08 rotation; 0x01 is set in all the
  // rows. The row 0x20d carries all three path bits and must still draw by matrix, which fixes the
  // precedence that the if chain below repeats.
  const PathCase cases[] = {
      {"matrix", 0x201}, {"matrix wins over the others", 0x20d}, {"scaled", 0x05},
      {"scaled and rotated", 0x0d}, {"rotated", 0x09}, {"plain", 0x01},
  };
  const float px = 100.25f + 10;
  const float py = 50.5f - 20;
  const float angle = 0.5f + 0.25f;
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterTemplate t;
    t.Init(&cel, 0, 0, c.flags, 1, 0.5f, 1);
    // Equal keyframes make the interpolation give scale 1.5 and rotation 0.25 at whatever age the
    // particle is drawn, so this test depends on the path alone.
    t.mStart = t.mCentreKey = t.mFinish = Key(1.5f, 0.25f, 255, 255, 255, 255);
    t.mStretchX = 0.5f;
    t.mStretchY = -0.25f;
    // The template lives for one pass of the loop. Clear drops the particle of the previous pass,
    // which still points to that pass's template, before anything ticks or draws again.
    system.Clear();
    Spawn(t, 1000);
    system.Update();
    const std::vector<std::string> calls = DrawOnce();

    expectedDest.mCalls.clear();
    // A record also contains the colour and the draw mode, so the comparing Graphics must be in
    // the state the engine sets for flags without 0x02 and 0x10: normal mode, no tint.
    expected.SetDrawMode(Wexo::DRAWMODE_NORMAL);
    expected.SetTintImages(false);
    Wexo::Matrix3x3 matrix;
    if (c.flags & 0x200) {
      // The whole image, shifted by its full size times the stretch factors.
      matrix.Translate(21 * 0.5f, 45 * -0.25f);
      // The shift is (10.5, -11.25). Shifting, turning and scaling do not commute, so the three
      // steps have to stay in the engine's order or the nine elements compared below differ.
      matrix.Rotate(angle);
      matrix.Scale(1.5f, 1.5f);
      expected.DrawWithMatrix(&cel, matrix, px, py);
    } else if (c.flags & 0x04) {
      Wexo::ImageTransform transform;
      transform.Scale(1.5f, 1.5f);
      if (c.flags & 0x08) transform.Rotate(angle);
      // The scaled path passes the particle's position itself, while the rotated and plain paths
      // pass the top-left corner. For those the corner is (110.25 - 10, 30.5 - 11) = (100.25,
      // 19.5), since half of the width 21 is cut to 10.
      expected.DrawTileWithTransform(&cel, 0, transform, px, py);
    } else if (c.flags & 0x08) {
      // Pivot (21 / 2, 22 / 2) in whole pixels; the top-left corner keeps the half of 22.
      expected.DrawTileRotated(&cel, 0, px - 10, py - 11.0f, angle, 10, 11);
    } else {
      expected.DrawTileSubpixel(&cel, 0, px - 10, py - 11.0f);
    }
    EXPECT_EQ(calls, expectedDest.mCalls);
    ASSERT_EQ(calls.size(), 1u);
    if (c.flags & 0x200) {
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
          EXPECT_FLOAT_EQ(dest.mLastMatrix.m[row][col], matrix.m[row][col]);
        }
      }
    }
  }
}

TEST_F(ParticleDrawTest, CelsOverTheLife) {
  // A life of 500 is drawn at ages 0 to 500: 51 frames, but a cel-drawn particle's cel index
  // reaches the row count at 500 and draws nothing there. The next tick frees it.
  for (std::uint16_t flags : {std::uint16_t{0x01}, std::uint16_t{0x201}}) {
    EmitterTemplate t;
    t.Init(&cel, 0, 0, flags, 1, 0.5f, 1);
    system.Clear();
    Spawn(t, 500);
    // 52 ticks cover the ages 0 to 510. The last list, at age 510, is the one that has to be empty
    // because the particle has outlived its 500 ms.
    const auto byAge = DrawEachTick(52);
    int frames = 0;
    for (const auto& [age, calls] : byAge) {
      if (age > 500) {
        EXPECT_TRUE(calls.empty()) << age;
        continue;
      }
      frames += static_cast<int>(calls.size());
      if (flags == 0x01 && age < 500) {
        // Cel = 2 x age / 500: the second cel from age 250.
        const std::string source = age < 250 ? "[0 0 21 22]" : "[0 22 21 22]";
        ASSERT_EQ(calls.size(), 1u) << age;
        EXPECT_NE(calls[0].find(source), std::string::npos) << age << " " << calls[0];
      }
    }
    // The cel path draws at ages 0 to 490, which is 50 frames; at 500 its index is 2 x 500 / 500 =
    // 2, one past the last cel. The matrix path draws the whole image and has no cel index to run
    // out, so it also draws at 500 and reaches 51.
    EXPECT_EQ(frames, flags == 0x01 ? 50 : 51);
    EXPECT_EQ(system.GetLiveCount(), 0);
  }
}

// ---- Keyframes and draw state -------------------------------------------------------------------

// The colour word of a recorded paint: its one run of eight hex digits.
std::uint32_t ColourOf(const std::string& call) {
  std::smatch match;
  // The spaces around the group keep it from matching part of a longer word. The value returned
  // when nothing matches has alpha 0xDE = 222, so it also breaks the limit of 100 that the caller
  // sets.
  if (!std::regex_search(call, match, std::regex(" ([0-9a-f]{8}) "))) return 0xDEADBEEFu;
  return static_cast<std::uint32_t>(std::stoul(match[1].str(), nullptr, 16));
}

// The colour the engine must set at an age: the Part's interpolation recomputed here.
Color ExpectedColor(const EmitterTemplate& t, int age, int life, float factorR, float factorG,
                    float factorB) {
  const float cycle = std::fmod(static_cast<float>(t.mRepeat * age) / life, 1.0f);
  const float c = t.mCentre;
  // The comparison is strict, so a cycle equal to the centre takes the first branch pair with f =
  // 1 and gives the centre key exactly. With a centre of 1 the second half is never chosen, as the
  // cycle stays below 1, and 1 - c is not used as a divisor.
  const ParticleKeyframe& from = c < cycle ? t.mCentreKey : t.mStart;
  const ParticleKeyframe& to = c < cycle ? t.mFinish : t.mCentreKey;
  const float f = c < cycle ? (cycle - c) / (1 - c) : cycle / c;
  auto lerp = [f](float a, float b) { return a + f * (b - a); };
  // The factors scale red, green and blue but not alpha, and rounding comes last, with halves
  // going to the even number. At age 650 of 1000 with centre 0.3, f is 0.35 / 0.7 = 0.5: red 177.5
  // becomes 178 and alpha 132.5 becomes 132.
  return Color(static_cast<int>(std::lrint(lerp(from.mR, to.mR) * factorR)),
               static_cast<int>(std::lrint(lerp(from.mG, to.mG) * factorG)),
               static_cast<int>(std::lrint(lerp(from.mB, to.mB) * factorB)),
               static_cast<int>(std::lrint(lerp(from.mA, to.mA))));
}

TEST_F(ParticleDrawTest, KeyframeColourOnBothSidesOfTheCentre) {
  EmitterTemplate t;
  t.Init(&cel, 0, 0, 0x11, 1, 0.3f, 1);
  t.mStart = Key(1, 0, 0, 0, 0, 0);
  t.mCentreKey = Key(1, 0, 100, 200, 50, 255);
  t.mFinish = Key(1, 0, 255, 0, 100, 10);
  ParticleEmitter* emitter = Spawn(t, 1000);
  emitter->mColorG = 0.5f;
  const auto byAge = DrawEachTick(100);
  for (int age : {0, 100, 290, 300, 310, 700, 990}) {
    SCOPED_TRACE(age);
    expectedDest.mCalls.clear();
    expected.SetDrawMode(Wexo::DRAWMODE_NORMAL);
    expected.SetTintImages(true);
    expected.SetColor(ExpectedColor(t, age, 1000, 1, 0.5f, 1));
    // The cel index is an integer division, so ages below 500 use cel 0 and the ages 700 and 990
    // use cel 1.
    expected.DrawTileSubpixel(&cel, 2 * age / 1000, 100.25f, 30.5f - 11);
    EXPECT_EQ(byAge.at(age), expectedDest.mCalls);
  }
  // The centre itself, and the way to the finish.
  EXPECT_EQ(ExpectedColor(t, 300, 1000, 1, 1, 1).ToInt(), Color(100, 200, 50, 255).ToInt());
  EXPECT_EQ(ExpectedColor(t, 650, 1000, 1, 1, 1).ToInt(), Color(178, 100, 75, 132).ToInt());
}

TEST_F(ParticleDrawTest, RepeatAndCentreOne) {
  // Repeat 3: the colour cycle runs three times over one life.
  EmitterTemplate repeated;
  // The matrix bit 0x200 matters here: the whole image is drawn at every age, so records 300 ms
  // apart can be equal. On the cel path the source rectangle would change halfway through the
  // life.
  repeated.Init(&cel, 0, 0, 0x211, 1, 0.5f, 3);
  repeated.mStart = Key(1, 0, 0, 0, 0, 0);
  repeated.mCentreKey = Key(1, 0, 200, 100, 50, 255);
  repeated.mFinish = Key(1, 0, 0, 0, 0, 0);
  Spawn(repeated, 900);
  auto byAge = DrawEachTick(90);
  for (int age = 0; age < 300; age += 10) {
    EXPECT_EQ(byAge.at(age), byAge.at(age + 300)) << age;
    EXPECT_EQ(byAge.at(age), byAge.at(age + 600)) << age;
  }
  EXPECT_NE(byAge.at(150)[0].find(" ffc86432"), std::string::npos) << byAge.at(150)[0];

  // Centre 1: the finish keyframe is never reached.
  EmitterTemplate centreOne;
  centreOne.Init(&cel, 0, 0, 0x211, 1, 1, 1);
  centreOne.mStart = Key(1, 0, 255, 255, 255, 0);
  centreOne.mCentreKey = Key(1, 0, 255, 255, 255, 100);
  centreOne.mFinish = Key(1, 0, 255, 255, 255, 255);
  system.Clear();
  Spawn(centreOne, 1000);
  byAge = DrawEachTick(101);
  for (const auto& [age, calls] : byAge) {
    ASSERT_EQ(calls.size(), 1u) << age;
    const unsigned alpha = static_cast<unsigned>(ColourOf(calls[0]) >> 24);
    // Alpha climbs from 0 to 100 over the life and the finish key holds 255, so a value above 100
    // would show that the finish key had been mixed in. At age 990 it is 0.99 x 100 = 99, and at
    // 1000 the cycle wraps to 0 and the start key.
    EXPECT_LE(alpha, 100u) << age;
    if (age == 990) {
      EXPECT_EQ(alpha, 99u);
    }
  }
}

TEST_F(ParticleDrawTest, DrawState) {
  struct StateCase {
    std::uint16_t flags;
    int mode;
    bool tinted;
  };
  const StateCase cases[] = {
      {0x01, Wexo::DRAWMODE_NORMAL, false},
      {0x03, Wexo::DRAWMODE_ADDITIVE, false},
      {0x11, Wexo::DRAWMODE_NORMAL, true},
      {0x13, Wexo::DRAWMODE_ADDITIVE, true},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.flags);
    EmitterTemplate t;
    t.Init(&cel, 0, 0, c.flags, 1, 0.5f, 1);
    t.mStart = t.mCentreKey = t.mFinish = Key(1, 0, 10, 20, 30, 40);
    system.Clear();
    Spawn(t, 1000);
    system.Update();
    // Draw starts from a foreign mode and the opposite tint setting. The record shows that the
    // engine sets both by itself, and the two checks at the end show that it leaves normal mode
    // and no tint behind, not the caller's values.
    graphics.SetDrawMode(Wexo::DRAWMODE_MULTIPLY);
    graphics.SetTintImages(!c.tinted);
    const auto calls = DrawOnce();
    ASSERT_EQ(calls.size(), 1u);
    const Color colour = c.tinted ? Color(10, 20, 30, 40) : Color::White;
    char tail[32];
    // The colour word is alpha, red, green, blue: Color(10, 20, 30, 40) prints as 280a141e. An
    // untinted particle is recorded in white whatever its keyframes say.
    std::snprintf(tail, sizeof tail, " %08x %d", static_cast<unsigned>(colour.ToInt()), c.mode);
    EXPECT_NE(calls[0].find(tail), std::string::npos) << calls[0];
    EXPECT_EQ(graphics.GetDrawMode(), Wexo::DRAWMODE_NORMAL);
    EXPECT_FALSE(graphics.GetTintImages());
  }
}

TEST_F(ParticleDrawTest, EmittersWithTheirOwnTemplate) {
  NamedImage ownImage{8, 8, "own"};
  EmitterTemplate particleTemplate;
  particleTemplate.Init(&cel, 0, 0, 0x01, 1, 0.5f, 1);
  EmitterTemplate own;
  own.Init(&ownImage, 0, 0, 0x01, 1, 0.5f, 1);

  struct OwnCase {
    const char* name;
    std::int32_t duration;
    std::int32_t delay;
    bool drawn;
  };
  const OwnCase cases[] = {
      {"duration 200: drawn after the particles", 200, 0, true},
      {"endless: nothing to draw", -1, 0, false},
      {"burst: nothing to draw", 0, 0, false},
      {"still in its delay", 200, 50, false},
  };
  for (const OwnCase& c : cases) {
    SCOPED_TRACE(c.name);
    system.Clear();
    // A particle of another emitter first, so the order shows.
    Spawn(particleTemplate, 1000);
    ParticleEmitter* emitter = system.FindFreeEmitter();
    // Rate 0 means this emitter adds no particle, so a second paint can only come from its own
    // template. That image is centred on the emitter: (300 + 10 - 4, 200 - 20 - 4) = (306, 176).
    emitter->Start(c.duration, PointArea(300, 200), PointArea(0, 0), 0, &particleTemplate, 1000,
                   0, c.delay);
    emitter->mOwnTemplate = &own;
    system.Update();
    const auto calls = DrawOnce();
    ASSERT_EQ(calls.size(), c.drawn ? 2u : 1u);
    EXPECT_NE(calls[0].find(" cel "), std::string::npos);
    if (!c.drawn) continue;
    expectedDest.mCalls.clear();
    expected.DrawTileSubpixel(&ownImage, 0, 300 + 10 - 4, 200 - 20 - 4.0f);
    EXPECT_EQ(calls[1], expectedDest.mCalls[0]);
  }
}

TEST_F(ParticleDrawTest, LimitsThatWouldDivideByZero) {
  // Centre parameter 0: the start keyframe at age 0, then the way from centre to finish.
  EmitterTemplate zeroCentre;
  zeroCentre.Init(&cel, 0, 0, 0x11, 1, 0, 1);
  EXPECT_GT(zeroCentre.mCentre, 0.0f);
  zeroCentre.mStart = Key(1, 0, 0, 0, 0, 0);
  zeroCentre.mCentreKey = Key(1, 0, 100, 100, 100, 100);
  zeroCentre.mFinish = Key(1, 0, 200, 200, 200, 200);
  Spawn(zeroCentre, 100);
  auto byAge = DrawEachTick(2);
  EXPECT_NE(byAge.at(0)[0].find(" 00000000 0"), std::string::npos) << byAge.at(0)[0];
  // At age 10 of 100 the cycle is 0.1 and the centre is just above 0, so the colour is a tenth of
  // the way from 100 to 200. That is 110, or 6e in all four channels.
  EXPECT_NE(byAge.at(10)[0].find(" 6e6e6e6e 0"), std::string::npos) << byAge.at(10)[0];
  // NaN fails an ordered comparison, so the check passes only if Init has replaced it by a number
  // above 0.
  zeroCentre.Init(&cel, 0, 0, 0x11, 1, NAN, 1);
  EXPECT_GT(zeroCentre.mCentre, 0.0f);

  // Rows below 1, no image, and a life of 0 (held to 1): nothing wrong is drawn.
  NamedImage noRows{8, 8, "flat"};
  noRows.SetRows(0);
  EmitterTemplate flat;
  flat.Init(&noRows, 0, 0, 0x1f, 1, 0.5f, 1);
  EmitterTemplate bare;
  bare.Init(nullptr, 0, 0, 0x1f, 1, 0.5f, 1);
  EmitterTemplate plain;
  plain.Init(&cel, 0, 0, 0x01, 1, 0.5f, 1);
  system.Clear();
  Spawn(flat, 100);
  Spawn(bare, 100);
  Spawn(plain, 0);
  system.Update();
  // A template without rows or without an image keeps its particle alive and merely draws nothing,
  // hence three live particles and one paint. The life held to 1 allows age 0 but not age 10, so
  // the next tick frees that particle alone.
  EXPECT_EQ(system.GetLiveCount(), 3);
  EXPECT_EQ(DrawOnce().size(), 1u);
  system.Update();
  EXPECT_EQ(system.GetLiveCount(), 2);

  // Wild keyframes, stretch and positions reach Graphics, whose checked conversions draw
  // nothing; the colour is held to a byte.
  EmitterTemplate wild;
  wild.Init(&cel, 0, 0, 0x1f, 1, 0.5f, 1);
  wild.mStart = Key(NAN, INFINITY, -1e30f, 1e30f, NAN, 300);
  wild.mCentreKey = wild.mStart;
  wild.mFinish = wild.mStart;
  EmitterTemplate wildMatrix = wild;
  // The copy is taken after the keyframes are set, so both templates share the wild values; 0x21f
  // only adds the matrix bit to 0x1f, which sends them down the other path.
  wildMatrix.mFlags = 0x21f;
  wildMatrix.mStretchX = NAN;
  system.Clear();
  Spawn(wild, 100, NAN, INFINITY);
  Spawn(wildMatrix, 100, 1e30f, -1e30f);
  Spawn(wild, 100);
  system.Update();
  DrawOnce();
  graphics.SetDrawMode(Wexo::DRAWMODE_NORMAL);
}

TEST_F(ParticleDrawTest, NullGraphicsDrawsNothing) {
  EmitterTemplate plain;
  plain.Init(&cel, 0, 0, 0x01, 1, 0.5f, 1);
  Spawn(plain, 100);
  system.Update();
  system.Draw(nullptr);
  EXPECT_EQ(system.GetLiveCount(), 1);
}

// ---- On the 3D device ---------------------------------------------------------------------------

using ParticlesOnTheDevice = wexo_game_test::DeviceScreenTest;

TEST_F(ParticlesOnTheDevice, ATintedParticleShowsItsCel) {
  // Two cels of 16 x 16: white above, green below; the particle is tinted red at full alpha.
  Wexo::MemoryImage picture(game.app.get());
  picture.Create(16, 32);
  std::uint32_t* bits = picture.GetPixels();
  // The tint multiplies: white gives red, while green times red gives black. A draw from the lower
  // cel would thus read 0 at the centre instead of FF0000.
  for (int i = 0; i < 16 * 32; ++i) bits[i] = i < 16 * 16 ? 0xFFFFFFFFu : 0xFF00FF00u;
  picture.OnPixelsChanged();
  picture.SetRows(2);

  EmitterTemplate t;
  t.Init(&picture, 0, 0, 0x11, 1, 0.5f, 1);
  t.mStart = t.mCentreKey = t.mFinish = Key(1, 0, 255, 0, 0, 255);
  cParticleSystem system;
  system.Init(1, 4);
  system.FindFreeEmitter()->Start(0, PointArea(60, 40), PointArea(0, 0), 1, &t, 1000, 0, 0);
  system.Update();
  Graphics graphics(game.screen());
  system.Draw(&graphics);
  // The cel's 16 x 16 square centred on (60, 40).
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 60, 40), 0xFF0000u);
  // The square starts at (52, 32) and covers x 52 to 67 and y 32 to 47. This pixel lies just
  // inside its corner, and the next two lie left of it and below it.
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 53, 33), 0xFF0000u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 50, 40), 0u);
  EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 60, 50), 0u);
}

}  // namespace
