// The screen base: repaint pacing by the scene fade, presses through the focused child of the
// section's root, wheel, keys to every object, hover that follows a moved button, and a screen
// on an unknown section.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/screens/layout/sObjButton.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/CFade.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::CFade;
using Wexo::sObjButton;

// Logs the presses no layout object took.
class TestMenu : public Wexo::CBaseMenu {
 public:
  using CBaseMenu::CBaseMenu;
  void OnMouseDown(int x, int y, int code) override {
    log.push_back("down " + std::to_string(x) + " " + std::to_string(y) + " " +
                  std::to_string(code));
  }
  void OnMouseUp(int x, int y, int code) override {
    log.push_back("up " + std::to_string(x) + " " + std::to_string(y) + " " +
                  std::to_string(code));
  }
  std::vector<std::string> log;
};

// An object that logs what reaches it.
struct LoggingObject : Wexo::sObject {
  void KeyDown(int key) override { log.push_back("KeyDown " + std::to_string(key)); }
  void KeyChar(char c) override { log.push_back(std::string("KeyChar ") + c); }
  void MouseWheel(int x, int y, int delta) override {
    log.push_back("Wheel " + std::to_string(x) + " " + std::to_string(y) + " " +
                  std::to_string(delta));
  }
  std::vector<std::string> log;
};

class ScreenBase : public ::testing::Test {
 protected:
  void SetUp() override {
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnTest");
    root.Child("b1", 5, 2).Prop("_intWidth", "50").Prop("_intHeight", "20");
    root.Child("b2", 5, 2).Prop("_intX", "100").Prop("_intWidth", "50").Prop("_intHeight", "20");
    ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
    app = std::make_unique<Wexo::GameApp>(std::make_unique<wexo_game_test::RecordingServices>());
    manager = app->GetToolkitWidgetManager();
    app->StartScenes(Wexo::SCREEN_MAIN_MENU);
    menu = std::make_unique<TestMenu>("mnTest");
    menu->Resize(0, 0, app->width, app->height);
    manager->AddWidget(menu.get());
  }
  void TearDown() override {
    if (menu != nullptr) manager->RemoveWidget(menu.get());
  }
  sObjButton* Button(int index) { return dynamic_cast<sObjButton*>(menu->mObjects.at(index)); }

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-menu"};
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<Wexo::GameApp> app;
  Wexo::WidgetManager* manager = nullptr;
  std::unique_ptr<TestMenu> menu;
};

TEST_F(ScreenBase, RepaintsEveryUpdateWhileTheFadeRunsAndEverySecondWhenIdle) {
  struct Case {
    int state;
    std::uint32_t countAfter;
    bool repaints;
  };
  const Case cases[] = {{CFade::FADE_IDLE, 3, false}, {CFade::FADE_IDLE, 4, true},
                        {CFade::FADE_IN, 3, true},    {CFade::FADE_OUT, 5, true},
                        {CFade::FADE_OUT, 6, true}};
  for (const Case& c : cases) {
    app->fade->mState = c.state;
    menu->mUpdateCount = c.countAfter - 1;
    menu->mDirty = false;
    menu->Update();
    EXPECT_EQ(menu->mUpdateCount, c.countAfter);
    EXPECT_EQ(menu->mDirty, c.repaints) << "state " << c.state << " count " << c.countAfter;
  }
}

TEST_F(ScreenBase, PressesGoToTheFocusedButtonOrToTheScreen) {
  ASSERT_EQ(menu->mObjects.size(), 3u);
  // Over b1: it takes the focus of the root and the press.
  menu->MouseMove(10, 10);
  ASSERT_EQ(menu->mObjects[0]->mFocusedChild, Button(1));
  menu->mDirty = false;
  menu->MouseDownCode(10, 10, 1);
  menu->MouseUpCode(10, 10, 1);
  EXPECT_TRUE(menu->mDirty);
  EXPECT_TRUE(menu->log.empty());
  // A right press is refused by the focused button and passes on.
  menu->MouseDownCode(10, 10, -1);
  // Beside every button: no focused child, the screen gets the press as it came.
  menu->MouseMove(300, 250);
  EXPECT_EQ(menu->mObjects[0]->mFocusedChild, nullptr);
  menu->MouseDownCode(300, 250, 2);
  menu->MouseUpCode(300, 250, 3);
  EXPECT_EQ(menu->log, (std::vector<std::string>{"down 10 10 -1", "down 300 250 2", "up 300 250 3"}));
}

TEST_F(ScreenBase, AnUnknownSectionGivesAnEmptyScreenThatPassesEverythingOn) {
  TestMenu empty("mnMissing");
  EXPECT_TRUE(empty.mObjects.empty());
  empty.MouseDownCode(1, 2, 1);
  empty.MouseUpCode(3, 4, -2);
  EXPECT_EQ(empty.log, (std::vector<std::string>{"down 1 2 1", "up 3 4 -2"}));
  // The wheel only invalidates.
  empty.mDirty = false;
  empty.MouseWheel(-3);
  EXPECT_TRUE(empty.mDirty);
  empty.Update();
  empty.Update();
  EXPECT_EQ(empty.mUpdateCount, 2u);
  Wexo::MemoryImage image;
  image.Create(8, 8);
  Wexo::Graphics g(&image);
  empty.Draw(&g);
}

