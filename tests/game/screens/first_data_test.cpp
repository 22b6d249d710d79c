// The first data the build writes beside the program carries the game through its start: the
// window from the application section, the splash screen on its section, and the start-up
// loading up to the hand-over with every font and sound bound, all without a message box.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/app/GameApp.h"
#include "game/screens/ScreenTable.h"
#include "game/screens/cIntroSplash.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

namespace {

class FirstDataApp : public Wexo::GameApp {
 public:
  FirstDataApp() { commandLineGiven = true; }
  // The scratch copy stays the working folder.
  bool ChangeDirHook(const std::string&) override { return true; }
};

TEST(FirstData, StartsOnTheSplashAndReachesTheHandOver) {
  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-first-data"};
  wexo_game_test::GameGlobalsReset globals;
  std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);

  auto app = std::make_unique<FirstDataApp>();
  EXPECT_EQ(app->width, 800);
  EXPECT_EQ(app->height, 600);
  app->Init();
  auto* splash = dynamic_cast<Wexo::cIntroSplash*>(app->scenes[Wexo::SCREEN_SPLASH]);
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(splash->mObjects.empty()) << "built on its section";

  app->LaunchLoader();
  for (long i = 0; i < 100000000 && !app->loadCompleted; ++i) app->RunUpdate();
  ASSERT_TRUE(app->loadCompleted);
  app->RunUpdate();
  // The loading screen took the hand-over and offers to go on.
  EXPECT_EQ(Wexo::gLoadingDone, 2);
  EXPECT_NE(Wexo::FONT_GENERAL, nullptr);
  EXPECT_GT(*static_cast<int*>(
                Wexo::ResourceBindingTable[Wexo::GetResourceIdByName("SOUND_LETTER")]),
            0);
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
  app.reset();
  EXPECT_TRUE(std::filesystem::exists("profile.dat"));
}

}  // namespace
