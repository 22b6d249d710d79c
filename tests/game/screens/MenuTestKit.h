#pragma once
// Shared by the tests of the main menu, the shop and their dialogs: the game application on the
// null host with a layout built by the test, layout images answered by size, profiles and the
// high-score table in memory, the scene fade put at rest, and the updates of every widget.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CFade.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/LayoutFixtures.h"
#include "widgets/WidgetManager.h"

namespace wexo_menu_test {

struct ImageSize {
  std::string key;
  int width;
  int height;
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    Wexo::ClearProfiles();
    Wexo::ClearHighScores();
    manager = app.app->GetToolkitWidgetManager();
  }
  ~MenuTest() override {
    if (app.app != nullptr) app.app->DeleteQueuedWidgets();
    Wexo::ClearProfiles();
    Wexo::ClearHighScores();
  }

  // Loads the writer's file with the images given (each key answered by an image of its size).
  void Load(Wexo::LayoutWriter& writer, const std::vector<ImageSize>& pictures = {}) {
    for (const ImageSize& picture : pictures) {
      images.Add(picture.key, picture.width, picture.height);
      writer.AddImageEntry({{"key", picture.key},
                            {"path", picture.key + ".png"},
                            {"preload", "0"},
                            {"column", "1"},
                            {"row", "1"}});
    }
    ASSERT_TRUE(Wexo::testing::LoadFixtureLayout(writer));
  }
  // The screen of that id through the application's screen switch, the fade at rest.
  void Start(int id) {
    app.app->StartScenes(id);
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
  }
  void Updates(int count) {
    for (int i = 0; i < count; ++i) manager->UpdateAllWidgets();
    app.app->DeleteQueuedWidgets();
  }
  template <typename T>
  T* DialogOf(int id) {
    return dynamic_cast<T*>(app.app->GetDialog(id));
  }
  // The fade's request since it was last at rest: "from -> to", or "" while at rest.
  std::string FadeRequest() const {
    const Wexo::CFade* fade = app.app->fade;
    if (fade == nullptr || !fade->IsFadingOut()) return "";
    return std::to_string(fade->mFrom) + " -> " + std::to_string(fade->mTo);
  }
  static Wexo::PlayerProfile& NewProfile(const char* name) {
    EXPECT_TRUE(Wexo::CreateProfile(name, true, true));
    return *Wexo::CurrentProfile();
  }
  // Whether "profile.dat" holds the profiles as they stand in memory: a save now writes the
  // bytes it has.
  static ::testing::AssertionResult FileHoldsTheProfiles() {
    const std::vector<std::uint8_t> onDisk = Wexo::testing::ReadFileBytes("profile.dat");
    if (onDisk.empty()) return ::testing::AssertionFailure() << "profile.dat not written";
    if (!Wexo::SaveProfiles()) return ::testing::AssertionFailure() << "profile.dat cannot be saved";
    if (Wexo::testing::ReadFileBytes("profile.dat") != onDisk) {
      return ::testing::AssertionFailure() << "profile.dat is behind the profiles in memory";
    }
    return ::testing::AssertionSuccess();
  }

  wexo_game_test::GameGlobalsReset globals;
  Wexo::testing::FakeLayoutImages images;
  wexo_game_test::GameTestApp app;
  Wexo::WidgetManager* manager = nullptr;
};

}  // namespace wexo_menu_test
