// Reading the bonus kinds and drawing their glows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/core/QuadDrawing.h"
#include "game/world/BonusKind.h"
#include "tests/game/objects/ObjectsTestKit.h"

namespace Wexo {
namespace {

using wexo_objects_test::ObjectsTest;

class BonusKinds : public ObjectsTest {};

TEST_F(BonusKinds, ReadingKeepsTheStoredSizesAndFallsBackToDefault) {
  testing::IniWriter ini;
  ini.Section("default").Key("frames", "6").Key("time", "300").Key("bbxs", "9");
  ini.Section("odd")
      .Key("score", "70000")
      .Key("sound", std::string(200, 's'))
      .Key("name", "coin.tga")
      .Key("frames", "4")
      .Key("destroy_time", "1234")
      .Key("glow0", "glow.tga")
      .Key("glow_rotate_period0", "15")
      .Key("glow_color_period0", "2000")
      .Key("glow_delta_r0", "-12.7")
      .Key("glow_delta_a0", "12.7")
      .Key("glow_size0", "24.5")
      .Key("glow_r0", "7");
  ini.Write("data/objects/bonus/bonus.ini");
  IniFreeCache();

  BonusKind odd;
  EXPECT_FALSE(ReadBonusKind(5, "odd", odd));
  EXPECT_EQ(odd.mKind, 5);
  EXPECT_EQ(odd.mScore, 4464);
  EXPECT_EQ(std::strlen(odd.mSound), 127u);
  EXPECT_EQ(odd.mDestroyTime, 1234);
  EXPECT_NE(odd.mAnimation.mImage, nullptr);
  EXPECT_EQ(odd.mAnimation.mFrames, 4);
  EXPECT_EQ(odd.mAnimation.mTime, 30);  // from "default", in ticks
  EXPECT_EQ(odd.mAnimation.mBbxs, 9);
  const BonusGlow& glow = odd.mGlows[0];
  EXPECT_NE(glow.mImage, nullptr);
  EXPECT_EQ(glow.mRotatePeriod, 1);
  EXPECT_EQ(glow.mColorPeriod, 200);
  EXPECT_EQ(glow.mDeltaR, -12);
  EXPECT_EQ(glow.mDeltaA, 12);
  EXPECT_EQ(glow.mR, 7);
  EXPECT_FLOAT_EQ(glow.mSize, 24.5f);
  EXPECT_EQ(odd.mGlows[1].mImage, nullptr);

  BonusKind missing;
  ReadBonusKind(3, "no such section", missing);
  EXPECT_EQ(missing.mKind, 3);
  EXPECT_EQ(missing.mScore, 0);
  EXPECT_STREQ(missing.mSound, "");
  EXPECT_EQ(missing.mDestroyTime, 0);
  EXPECT_EQ(missing.mAnimation.mImage, nullptr);
  EXPECT_EQ(missing.mAnimation.mFrames, 6);
  for (const BonusGlow& g : missing.mGlows) EXPECT_EQ(g.mImage, nullptr);
}

TEST_F(BonusKinds, LongSoundAndGlowNamesAreCutNotLost) {
  for (const std::size_t length : {127u, 128u, 511u, 512u, 2000u}) {
    SCOPED_TRACE(length);
    // No two neighbours alike, so a cut at the wrong place shows.
    std::string value(length, 'a');
    for (std::size_t i = 0; i < length; ++i) value[i] = static_cast<char>('a' + i % 26);
    testing::IniWriter ini;
    ini.Section("long").Key("sound", value).Key("glow0", value).Key("glow_size0", "24.5").Key("glow_r0", "7");
    ini.Write("data/objects/bonus/bonus.ini");
    IniFreeCache();

    BonusKind kind;
    ReadBonusKind(0, "long", kind);
    EXPECT_EQ(std::string(kind.mSound), value.substr(0, 127));
    // The glow's name finds no image, but the glow's other keys are read behind it.
    EXPECT_EQ(kind.mGlows[0].mImage, nullptr);
    EXPECT_FLOAT_EQ(kind.mGlows[0].mSize, 24.5f);
    EXPECT_EQ(kind.mGlows[0].mR, 7);
  }
}

TEST_F(BonusKinds, NewLevelFillsEveryKindInOrder) {
  context.NewLevel();
  for (int kind = 0; kind < kBonusKindCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(context.mBonusKinds[kind].mKind, kind);
    EXPECT_EQ(context.mBonusKinds[kind].mScore, 10 * (kind + 1));
    EXPECT_EQ(std::string(context.mBonusKinds[kind].mSound), "BONUS_" + std::to_string(kind));
    const bool glows = kind == kBonusKindCoinSmall || kind == kBonusKindLuckyStar;
    EXPECT_EQ(context.mBonusKinds[kind].mGlows[1].mImage != nullptr, glows);
  }
}

class BonusGlowDrawing : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    gLevelDrawTransform.mHalfScreenSize = {320, 240};
    gLevelDrawTransform.mCameraCenter = {100, 50};
    glow.mImage = textures.Add("plain glow", 8, 8);
    glow.mRotatePeriod = 400;
    glow.mColorPeriod = 100;
    glow.mR = 200;
    glow.mG = 10;
    glow.mB = 20;
    glow.mA = 100;
    glow.mDeltaR = 100;
    glow.mDeltaG = 100;
    glow.mDeltaB = -40;
    glow.mDeltaA = 100;
    glow.mSize = 30;
  }
  // The six vertices of the one quad a draw makes.
  std::vector<QuadVertex> Drawn(int phase, std::uint32_t clock, FPoint position, FPoint parallax) {
    screen.image.quads.clear();
    DrawBonusGlow(glow, phase, clock, position, parallax);
    EXPECT_LE(screen.image.quads.size(), 1u);
    return screen.image.quads.empty() ? std::vector<QuadVertex>{} : screen.image.quads[0];
  }
  std::vector<QuadVertex> Reference(float degrees, FPoint position, FPoint parallax, std::uint32_t color) {
    screen.image.quads.clear();
    DrawRotatedQuad(glow.mImage, {-15, -15}, 30, 30, position, degrees, parallax, color, 0);
    return screen.image.quads.at(0);
  }

