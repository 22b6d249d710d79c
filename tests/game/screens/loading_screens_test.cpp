// The loading screens: the first one's bar, its button and keys, its test-mode start into a
// level; the level loading screen's track picture, its build after the fade-in, its progress
// reports with their presents, its single start, and which tutorial names open files.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "display/DDInterface.h"
#include "game/core/TextureCache.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/level/CLoadLevel.h"
#include "game/screens/level/CLoadingMenuGame.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/world/LoadProgress.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/user.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tools/mapwriter/MapBuilder.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::CLoadingMenuGame;
using Wexo::CLoadLevel;

// Writes the layout that the loading screens look their elements up in: two full sections, the
// empty "mnBare" for screens without any elements, and one tutorial text under "tu_jump". The five
// "sprLoading" pictures are numbered from 1. The function returns void because the ASSERT macros
// of GoogleTest can only leave a function without a result.
void WriteLayout() {
  Wexo::LayoutWriter writer;
  auto& loading = writer.AddSection("mnLoading");
  loading.Child("loadingBar", 3, 1);
  loading.Child("btnClickHere", 5, 0);
  loading.Child("txtLoading", 4, 0);
  auto& level = writer.AddSection("mnLoadLevel");
  level.Child("sprBar", 3, 1);
  level.Child("btnClickHere", 5, 0);
  level.Child("txtLoading", 4, 0);
  for (int i = 1; i <= 5; ++i) level.Child("sprLoading" + std::to_string(i), 3, 0);
  writer.AddSection("mnBare");
  writer.AddTextEntry({{"key", "tu_jump"}, {"text", "Jump!"}});
  ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
}

// Writes the smallest map these tests load, creating its folder first. A bare name such as
// "test.map" has an empty parent path, so no folder is created for it.
bool WriteLevelMap(const std::string& path) {
  Wexo::MapBuilder map;
  map.Size(1000, 600);
  map.Layer("player");
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  return map.Write(path);
}

// Runs each test on a fresh application inside its own sandbox. A test starts a screen with
// StartOn, drives the clock by hand through Updates, and reads the result from the screen, the
// fade and the globals that SetUp has reset.
class LoadingScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layout comes first, because a screen looks up its elements when it is constructed.
    WriteLayout();
    app = std::make_unique<Wexo::GameApp>();
    manager = app->GetToolkitWidgetManager();
    manager->mHasFocus = true;
    Wexo::CreateTextureCache();
    Wexo::ClearProfiles();
    // An empty request keeps the map path and tutorial name of an earlier test from steering the
    // screens of this one.
    Wexo::gLevelRequest = Wexo::LevelRequest{};
    Wexo::gCurrentGame = nullptr;
  }
  void TearDown() override {
    // Scenes go first, then the widgets waiting for deletion, both while the application is still
    // alive. gCurrentGame points at the same object as the scene in SCREEN_GAME, so it is cleared
    // once the scenes are gone and does not dangle.
    app->DeleteAllScenes();
    app->DeleteQueuedWidgets();
    Wexo::gCurrentGame = nullptr;
    Wexo::ClearProfiles();
  }
  // One pass stands for one step of the fade. After 51 passes a fade-in is over, while after 50 it
  // is still running, and the tests below rely on both numbers.
  void Updates(int count) {
    for (int i = 0; i < count; ++i) manager->UpdateAllWidgets();
  }
  // Starts the scene and returns it as T. The result is null when the slot holds another type, so
  // callers check it before use.
  template <typename T>
  T* StartOn(int id) {
    app->StartScenes(id);
    return dynamic_cast<T*>(app->scenes[id]);
  }
  // The object is dereferenced unchecked, so the name has to exist in the section the screen was
  // built from.
  static bool Visible(const Wexo::CBaseMenu& screen, const char* name) {
    return Wexo::FindObject(name, screen.mObjects)->mVisible;
  }

  // Members are destroyed in reverse order: the application goes first, while the globals guard,
  // the game folder and the sandbox it runs in still exist.
  wexo_test::AppSandbox sandbox;
  wexo_game_test::GameFolder folder;
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<Wexo::GameApp> app;
  Wexo::WidgetManager* manager = nullptr;
};

