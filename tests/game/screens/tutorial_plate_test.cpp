// Tutorial plates: the fade of a page asked for once, pages shared by name, unknown names, the
// text centred in its box, and the page pictures held in the texture cache until freed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/TextureCache.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/level/TutorialPlate.h"
#include "game/screens/level/cGame.h"
#include "graphics/Graphics.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using namespace Wexo;

// Drives the tutorial functions directly on a local TutorialPlate, without building a level. Pages
// are added by name, a request marks a page as wanted, an update moves the fade and picks the
// current page, and a draw paints what the fade allows. Recording images keep the draw calls as
// text for comparison. The fixture registers the page text and the texture cache first, since
// adding a page looks up both.
class TutorialPlates : public ::testing::Test {
 protected:
  void SetUp() override {
    AddLayoutTextEntry({"tu_jump", "Jump with the space bar"});
    CreateTextureCache();
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
};

// The request is made once, before the loop, so the fade rises in the first update and falls in
// the second. The page is still painted at alpha 0 and disappears in the third.
TEST_F(TutorialPlates, OneRequestDrawsAlpha8ThenAlpha0ThenNothing) {
  TutorialPlate plate;
  AddTutorialPage(plate, "tu_jump");
  Wexo::testing::RecordingImage plateImage(40, 30);
  plate.plateImage = &plateImage;
  Wexo::testing::RecordingImage image(800, 600);
  Graphics g(&image);
  std::vector<std::string> draws;
  RequestTutorialPage(plate, "tu_jump");
  for (int update = 0; update < 3; ++update) {
    UpdateTutorial(plate);
    image.mCalls.clear();
    DrawTutorial(plate, &g);
    // The colour is the eight characters that follow the bracketed part and one space of the
    // frame's first call.
    draws.push_back(image.mCalls.empty() ? "nothing" : image.mCalls.front().substr(image.mCalls.front().find(']') + 2, 8));
  }
  EXPECT_EQ(draws, (std::vector<std::string>{"08ffffff", "00ffffff", "nothing"}));
  FreeTutorial(plate);
}

// A level's pages are read when it is built; a key rebound in the options during the level
// shows the next time the page comes into view.
TEST_F(TutorialPlates, APageComingIntoViewNamesTheKeyBoundNow) {
  AddLayoutTextEntry({"tu_key", "Press {jump} to jump"});
  PlayerProfile& profile = GameProfile();
  // The profile is shared state reached by reference, so a copy is kept and written back at the
  // end.
  const PlayerProfile kept = profile;
  TutorialPlate plate;
  AddTutorialPage(plate, "tu_key");
  ASSERT_EQ(plate.pages[0].text, "Press SPACE to jump");
  profile.keys[4] = 'J';
  RequestTutorialPage(plate, "tu_key");
  UpdateTutorial(plate);
  ASSERT_EQ(plate.current, 0);
  EXPECT_EQ(plate.pages[0].text, "Press J to jump");
  profile = kept;
  FreeTutorial(plate);
}

TEST_F(TutorialPlates, PagesAreSharedByNameAndAnUnknownNameRaisesTheFadeOnly) {
  TutorialPlate plate;
  AddTutorialPage(plate, "tu_jump");
  AddTutorialPage(plate, "tu_jump");
  EXPECT_EQ(plate.pages.size(), 1u);
  RequestTutorialPage(plate, "tu_nothing");
  UpdateTutorial(plate);
  EXPECT_EQ(plate.fade, 1);
  // With no page behind the name, current stays -1 and the draw paints nothing although the fade
  // is 1.
  EXPECT_EQ(plate.current, -1);
  Wexo::testing::RecordingImage image(800, 600);
  Graphics g(&image);
  DrawTutorial(plate, &g);
  EXPECT_TRUE(image.mCalls.empty());
  FreeTutorial(plate);
}

TEST_F(TutorialPlates, TheTextIsCentredVerticallyInItsBox) {
  TutorialPlate plate;
  plate.textX = 100;
  plate.textY = 50;
  plate.textWidth = 600;
  plate.textHeight = 200;
  Wexo::testing::FixedFont font;
  plate.font = &font;
  Wexo::testing::RecordingImage image(800, 600);
  Graphics g(&image);
  g.SetFont(&font);
  TutorialPage page;
  page.text = "one line";
  const int h = g.MeasureFlowedText(page.text, plate.textWidth, 20);
  DrawTutorialPlate(plate, &g, page);
  ASSERT_FALSE(image.mCalls.empty());

  Wexo::testing::RecordingImage expected(800, 600);
  Graphics direct(&expected);
  direct.SetFont(&font);
  // Half of the free height goes above the text: a text 20 px high would start at 50 + 180 / 2 =
  // 140.
  const int top = 50 + (200 - h) / 2;
  direct.DrawFlowedText(page.text, Rect(100, top, 600, h), 20, -1);
  EXPECT_EQ(image.mCalls, expected.mCalls);
  // Holds for a measured height of up to 198; a text filling the box would make the centring
  // invisible to the comparison.
  EXPECT_GT(top, 50);
}

TEST_F(TutorialPlates, PagePicturesArePermanentUntilFreedAndAnEmptyTextHasNone) {
  std::filesystem::create_directories("DATA/TUTORIAL");
  Wexo::testing::WriteFileBytes("DATA/TUTORIAL/tu_jump.jpg",
                          Wexo::testing::EncodeJpeg(4, 4, 1, std::vector<std::uint8_t>(16, 200), 90));
  TutorialPlate plate;
  AddTutorialPage(plate, "tu_jump");
  // This name has no text entry, so its page is added with an empty text and no picture.
  AddTutorialPage(plate, "tu_blank");
  ASSERT_EQ(plate.pages.size(), 2u);
  EXPECT_EQ(plate.pages[1].image, nullptr);
  TextureCacheEntry* entry = gTextureCache->GetImage("DATA\\TUTORIAL\\tu_jump.jpg", false);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->mPermanent);
  ASSERT_NE(entry->mImage, nullptr);
  const int before = gTextureCache->mMain.Count();
  FreeTutorial(plate);
  EXPECT_TRUE(plate.pages.empty());
  EXPECT_EQ(gTextureCache->mMain.Count(), before - 1);
}

}  // namespace
