// The splash screen: which pictures it shows, the length of each phase, the picture's alpha, the
// background covering the layout, the centring of odd widths, and the one fade at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/menus/cIntroSplash.h"
#include "graphics/Graphics.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/SplashParams.h"
#include "tests/support/graphics/RecordingImage.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::cIntroSplash;

// The tests tell pictures apart by their width alone, so each picture a test writes needs a width
// of its own. The pixels are a flat grey, because only the size is checked.
void WritePicture(const std::string& name, int width, int height = 4) {
  std::filesystem::create_directories("DATA/SPLASH");
  const std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * 3, 128);
  const Wexo::testing::ImageBytes bytes = Wexo::testing::EncodeJpeg(width, height, 3, samples, 90);
  std::ofstream("DATA/SPLASH/" + name + ".jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteParams(const std::string& show, const std::string& fade, const std::string& red = "1") {
  Wexo::testing::SplashParams(show, fade, red).Write("DATA/SPLASH/param.ini");
}

class Splash : public ::testing::Test {
 protected:
  // The layout is written before GameApp is constructed, and a failed write stops the test here
  // instead of surfacing later as a missing screen.
  void SetUp() override {
    Wexo::LayoutWriter writer;
    writer.AddSection("mnSplash").Child("txtTitle", 4, 0);
    ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
    app = std::make_unique<Wexo::GameApp>();
    manager = app->GetToolkitWidgetManager();
  }
  // Runs before the fixture's members are destroyed, so the scenes go while the application, the
  // game folder and the sandbox still exist.
  void TearDown() override { app->DeleteAllScenes(); }

  // Starts the application on the splash screen; its fade exists from then on.
  cIntroSplash* Start() {
    // Pictures and param.ini have to be on disk before this call, since the screen picks its first
    // picture while it is being constructed.
    app->StartScenes(Wexo::SCREEN_SPLASH);
    return dynamic_cast<cIntroSplash*>(app->scenes[Wexo::SCREEN_SPLASH]);
  }

  wexo_test::AppSandbox sandbox;
  wexo_game_test::GameFolder folder;
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<Wexo::GameApp> app;
  Wexo::WidgetManager* manager = nullptr;
};

TEST_F(Splash, NamedPicturesAreSkippedWhenMissingNumberedOnesEndTheSequence) {
  WriteParams("0", "0");
  WritePicture("pub", 10);
  WritePicture("dev", 11);
  WritePicture("splash00", 12);
  WritePicture("splash02", 13);
  cIntroSplash* splash = Start();
  ASSERT_NE(splash, nullptr);
  std::vector<int> shown;
  // The cap of 100 updates turns a sequence that never ends into a failure instead of a hang.
  // Repeated sightings of one width collapse into one entry of shown.
  for (int i = 0; i < 100 && splash->mDone == 0; ++i) {
    if (splash->mCurrent != nullptr && (shown.empty() || shown.back() != splash->mCurrent->GetWidth())) {
      shown.push_back(splash->mCurrent->GetWidth());
    }
    splash->Update();
  }
  // Width 13 is absent because splash01 does not exist: the numbering stops at the first gap, so
  // splash02 is not reached.
  EXPECT_EQ(shown, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(splash->mDone, 1);
  EXPECT_EQ(app->fade->mFrom, Wexo::SCREEN_SPLASH);
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_LOADING);
  EXPECT_TRUE(app->fade->IsFadingOut());
  // Forcing the fade to idle makes a second request visible, as it would change this state again.
  app->fade->mState = Wexo::CFade::FADE_IDLE;
  splash->Update();
  EXPECT_EQ(app->fade->mState, Wexo::CFade::FADE_IDLE) << "the fade is asked for once";
}