TEST_F(LoadingScreens, TheFirstScreenAppliesTheLoadersBarAndGoesOnOnlyWhenReady) {
  auto* screen = StartOn<CLoadingMenuGame>(Wexo::SCREEN_LOADING);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(app->loadingScreen, screen);
  EXPECT_FALSE(Visible(*screen, "btnClickHere"));
  // The screen's own fade-in has to be over, or the idle check after Enter would say nothing about
  // the key.
  Updates(51);
  // The loader hands over its progress through loadingBar and raises loadingRedraw. One Update
  // passes the value on unchanged as the bar's target, which is why an exact comparison holds.
  for (float value : {0.5f, 0.65f, 0.8f, 1.0f}) {
    app->loadingBar = value;
    app->loadingRedraw = true;
    screen->Update();
    EXPECT_EQ(screen->mBar->mTarget, value);
  }
  screen->KeyUp(13);
  EXPECT_TRUE(app->fade->IsIdle()) << "Enter while the resources load does nothing";
  // The value 1 announces that loading has ended. The next Update turns it into 2 and swaps the
  // text for the button, and from then on a key starts the fade.
  Wexo::gLoadingDone = 1;
  screen->Update();
  EXPECT_EQ(Wexo::gLoadingDone, 2);
  EXPECT_TRUE(Visible(*screen, "btnClickHere"));
  EXPECT_FALSE(Visible(*screen, "txtLoading"));
  screen->KeyUp(32);
  EXPECT_TRUE(app->fade->IsFadingOut());
  EXPECT_EQ(app->fade->mFrom, Wexo::SCREEN_LOADING);
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_MAIN_MENU);
}

// With a test map set, the start key skips the main menu: it fills the level request, builds the
// game straight into the SCREEN_GAME slot and fades there.
TEST_F(LoadingScreens, WithATestMapTheFirstScreenBuildsOneLevelScreen) {
  ASSERT_TRUE(WriteLevelMap("test.map"));
  Wexo::gTestMapPath = "test.map";
  auto* screen = StartOn<CLoadingMenuGame>(Wexo::SCREEN_LOADING);
  Updates(51);
  Wexo::gLoadingDone = 1;
  screen->Update();
  screen->KeyUp(13);
  Wexo::cGame* game = Wexo::gCurrentGame;
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(static_cast<Wexo::CBaseMenu*>(game), app->scenes[Wexo::SCREEN_GAME]);
  EXPECT_EQ(Wexo::gLevelRequest.mapPath, "test.map");
  EXPECT_FALSE(Wexo::gLevelRequest.bonusLevel);
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_GAME);
  // Both ways of starting are tried again. An unchanged pointer shows that the first game was
  // neither replaced nor built twice.
  screen->KeyUp(13);
  screen->OnClick("btnClickHere");
  EXPECT_EQ(Wexo::gCurrentGame, game) << "a second start builds nothing";
}

// Follows the level screen through its real course: waiting during the fade-in, building, then
// done with the button shown.
TEST_F(LoadingScreens, TheLevelScreenShowsTheTracksPictureAndBuildsAfterItsFadeIn) {
  ASSERT_TRUE(Wexo::CreateProfile("Tom", true, true));
  // Tracks count from 0 while the pictures count from 1, so track 2 shows "sprLoading3" and hides
  // the other four.
  Wexo::CurrentProfile()->track = 2;
  ASSERT_TRUE(WriteLevelMap("DATA/MAPS/map3-1.map"));
  Wexo::gLevelRequest.mapPath = "DATA\\MAPS\\map3-1.map";
  auto* screen = StartOn<CLoadLevel>(Wexo::SCREEN_LOAD_LEVEL);
  ASSERT_NE(screen, nullptr);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(Visible(*screen, ("sprLoading" + std::to_string(i)).c_str()), i == 3) << i;
  }
  EXPECT_FALSE(screen->mBar->mInteractive);
  EXPECT_FALSE(Visible(*screen, "btnClickHere"));
  EXPECT_EQ(Wexo::gLoadProgressListener, screen);
  // The fade-in needs 51 passes, so at 50 the screen must still be waiting. Two more passes end
  // the fade and let the whole build run.
  Updates(50);
  EXPECT_EQ(screen->mLoadState, CLoadLevel::LOAD_WAITING) << "nothing is built while the fade runs";
  EXPECT_EQ(Wexo::gCurrentGame, nullptr);
  Updates(2);
  EXPECT_NE(Wexo::gCurrentGame, nullptr);
  EXPECT_EQ(static_cast<Wexo::CBaseMenu*>(Wexo::gCurrentGame), app->scenes[Wexo::SCREEN_GAME]);
  EXPECT_EQ(screen->mLoadState, CLoadLevel::LOAD_DONE);
  EXPECT_TRUE(Visible(*screen, "btnClickHere"));
  EXPECT_FALSE(Visible(*screen, "txtLoading"));
}