TEST_F(ScreenBase, KeysReachHiddenObjectsAndTheWheelTheFocusedChild) {
  auto* root = menu->mObjects[0];
  LoggingObject hidden;
  hidden.mVisible = false;
  hidden.mParent = root;
  menu->mObjects.push_back(&hidden);
  menu->KeyDown(65, false);
  menu->KeyChar('a');
  root->mFocusedChild = &hidden;
  menu->MouseWheel(2);
  root->mFocusedChild = nullptr;
  menu->mObjects.pop_back();
  EXPECT_EQ(hidden.log, (std::vector<std::string>{"KeyDown 65", "KeyChar a", "Wheel 0 0 2"}));
}

TEST_F(ScreenBase, AButtonMovedUnderAStillPointerTurnsHoverOnlyWhileTheScreenHasTheFocus) {
  manager->mLastMouseX = 110;
  manager->mLastMouseY = 10;
  sObjButton* b1 = Button(1);
  b1->mX = 100;
  b1->mHit = Wexo::Rect(100, 0, 50, 20);
  Button(2)->SetVisible(false);
  menu->mHasFocus = false;
  menu->Update();
  EXPECT_EQ(b1->mState, sObjButton::kNormal);
  manager->mHasFocus = true;
  manager->SetFocus(menu.get());
  ASSERT_TRUE(menu->mHasFocus);
  menu->Update();
  EXPECT_EQ(b1->mState, sObjButton::kHover);
}

// A dialog opened over the screen takes the focus: the button under the pointer no longer shows
// hover behind it, and takes it again when the screen has the focus back. The application's
// own loss of focus changes nothing (a demo plays back without it).
TEST_F(ScreenBase, AButtonIsNotLeftLitBehindADialog) {
  manager->mHasFocus = true;
  manager->SetFocus(menu.get());
  manager->mLastMouseX = 10;
  manager->mLastMouseY = 10;
  menu->Update();
  sObjButton* b0 = Button(1);
  ASSERT_EQ(b0->mState, sObjButton::kHover);
  // Another program's window in front is no dialog: the button stays as the pointer left it.
  manager->LostAppFocus();
  menu->Update();
  EXPECT_EQ(b0->mState, sObjButton::kHover);
  manager->GotAppFocus();
  TestMenu dialog("mnTest");
  dialog.Resize(0, 0, app->width, app->height);
  manager->AddWidget(&dialog);
  manager->SetFocus(&dialog);
  ASSERT_FALSE(menu->mHasFocus);
  menu->Update();
  EXPECT_EQ(b0->mState, sObjButton::kNormal);
  EXPECT_EQ(menu->mObjects.front()->mFocusedChild, nullptr);
  manager->SetFocus(menu.get());
  menu->Update();
  EXPECT_EQ(b0->mState, sObjButton::kHover);
  manager->RemoveWidget(&dialog);
}

// A screen takes presses only once it has been in view, no fade bringing it in, for the gate's
// count of updates; a press it refused stays refused through its repeats and its release, and a
// key taken before the focus went elsewhere is forgotten.
TEST_F(ScreenBase, TakesPressesOnlyOnceFullyInViewForTheGatesCount) {
  constexpr int kKey = 0x0D;
  app->fade->mState = CFade::FADE_IN;
  for (int i = 0; i < 2 * Wexo::PressGate::kShownUpdates; ++i) menu->Update();
  EXPECT_FALSE(menu->TakesKey(kKey, true, false)) << "taken while the fade brings it in";
  EXPECT_FALSE(menu->TakesButton(1, true));
  app->fade->mState = CFade::FADE_IDLE;
  for (int i = 1; i < Wexo::PressGate::kShownUpdates; ++i) menu->Update();
  EXPECT_FALSE(menu->TakesKey(kKey, true, false)) << "taken an update early";
  menu->Update();
  EXPECT_FALSE(menu->TakesKey(kKey, true, true)) << "the repeat of a refused press";
  EXPECT_FALSE(menu->TakesKey(kKey, false, false)) << "the release of a refused press";
  EXPECT_TRUE(menu->TakesKey(kKey, true, false));
  EXPECT_TRUE(menu->TakesKey(kKey, true, true));
  EXPECT_TRUE(menu->TakesButton(1, true));
  menu->GotFocus();
  EXPECT_FALSE(menu->TakesKey(kKey, false, false)) << "a release of a press made elsewhere";
  EXPECT_FALSE(menu->TakesButton(1, false));
}

// The characters a key press brings are typed only where the press itself was taken.
TEST(PressGate, TheCharactersOfARefusedPressAreRefusedToo) {
  Wexo::PressGate gate;
  EXPECT_FALSE(gate.TakeKey('A', true, false));
  EXPECT_FALSE(gate.TakeChar()) << "typed before the screen was in view";
  for (int i = 0; i < Wexo::PressGate::kShownUpdates; ++i) gate.Count(true);
  EXPECT_FALSE(gate.TakeKey('A', true, true)) << "a repeat of the refused press";
  EXPECT_FALSE(gate.TakeChar()) << "the repeat's character";
  EXPECT_TRUE(gate.TakeKey('B', true, false));
  EXPECT_TRUE(gate.TakeChar());
  EXPECT_FALSE(gate.TakeKey(-1, true, false)) << "a key the gate tracks not";
  EXPECT_FALSE(gate.TakeChar()) << "its character";
  EXPECT_TRUE(gate.TakeKey('C', true, false));
  EXPECT_TRUE(gate.TakeChar());
}

}  // namespace