  wexo_world_test::RecordingScreen screen;
  BonusGlow glow;
};

TEST_F(BonusGlowDrawing, ColourAngleAndPlaceFollowTheClock) {
  struct Case {
    const char* name;
    int phase;
    std::uint32_t clock;
    float degrees;
    std::uint32_t color;
  };
  // f = 1 at clock 0 for glow 0 (red capped at 255, blue 20 - 40 limited to 0); glow 1 runs a
  // quarter cycle ahead (f = 0.5) and is turned 90 degrees further; at clock 100 glow 0 is at
  // f = 0.
  const Case cases[] = {
      {"glow 0 at 0", 0, 0, 0, 0xC8FF6E00u},
      {"glow 1 at 0", 1, 0, 90, 0x96FA3C00u},
      {"glow 0 at 100", 0, 100, 90, 0x64C80A14u},
      {"glow 1 at 50", 1, 50, 135, 0x64C80A14u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FPoint position{100, 60};
    const FPoint parallax{0.5f, 1};
    const std::vector<QuadVertex> drawn = Drawn(c.phase, c.clock, position, parallax);
    ASSERT_EQ(drawn.size(), 6u);
    const std::vector<QuadVertex> want = Reference(c.degrees, position, parallax, c.color);
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      EXPECT_FLOAT_EQ(drawn[k].mX, want[k].mX) << k;
      EXPECT_FLOAT_EQ(drawn[k].mY, want[k].mY) << k;
      EXPECT_EQ(drawn[k].mColor, want[k].mColor) << k;
      EXPECT_EQ(drawn[k].mSpecular, 0u) << k;
    }
  }
  // Unrotated, the quad is size x size centred on the position seen through the parallax.
  const std::vector<QuadVertex> square = Drawn(0, 0, {100, 60}, {0.5f, 1});
  ASSERT_EQ(square.size(), 6u);
  EXPECT_FLOAT_EQ(square[0].mX, 320 + 100 - 50 - 15);
  EXPECT_FLOAT_EQ(square[0].mY, 240 + 60 - 50 - 15);
}