// The screen is constructed directly and its state set by hand, so that each report can be checked
// without building a level.
TEST_F(LoadingScreens, EachProgressReportMovesTheBarOneStepAndStartsOnce) {
  CLoadLevel screen("mnLoadLevel");
  // A report moves the bar towards percent / 100 by at most mDelta. Here 10 gives 0.05, 12 gives
  // 0.10 and 100 gives 0.15, so the bar lags far behind when the last report arrives.
  screen.mBar->mDelta = 0.05f;
  screen.OnLoadProgress(50);
  EXPECT_EQ(screen.mBar->mValue, 0) << "only while the level screen is built";
  screen.mLoadState = CLoadLevel::LOAD_BUILDING;
  screen.OnLoadProgress(10);
  EXPECT_FLOAT_EQ(screen.mBar->mValue, 0.05f);
  screen.OnLoadProgress(12);
  EXPECT_FLOAT_EQ(screen.mBar->mValue, 0.1f);
  screen.OnLoadProgress(100);
  EXPECT_FLOAT_EQ(screen.mBar->mValue, 0.15f);
  EXPECT_EQ(screen.mLoadState, CLoadLevel::LOAD_DONE) << "the button shows whatever the bar shows";
  EXPECT_TRUE(Visible(screen, "btnClickHere"));

  // Leaving needs a running scene to fade from. The fade is then set idle by hand, which saves the
  // passes it would take.
  app->StartScenes(Wexo::SCREEN_MAIN_MENU);
  app->fade->mState = Wexo::CFade::FADE_IDLE;
  screen.KeyUp(13);
  EXPECT_EQ(screen.mLoadState, CLoadLevel::LOAD_LEAVING);
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_GAME);
  // The fade is put back to idle so that a second start, if it were accepted, would show up as a
  // new fade.
  app->fade->mState = Wexo::CFade::FADE_IDLE;
  screen.KeyUp(32);
  screen.OnClick("btnClickHere");
  EXPECT_TRUE(app->fade->IsIdle()) << "a second start fades nothing";
}

// A name opens a page only when a text exists under it. Names holding a backslash, a slash or a
// colon give neither text nor a cached picture.
TEST_F(LoadingScreens, ATutorialNameNamesAPageNeverAPath) {
  struct Case {
    std::string name;
    std::string text;
    bool opens;
  } cases[] = {{"tu_jump", "Jump!", true},  {"", "", false},         {"tu_none", "", false},
               {"..\\x", "", false},          {"a/b", "", false},      {"c:x", "", false}};
  for (const Case& c : cases) {
    // Without this, the permanent entry of the "tu_jump" case would still be found in the cases
    // after it.
    Wexo::gTextureCache->Clear();
    Wexo::gLevelRequest.tutorialName = c.name;
    CLoadLevel screen("mnLoadLevel");
    EXPECT_EQ(screen.mPage.text, c.text) << c.name;
    bool cached = false;
    // The slots of the table can be null and are skipped. Whatever entry is found must be the
    // tutorial picture, with its path built from the name.
    for (Wexo::TextureCacheEntry* entry : Wexo::gTextureCache->mMain) {
      if (entry == nullptr) continue;
      cached = true;
      EXPECT_EQ(std::string(entry->mName), "DATA\\TUTORIAL\\" + c.name + ".jpg");
      EXPECT_TRUE(entry->mPermanent);
    }
    EXPECT_EQ(cached, c.opens) << c.name;
  }
}

// The tip's plate stands on the track's picture only when there is a tip to show on it.
TEST_F(LoadingScreens, ThePlateIsDrawnOnlyUnderATip) {
  // The plate is declared outside the loop because every screen keeps a plain pointer to it.
  Wexo::MemoryImage plate;
  plate.Create(8, 8);
  plate.FillRect(Wexo::Rect(0, 0, 8, 8), Wexo::Color(255, 0, 0, 255), 0);
  const std::pair<std::string, bool> cases[] = {{"tu_jump", true}, {"", false}, {"tu_none", false}};
  for (const auto& [name, drawn] : cases) {
    SCOPED_TRACE(name);
    Wexo::gLevelRequest.tutorialName = name;
    CLoadLevel screen("mnLoadLevel");
    screen.mPlate.plateImage = &plate;
    screen.mPlate.plateX = 4;
    screen.mPlate.plateY = 4;
    Wexo::MemoryImage frame;
    frame.Create(16, 16);
    {
      // The Graphics object lives only in this block, so drawing has ended before the pixels are
      // read.
      Wexo::Graphics g(&frame);
      screen.Draw(&g);
    }
    // The 8 by 8 plate at (4, 4) covers 4 to 11 in both directions, so pixel (8, 8), index 136,
    // lies inside it. Its red byte sits in bits 16 to 23 and is high only if the plate was drawn.
    const std::uint32_t middle = frame.GetPixels()[8 * 16 + 8];
    EXPECT_EQ((middle >> 16 & 0xFF) > 200, drawn) << std::hex << middle;
  }
}

