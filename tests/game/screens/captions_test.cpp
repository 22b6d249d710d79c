// Animated captions: the layout of a line from an image font, letter timing with stagger, the
// arrival sound of every second letter, the automatic fly-out, the animation curves of the two
// presets, and empty texts.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/screens/level/Caption.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/formats/PakFixtures.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/graphics/RecordingImage.h"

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

// A font of one layer over a strip of three glyphs: 'a' 4 x 8, 'b' 4 x 5, 'c' 4 x 8, with
// widths, a per-character and a layer offset, a kerning pair and a spacing that each move the
// letters differently.
class CaptionLayout : public Wexo::testing::ResourceFolderTest {
 protected:
  std::unique_ptr<ImageFont> MakeFont() {
    Put("fonts/f.txt",
        "CreateLayer L;\nLayerSetImage L g.png;\n"
        "LayerSetImageMap L ('a', 'b', 'c') ((0, 0, 4, 8), (4, 0, 4, 5), (8, 0, 4, 8));\n"
        "LayerSetCharWidths L ('a', 'b', 'c') (5, 6, 6);\n"
        "LayerSetCharOffsets L ('b') ((1, 0));\n"
        "LayerSetOffset L (3, -4);\n"
        "LayerSetKerningPairs L (\"ba\") (-2);\n"
        "LayerSetSpacing L 1;\nLayerSetAscent L 6;\n");
    auto* strip = Wexo::testing::MakeGlyphStrip(&host, {4, 4, 4}, 8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    strip->mFilePath = "glyphs";
    host.AddImage("fonts/g.png", strip);
    return std::make_unique<ImageFont>(&host, "fonts/f.txt");
  }
  Wexo::testing::FontTestHost host;
};

TEST_F(CaptionLayout, TheLineIsCentredByItsAdvanceAndItsFirstGlyphsHeight) {
  std::unique_ptr<ImageFont> font = MakeFont();
  ASSERT_TRUE(host.mPopups.empty());
  CaptionAnim in;
  CaptionAnim out;
  StandardCaptionAnims(in, out, 0);
  Caption caption;
  CaptionSetText("bac", caption, font.get(), 400, 280, -1, in, out);
  ASSERT_EQ(caption.Count(), 3);
  // Pens: 'b' 0 + 1 + 3; then 6 - 2 + 1 = 5, 'a' at 5 + 3; then 5 + 0 + 1, 'c' at 11 + 3; the
  // line ends at 11 + 6 = 17 (no spacing after the last letter), so the centre is at 8.
  struct Expected {
    int ch;
    int penX;
    float offsetX;
    Rect glyph;
  };
  const Expected expected[] = {{'b', 4, -4, Rect(4, 0, 4, 5)}, {'a', 8, 0, Rect(0, 0, 4, 8)}, {'c', 14, 6, Rect(8, 0, 4, 8)}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CaptionLetter& letter = caption.letters[static_cast<std::size_t>(i)];
    EXPECT_EQ(letter.ch, expected[i].ch);
    EXPECT_EQ(letter.penX, expected[i].penX);
    EXPECT_EQ(letter.offsetX, expected[i].offsetX);
    // Centred on the first glyph's height (5 / 2 = 2), not the tallest one's.
    EXPECT_EQ(letter.offsetY, -2.0f);
    EXPECT_EQ(letter.glyph, expected[i].glyph);
    EXPECT_NE(letter.image, nullptr);
    EXPECT_EQ(letter.anchorX, 400.0f);
    EXPECT_EQ(letter.anchorY, 280.0f);
  }
  EXPECT_EQ(caption.letters[0].image, caption.letters[2].image);
}

TEST_F(CaptionLayout, AFontWithoutLayersStacksEveryLetterOnTheAnchor) {
  Put("fonts/empty.txt", "SetDefaultPointSize 12;\n");
  ImageFont font(&host, "fonts/empty.txt");
  CaptionAnim in;
  CaptionAnim out;
  StandardCaptionAnims(in, out, 0);
  Caption caption;
  CaptionSetText("abc", caption, &font, 10, 20, -1, in, out);
  ASSERT_EQ(caption.Count(), 3);
  for (const CaptionLetter& letter : caption.letters) {
    EXPECT_EQ(letter.image, nullptr);
    EXPECT_EQ(letter.offsetX, 0.0f);
    EXPECT_EQ(letter.offsetY, 0.0f);
  }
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