TEST_F(BonusGlowDrawing, StillPeriodsWildValuesAndNoImage) {
  // Periods of 0 ticks stand the motion still: glow 1 at f = 0.5, turned 90 degrees.
  glow.mRotatePeriod = 0;
  glow.mColorPeriod = 0;
  for (std::uint32_t clock : {0u, 77u, 0xFFFFFFF0u}) {
    const std::vector<QuadVertex> drawn = Drawn(1, clock, {0, 0}, {1, 1});
    ASSERT_EQ(drawn.size(), 6u);
    const std::vector<QuadVertex> want = Reference(90, {0, 0}, {1, 1}, 0x96FA3C00u);
    EXPECT_FLOAT_EQ(drawn[0].mX, want[0].mX);
    EXPECT_EQ(drawn[0].mColor, want[0].mColor);
  }
  // A clock near 2^32 with a period of one tick turns without overflow.
  glow.mRotatePeriod = 1;
  glow.mColorPeriod = 1;
  EXPECT_EQ(Drawn(0, 0xFFFFFFFFu, {0, 0}, {1, 1}).size(), 6u);
  // A swing that does not fit a channel skips the glow.
  glow.mDeltaR = 2147483647;
  glow.mR = 2147483647;
  EXPECT_TRUE(Drawn(0, 0, {0, 0}, {1, 1}).empty());
  glow.mR = 0;
  glow.mDeltaR = 0;
  glow.mImage = nullptr;
  EXPECT_TRUE(Drawn(0, 0, {0, 0}, {1, 1}).empty());
}

// The drawn colour takes the four channels at once; it must give the exact per-channel word
// (or refuse) for every base and swing, at every phase, ties and limits included.
TEST(BonusGlowColour, TheFastWordEqualsTheExactOne) {
  std::vector<std::pair<std::int32_t, std::int32_t>> channels;
  for (std::int32_t base = -2; base <= 257; ++base) {
    for (std::int32_t delta : {-300, -255, -101, -1, 0, 1, 3, 101, 255, 300}) channels.emplace_back(base, delta);
  }
  const std::pair<std::int32_t, std::int32_t> limits[] = {
      {2147483647, 0}, {2147483647, 1}, {2147483646, 1}, {-2147483647 - 1, -1}, {-2147483647 - 1, 0},
      {2147483647, 2147483647}, {0, 2147483647}, {0, -2147483647 - 1}, {16777217, 3}, {-16777217, -3},
  };
  channels.insert(channels.end(), std::begin(limits), std::end(limits));
  std::vector<float> phases = {0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 1.0f / 3, std::nextafter(0.5f, 0.0f),
                               std::nextafter(0.5f, 1.0f), 0.5f / 101, 1.5f / 101, 2.5f / 255, -0.0f,
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  std::uint32_t seed = 12345;
  for (int i = 0; i < 64; ++i) {
    seed = seed * 1103515245u + 12345u;
    phases.push_back(static_cast<float>(seed >> 8) / 16777216.0f);
  }
  int refused = 0;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // Each pair in turn in every channel, beside three others, so the byte order is checked too.
    const auto& [r, dr] = channels[i];
    const auto& [g, dg] = channels[(i + 7) % channels.size()];
    const auto& [b, db] = channels[(i + 131) % channels.size()];
    const auto& [a, da] = channels[(i + 1201) % channels.size()];
    BonusGlow glow;
    glow.mR = r;
    glow.mDeltaR = dr;
    glow.mG = g;
    glow.mDeltaG = dg;
    glow.mB = b;
    glow.mDeltaB = db;
    glow.mA = a;
    glow.mDeltaA = da;
    for (float f : phases) {
      std::uint32_t fast = 0x12345678u;
      std::uint32_t exact = 0x12345678u;
      const bool fastDrawn = BonusGlowColor(glow, f, fast);
      ASSERT_EQ(fastDrawn, ExactBonusGlowColor(glow, f, exact)) << i << " f " << f;
      if (fastDrawn) {
        ASSERT_EQ(fast, exact) << i << " f " << f;
      } else {
        ++refused;
      }
    }
  }
  // The table reaches the refusals as well as the drawn words.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace Wexo