// Every call that would touch the bar, the text or the button is made on a screen that has none.
// The state still has to advance to LOAD_DONE.
TEST_F(LoadingScreens, SectionsWithoutTheirElementsAreSafe) {
  CLoadingMenuGame first("mnBare");
  EXPECT_EQ(first.mBar, nullptr);
  app->loadingBar = 0.5f;
  app->loadingRedraw = true;
  Wexo::gLoadingDone = 1;
  first.Update();
  first.KeyUp(13);
  CLoadLevel level("mnBare");
  level.mLoadState = CLoadLevel::LOAD_BUILDING;
  level.OnLoadProgress(100);
  EXPECT_EQ(level.mLoadState, CLoadLevel::LOAD_DONE);
  level.KeyUp(13);
}

}  // namespace

namespace {

// Inside one update the level screen draws into the back buffer and presents once per report,
// with the renderer and without it.
void ExpectOnePresentPerReport(wexo_game_test::GameTestApp& test) {
  Wexo::LayoutWriter writer;
  writer.AddSection("mnLoadLevel").Child("sprBar", 3, 1);
  ASSERT_TRUE(Wexo::testing::LoadFixtureLayout(writer));
  CLoadLevel screen("mnLoadLevel");
  ASSERT_NE(screen.mBar, nullptr);
  // Towards the targets 0.1, 0.4 and 1.0 with steps of at most 0.25, the bar goes to 0.1, 0.35 and
  // 0.6. The first step is cut short at its target.
  screen.mBar->mDelta = 0.25f;
  screen.mLoadState = CLoadLevel::LOAD_BUILDING;
  for (int percent : {10, 40, 100}) {
    // Both counters are read anew for each report, so one report that presents twice cannot make
    // up for another that presents nothing.
    const int presents = test.app->presentCount;
    const int frames = test.sandbox.host.FrameCount();
    // The report goes through the global function, so this also checks that constructing the
    // screen made it the listener.
    Wexo::ReportLoadProgress(percent);
    EXPECT_EQ(test.app->presentCount, presents + 1) << percent;
    EXPECT_EQ(test.sandbox.host.FrameCount(), frames + 1) << percent;
  }
  EXPECT_FLOAT_EQ(screen.mBar->mValue, 0.6f);
  EXPECT_EQ(screen.mLoadState, CLoadLevel::LOAD_DONE);
}

TEST(LoadLevelPresents, EachReportPresentsOneFrameWithThe3DRenderer) {
  wexo_game_test::GameTestOptions options;
  options.with3D = true;
  options.width = 800;
  options.height = 600;
  wexo_game_test::GameTestApp test(options);
  ASSERT_EQ(test.displayResult, Wexo::RESULT_OK);
  ExpectOnePresentPerReport(test);
}

// Builds the window and the display by hand, because the 2D path needs a display that was
// initialised with 3D switched off.
TEST(LoadLevelPresents, EachReportPresentsOneFrameWithout3D) {
  wexo_game_test::GameTestApp test;
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "LoadLevel2D";
  w32::RegisterClassA(&windowClass);
  const w32::HWND window = w32::CreateWindowExA(0, "LoadLevel2D", "game", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0, 800,
                                                600, nullptr, nullptr, nullptr, nullptr);
  test.app->width = 800;
  test.app->height = 600;
  // Detection and the stored setting are both turned off, so neither can switch 3D back on. The
  // flag is checked again after Init.
  test.app->autoDetect3D = false;
  test.app->hardware3DFromSettings = false;
  test.app->display = new Wexo::DDInterface(test.app.get());
  test.app->display->mIs3D = false;
  ASSERT_EQ(test.app->display->Init(window, true), Wexo::RESULT_OK);
  ASSERT_FALSE(test.app->display->mIs3D);
  ExpectOnePresentPerReport(test);
  // The display was initialised on this window, so the application that holds it goes before the
  // window does.
  test.app.reset();
  w32::DestroyWindow(window);
}

}  // namespace