TEST_F(Splash, PhasesEndWhenTheTimerBeforeTheUpdateExceedsTheirLength) {
  WriteParams("300", "1000");
  WritePicture("dev", 10);
  cIntroSplash* splash = Start();
  int updates = 0;
  while (splash->mPhase == 0 && updates < 500) {
    splash->Update();
    ++updates;
  }
  // The timer advances 10 per update and must be strictly greater than 1000. The 101st update sees
  // exactly 1000 and stays; the 102nd sees 1010 and moves on.
  EXPECT_EQ(updates, 102);
  splash->mPhase = 0;
  splash->mTimer = 500;
  EXPECT_EQ(splash->CurrentAlpha(), 127);
  splash->mPhase = 2;
  splash->mTimer = 250;
  // 255 * 750 / 1000 is 191.25, cut to 191. Truncating the elapsed part first (63) and subtracting
  // it would give 192.
  EXPECT_EQ(splash->CurrentAlpha(), 191);
  splash->mTimer = 1000;
  EXPECT_EQ(splash->CurrentAlpha(), 0);
}

TEST_F(Splash, FadeTimeZeroAndNegativeTimesNeverDivide) {
  struct Case {
    const char* fade;
    // With length 0 the first update sees timer 0, which does not exceed it, and the second sees
    // 10. With -5 the first update already exceeds it.
    int updates;
  } cases[] = {{"0", 2}, {"-5", 1}};
  for (const auto& [fade, updates] : cases) {
    WriteParams("0", fade);
    // Drops the ini values held from the previous case, so the screen below reads the fade time
    // just written.
    Wexo::IniFreeCache();
    WritePicture("dev", 10);
    cIntroSplash splash("mnSplash");
    EXPECT_EQ(splash.CurrentAlpha(), 255) << fade;
    for (int i = 0; i < updates; ++i) splash.Update();
    EXPECT_EQ(splash.mPhase, 1) << fade;
    splash.mPhase = 2;
    EXPECT_EQ(splash.CurrentAlpha(), 0) << fade;
  }
}

TEST_F(Splash, WithoutAnyPictureItFadesOnTheFirstUpdate) {
  cIntroSplash* splash = Start();
  EXPECT_EQ(splash->mCurrent, nullptr);
  splash->Update();
  EXPECT_EQ(splash->mDone, 1);
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_LOADING);
}

TEST_F(Splash, TheBackgroundCoversTheLayoutAndOddWidthsTruncateTowardZero) {
  WriteParams("0", "1000", "300");
  struct Case {
    int width;
    // On an 800-wide layout, 801 gives (800 - 801) / 2 = 0 and 803 gives -3 / 2 = -1, which clips
    // one source column. Rounding down would give -1 and -2.
    std::string source;
  } cases[] = {{801, "[0 0 800 4]"}, {803, "[1 0 800 4]"}};
  for (const Case& c : cases) {
    WritePicture("dev", c.width);
    Wexo::IniFreeCache();
    cIntroSplash splash("mnSplash");
    ASSERT_NE(splash.mCurrent, nullptr);
    Wexo::testing::RecordingImage image(800, 600);
    Wexo::Graphics g(&image);
    splash.mTimer = 500;
    splash.Draw(&g);
    ASSERT_GE(image.mCalls.size(), 2u);
    std::size_t fill = 0;
    while (fill < image.mCalls.size() && image.mCalls[fill].rfind("FillRect", 0) != 0) ++fill;
    ASSERT_LT(fill, image.mCalls.size());
    // The red value 300 is limited to ff; wrapping to a byte would have given 2c.
    EXPECT_NE(image.mCalls[fill].find("[0 0 800 600] ffff0203"), std::string::npos) << image.mCalls[fill];
    const std::string& paint = image.mCalls.back();
    EXPECT_EQ(paint.rfind("Paint ", 0), 0u) << paint;
    // The picture is 4 high, so its top is (600 - 4) / 2 = 298. Alpha 7f is 127, half of the 1000
    // ms fade.
    EXPECT_NE(paint.find(" 0 298 " + c.source), std::string::npos) << paint;
    EXPECT_NE(paint.find("7fffffff"), std::string::npos) << paint;
  }
}

}  // namespace
