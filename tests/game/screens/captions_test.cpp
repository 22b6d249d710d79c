// Animated captions: letter timing with stagger, the arrival sound of every second letter, the
// automatic fly-out, the animation curves of the two presets, and empty texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/Caption.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/game/GameTestApp.h"

namespace {

using namespace Wexo;

Caption StandardCaption(const char* text, int outTime, int sound = 0) {
  CaptionAnim in;
  CaptionAnim out;
  StandardCaptionAnims(in, out, sound);
  Caption caption;
  CaptionSetText(text, caption, nullptr, 400, 280, outTime, in, out);
  return caption;
}

TEST(Captions, LettersStartByStaggerAndAllHoldAfterTheLastOnesAnimation) {
  Caption caption = StandardCaption("ABC", -1);
  CaptionStartIn(caption);
  std::vector<int> firstVisible(3, -1);
  int allHoldAt = -1;
  for (int update = 1; update <= 60; ++update) {
    CaptionUpdate(caption);
    for (int i = 0; i < 3; ++i) {
      // The elapsed time at which the letter's own clock stood at 0.
      if (firstVisible[i] < 0 && caption.letters[i].time >= 0) {
        firstVisible[i] = update * 10 - caption.letters[i].time;
      }
    }
    if (allHoldAt < 0 && AllLettersIn(&caption, 1, kLetterHold)) allHoldAt = update * 10;
  }
  EXPECT_EQ(firstVisible, (std::vector<int>{0, 40, 80}));
  EXPECT_EQ(allHoldAt, 480);
}

TEST(Captions, OutTimeStartsTheFlyOutAndTheLastLetterIsDoneHalfASecondLater) {
  Caption caption = StandardCaption("ABCD", 5000);
  CaptionStartIn(caption);
  int outAt = -1;
  int doneAt = -1;
  for (int update = 1; update <= 700; ++update) {
    CaptionUpdate(caption);
    if (outAt < 0 && caption.letters[0].state == kLetterOut) outAt = caption.elapsed;
    if (doneAt < 0 && AllLettersIn(&caption, 1, kLetterDone)) doneAt = caption.elapsed;
  }
  // Elapsed passes 5000 in the update that takes it from 5000 to 5010.
  EXPECT_EQ(outAt, 5010);
  EXPECT_EQ(doneAt, 5500);
}

TEST(Captions, AnimationCurvesOfThePresets) {
  CaptionAnim in;
  CaptionAnim out;
  StandardCaptionAnims(in, out, 0);
  struct Case {
    int t;
    float scale;
    int alpha;  // -1: not checked
  };
  const Case cases[] = {{0, 16.0f, 0}, {250, 1.0f, 159}, {325, 1.25f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    CaptionLetter letter;
    CaptionLetterAnimate(in, letter, c.t);
    EXPECT_NEAR(letter.transform.mScaleX, c.scale, 1e-4f);
    if (c.alpha >= 0) {
      EXPECT_EQ(letter.colour.mAlpha, c.alpha);
    }
  }

  CaptionAnim secretIn;
  CaptionAnim secretOut;
  SecretCaptionAnims(secretIn, secretOut);
  CaptionLetter grown;
  CaptionLetterAnimate(secretIn, grown, 0);
  EXPECT_NEAR(grown.transform.mScaleX, 0.0f, 1e-6f);
}

TEST(Captions, TheOutBlockPlaysReversed) {
  Caption caption = StandardCaption("A", -1);
  CaptionStartIn(caption);
  for (int i = 0; i < 50; ++i) CaptionUpdate(caption);
  ASSERT_EQ(caption.letters[0].state, kLetterHold);
  CaptionStartOut(caption);
  CaptionUpdate(caption);
  // 10 ms into a 500 ms fade-out: the in form at 490 ms.
  EXPECT_EQ(caption.letters[0].colour.mAlpha, 250);
  for (int i = 0; i < 48; ++i) CaptionUpdate(caption);
  EXPECT_EQ(caption.letters[0].colour.mAlpha, 5);
  CaptionUpdate(caption);
  EXPECT_EQ(caption.letters[0].state, kLetterDone);
  EXPECT_EQ(caption.letters[0].colour.mAlpha, 0);
}

TEST(Captions, AnEmptyTextCountsForNeitherHoldNorDone) {
  Caption captions[2];
  captions[0] = StandardCaption("AB", -1);
  captions[1] = StandardCaption("", -1);
  EXPECT_EQ(captions[1].Count(), 0);
  CaptionStartIn(captions[0]);
  CaptionStartIn(captions[1]);
  for (int i = 0; i < 50; ++i) {
    CaptionUpdate(captions[0]);
    CaptionUpdate(captions[1]);
  }
  EXPECT_TRUE(AllLettersIn(captions, 2, kLetterHold));
  EXPECT_FALSE(AllLettersIn(captions, 2, kLetterDone));
  EXPECT_TRUE(AllLettersIn(&captions[1], 1, kLetterDone));
}

TEST(Captions, EverySecondLetterSoundsAtItsArrivalUpdate) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  game.sounds().givePlaybacks = true;
  Caption caption = StandardCaption("ABCD", -1, 7);
  CaptionStartIn(caption);
  std::vector<int> soundedAt;
  for (int update = 1; update <= 20; ++update) {
    const std::size_t before = game.sounds().playbackLog.size();
    CaptionUpdate(caption);
    for (std::size_t i = before; i < game.sounds().playbackLog.size(); ++i) {
      if (game.sounds().playbackLog[i] == "New 7") soundedAt.push_back(update);
    }
  }
  // Letter 0 at its first update, letter 2 at the update its 80 ms wait runs out.
  EXPECT_EQ(soundedAt, (std::vector<int>{1, 8}));
}

}  // namespace
