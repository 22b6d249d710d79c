// The random generator, the interval timer, key names and reduced fractions.

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "platform/testing/faults.h"
#include "base/HighResTimer.h"
#include "base/KeyNames.h"
#include "base/MersenneTwister.h"
#include "base/ReducedFraction.h"

namespace Wexo {
namespace {

// Checks four small helpers, each on its own. The generator is compared with std::mt19937 and with
// a twin instance seeded alike, so a skipped or extra draw shows up as a mismatch in the next
// number. The timer reads a clock that the test moves by hand, which makes exact floating-point
// comparison possible. Key names and fractions run from tables of inputs and wanted results.
TEST(MersenneTwisterTest, MatchesMt19937CutTo31Bits) {
  MersenneTwister generator;
  generator.Seed(5489);
  std::mt19937 reference(5489);
  // The reference generator gives 3499211612 first for this seed; without the top bit that is
  // 3499211612 - 2147483648 = 1351727964.
  EXPECT_EQ(generator.Next(), 1351727964u);
  reference();
  // Past the first regeneration of the 624 state words, twice.
  for (int i = 1; i < 1500; ++i) ASSERT_EQ(generator.Next(), reference() & 0x7FFFFFFFu) << i;
}

TEST(MersenneTwisterTest, SeedZeroIsSeed4357AndTheDefault) {
  MersenneTwister zero;
  MersenneTwister fixed;
  MersenneTwister fresh;
  zero.Seed(0);
  fixed.Seed(4357);
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t value = zero.Next();
    ASSERT_EQ(value, fixed.Next()) << i;
    ASSERT_EQ(value, fresh.Next()) << i;
    ASSERT_LE(value, 0x7FFFFFFFu);
  }
}

TEST(MersenneTwisterTest, BelowAndBadCounts) {
  MersenneTwister generator;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(generator.NextBelow(1), 0);
  for (int i = 0; i < 100; ++i) {
    const int value = generator.NextBelow(7);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
  }

  // A count of 0 or less still draws one number, so the sequence stays in step.
  SeedGlobalRandom(7);
  // The twin follows the global generator draw by draw; its three Next calls below match the three
  // bad counts.
  MersenneTwister twin;
  twin.Seed(7);
  EXPECT_EQ(GlobalRandomBelow(0), 0);
  EXPECT_EQ(GlobalRandomBelow(-3), 0);
  EXPECT_EQ(GlobalRandomBelow(INT_MIN), 0);
  twin.Next();
  twin.Next();
  twin.Next();
  EXPECT_EQ(GlobalRandom(), twin.Next());
  const std::uint32_t next = twin.Next();
  EXPECT_EQ(GlobalRandomBelow(1000), static_cast<int>(next % 1000));

  InitGlobalRandom();
  MersenneTwister start;
  EXPECT_EQ(GlobalRandom(), start.Next());
}

TEST(HighResTimerTest, OnTheManualClock) {
  w32::testing::ManualClock clock;
  HighResTimer timer;
  EXPECT_EQ(timer.GetDuration(), 0.0);
  timer.Start();
  clock.Advance(5);
  EXPECT_EQ(timer.GetDuration(), 5.0);
  clock.Advance(3);
  EXPECT_EQ(timer.GetDuration(), 8.0);
  timer.Stop();
  clock.Advance(10);
  EXPECT_EQ(timer.GetDuration(), 8.0);
  // Ten milliseconds after the first Stop, a second one must not move the end: the answer stays 8,
  // not 18.
  timer.Stop();
  EXPECT_EQ(timer.GetDuration(), 8.0);
  timer.Start();
  clock.AdvanceNanoseconds(1500000);
  EXPECT_EQ(timer.GetDuration(), 1.5);
}

TEST(VirtualKeyNameTest, Cases) {
  struct Case {
    int code;
    const char* name;
  };
  // Codes such as 200 give the character 128 below them: 200 - 128 = 72, which is 'H', and 179 -
  // 128 = 51, which is '3'.
  const Case cases[] = {
      {65, "A"},        {48, "0"},        {90, "Z"},        {64, "@"},         {21, "KANA"},
      {25, "HANJA"},    {200, "H"},       {179, "3"},       {224, "`"},        {186, ":"},
      {219, "["},       {96, "NUMPAD0"},  {105, "NUMPAD9"}, {112, "F1"},       {135, "F24"},
      {13, "RETURN"},   {145, "SCROLL"},  {0, "UNKNOWN"},   {255, "UNKNOWN"},  {-7, "UNKNOWN"},
      {136, "UNKNOWN"}, {5, "UNKNOWN"},   {INT_MIN, "UNKNOWN"},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyName(c.code), c.name) << c.code;
}

TEST(ReducedFractionTest, Cases) {
  struct Case {
    int numerator;
    int denominator;
    int wantNumerator;
    int wantDenominator;
  };
  // A zero denominator reduces the numerator to 1, so 5/0 becomes 1/0, while a zero numerator
  // gives 0/1 even if both are zero.
  const Case cases[] = {
      {640, 480, 4, 3}, {1366, 768, 683, 384}, {1920, 1080, 16, 9}, {7, 7, 1, 1},
      {5, 0, 1, 0},     {0, 5, 0, 1},          {0, 0, 0, 1},        {3, 1, 3, 1},
  };
  for (const Case& c : cases) {
    ReducedFraction fraction;
    fraction.Set(c.numerator, c.denominator);
    EXPECT_EQ(fraction.mNumerator, c.wantNumerator) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(fraction.mDenominator, c.wantDenominator) << c.numerator << "/" << c.denominator;
  }
  const ReducedFraction unset;
  EXPECT_EQ(unset.mNumerator, 1);
  EXPECT_EQ(unset.mDenominator, 1);

  // Extreme values must not trap (INT_MIN % -1 does in 32 bits).
  ReducedFraction extreme;
  extreme.Set(INT_MIN, -1);
  // The common divisor of two INT_MIN values has a magnitude of 2^31, which an int cannot hold as
  // a positive number, yet the result must still be 1/1.
  extreme.Set(INT_MIN, INT_MIN);
  EXPECT_EQ(extreme.mNumerator, 1);
  EXPECT_EQ(extreme.mDenominator, 1);
}

}  // namespace
}  // namespace Wexo
