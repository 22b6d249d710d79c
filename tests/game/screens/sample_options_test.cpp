// The options dialog of the generated sample data as a player uses it: every bar and check box
// is drawn with its pictures, each volume bar follows a drag along its row, and each check box
// shows its state.

#include <gtest/gtest.h>

#include <string>

#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjCheckbox.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CBaseDialog.h"
#include "graphics/Image.h"
#include "tests/game/screens/SampleRunKit.h"

namespace {

using Wexo::headless::ButtonEvent;
using Wexo::headless::MotionEvent;
using wexo_sample_run::SampleRun;

constexpr int kNameDialogId = 103;
constexpr int kOptionsDialogId = 101;

class SampleOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
    ASSERT_NE(run.WaitForDialog(kNameDialogId), nullptr);
    run.Type("Tom");
    run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnOptions"));
    dialog = run.WaitForDialog(kOptionsDialogId);
    ASSERT_NE(dialog, nullptr);
    // The drags below come as raw input: a player lets the dialog show before using it.
    ASSERT_TRUE(run.WaitUntilPressesTaken());
  }
  template <typename T>
  T* Find(const char* name) {
    return dynamic_cast<T*>(Wexo::FindObject(name, dialog->mObjects));
  }
  // The left button held from (x0, y) to (x1, y), through the points between.
  void Drag(int x0, int x1, int y) {
    run.Inject(MotionEvent(x0, y));
    run.RunUpdates(1);
    run.Inject(ButtonEvent(true, SDL_BUTTON_LEFT, x0, y));
    run.RunUpdates(1);
    const int step = x1 > x0 ? 10 : -10;
    for (int x = x0; step > 0 ? x < x1 : x > x1; x += step) {
      run.Inject(MotionEvent(x, y, SDL_BUTTON_LMASK));
      run.RunUpdates(1);
    }
    run.Inject(MotionEvent(x1, y, SDL_BUTTON_LMASK));
    run.RunUpdates(1);
    run.Inject(ButtonEvent(false, SDL_BUTTON_LEFT, x1, y));
    run.RunUpdates(2);
  }

  SampleRun run;
  Wexo::CBaseDialog* dialog = nullptr;
};

TEST_F(SampleOptions, EveryBarAndCheckBoxHasItsPictures) {
  for (const char* name : {"barSound", "barMusic"}) {
    auto* bar = Find<Wexo::sObjectBar>(name);
    ASSERT_NE(bar, nullptr) << name;
    EXPECT_NE(bar->mImage, nullptr) << name << ": no fill";
    EXPECT_NE(bar->mBackImage, nullptr) << name << ": no trough";
    EXPECT_NE(bar->mKnobImage, nullptr) << name << ": no knob";
  }
  for (const char* name : {"btnChkScreen", "btnChkCursor"}) {
    auto* box = Find<Wexo::sObjCheckbox>(name);
    ASSERT_NE(box, nullptr) << name;
    // The unchecked and the checked frame side by side.
    ASSERT_NE(box->mImage, nullptr) << name;
    EXPECT_EQ(box->mImage->GetColumns(), 2) << name;
  }
}

// Each volume follows the pointer held along its row, anywhere in the row's height, out past
// the bar's ends.
TEST_F(SampleOptions, EachVolumeFollowsADragAlongItsRow) {
  struct Case {
    const char* bar;
    const char* label;
    float Wexo::PlayerProfile::*volume;
  };
  for (const Case& c : {Case{"barMusic", "txtMusic", &Wexo::PlayerProfile::musicVolume},
                        Case{"barSound", "txtSound", &Wexo::PlayerProfile::soundVolume}}) {
    SCOPED_TRACE(c.bar);
    auto* bar = Find<Wexo::sObjectBar>(c.bar);
    Wexo::sObject* label = Wexo::FindObject(c.label, dialog->mObjects);
    ASSERT_TRUE(bar != nullptr && label != nullptr);
    // Near the lower edge of the row the label spans.
    const int y = label->mY + label->mHeight - 3;
    // The pointer comes from a check box, which holds the focus.
    Wexo::sObject* box = Wexo::FindObject("btnChkScreen", dialog->mObjects);
    ASSERT_NE(box, nullptr);
    run.Inject(MotionEvent(box->mX + box->mWidth / 2, box->mY + box->mHeight / 2));
    run.RunUpdates(2);
    Drag(bar->mX + bar->mWidth - 2, bar->mX - 40, y);
    EXPECT_FLOAT_EQ(Wexo::GameProfile().*c.volume, 0.0f);
    Drag(bar->mX + 2, bar->mX + bar->mWidth / 2, y);
    EXPECT_NEAR(Wexo::GameProfile().*c.volume, 0.5f, 0.01f);
    Drag(bar->mX + bar->mWidth / 2, bar->mX + bar->mWidth + 40, y);
    EXPECT_FLOAT_EQ(Wexo::GameProfile().*c.volume, 1.0f);
  }
}

// Alt+Enter switches the mode outside the options: whenever they open, the screen box shows
// the mode the game runs in.
TEST_F(SampleOptions, TheScreenBoxShowsTheModeAfterAltEnter) {
  ASSERT_TRUE(run.ClickDialog(kOptionsDialogId, "btnOk"));
  ASSERT_TRUE(run.RunUntil([&] { return run.OpenDialog(kOptionsDialogId) == nullptr; }));
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    const bool windowedBefore = run.app->windowed;
    run.Inject(Wexo::headless::KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    run.RunUpdates(2);
    run.Inject(Wexo::headless::KeyEvent(false, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    run.RunUpdates(2);
    ASSERT_NE(run.app->windowed, windowedBefore) << "Alt+Enter switched nothing";
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnOptions"));
    dialog = run.WaitForDialog(kOptionsDialogId);
    ASSERT_NE(dialog, nullptr);
    auto* box = Find<Wexo::sObjCheckbox>("btnChkScreen");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->IsChecked(), run.app->windowed);
    ASSERT_TRUE(run.ClickDialog(kOptionsDialogId, "btnOk"));
    ASSERT_TRUE(run.RunUntil([&] { return run.OpenDialog(kOptionsDialogId) == nullptr; }));
  }
}

}  // namespace
