// The dialog base: the opening and closing fades with their overlay, the first click winning,
// the alpha the objects keep, the one overlay fill, the framework buttons kept out of the tree,
// a dialog on an unknown section, a caller that is gone or out of the tree at Close, and the
// button that comes under a pointer at rest as screens and dialogs come and go.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CBaseDialog.h"
#include "game/screens/menus/CBaseMenu.h"
#include "graphics/Graphics.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/graphics/RecordingImage.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::DialogFade;

// Records the name its closing fade reports; the dialog is gone after the default OnDone.
class TestDialog : public Wexo::CBaseDialog {
 public:
  TestDialog(const std::string& section, Wexo::Widget* caller, std::vector<std::string>* done)
      : CBaseDialog(section, 101, caller), done_(done) {}
  void OnDone(std::string name) override {
    done_->push_back(name);
    CBaseDialog::OnDone(name);
  }

 private:
  std::vector<std::string>* done_;
};

class DialogBase : public ::testing::Test {
 protected:
  void SetUp() override {
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("dlgTest");
    root.Child("label", 4, 0).Prop("_keyText", "none");
    root.Child("btnNo", 5, 2).Prop("_intWidth", "50").Prop("_intHeight", "20");
    ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
    app = std::make_unique<Wexo::GameApp>(std::make_unique<wexo_game_test::RecordingServices>());
    manager = app->GetToolkitWidgetManager();
    manager->mHasFocus = true;
  }
  void TearDown() override { app->DeleteQueuedWidgets(); }

  TestDialog* Open(const std::string& section, Wexo::Widget* caller = nullptr) {
    auto* dialog = new TestDialog(section, caller, &done);
    dialog->Show();
    return dialog;
  }
  void Updates(int count) {
    for (int i = 0; i < count; ++i) manager->UpdateAllWidgets();
  }

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-dialog"};
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<Wexo::GameApp> app;
  Wexo::WidgetManager* manager = nullptr;
  std::vector<std::string> done;
};

TEST_F(DialogBase, FadesInOverTheOverlayAndTheObjectsKeepTheFullAlpha) {
  TestDialog* dialog = Open("dlgTest");
  ASSERT_EQ(app->GetDialog(101), dialog);
  EXPECT_EQ(manager->mFocusWidget, dialog);
  EXPECT_EQ(dialog->mWidth, 800);
  auto* label = dynamic_cast<Wexo::sText*>(dialog->mObjects.at(1));
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->mColor.mAlpha, 0);

  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  std::vector<int> overlay;
  std::vector<int> alpha;
  for (int i = 0; i < 51; ++i) {
    Updates(1);
    overlay.push_back(dialog->mFade.mOverlayAlpha);
    alpha.push_back(dialog->mFade.mAlpha);
    dialog->Draw(&g);
  }
  EXPECT_EQ(overlay[0], 5);
  EXPECT_EQ(overlay[19], 100);
  EXPECT_EQ(overlay[29], 100);
  EXPECT_EQ(alpha[49], 250);
  EXPECT_EQ(alpha[50], 255);
  EXPECT_EQ(dialog->mFade.mMode, DialogFade::IDLE);
  EXPECT_EQ(label->mColor.mAlpha, 255);
  // The framework dialog's buttons never join the tree.
  EXPECT_EQ(dialog->mYesButton->mParent, nullptr);
  EXPECT_EQ(dialog->mNoButton->mParent, nullptr);
  EXPECT_TRUE(done.empty());
}

// A dialog takes presses only once its opening fade has ended and it has stood for the gate's
// count of updates: a press meant for what was there before does not reach it.
TEST_F(DialogBase, TakesPressesOnlyOnceOpenedAndInViewForTheGatesCount) {
  constexpr int kKey = 0x0D;
  TestDialog* dialog = Open("dlgTest");
  int opening = 0;
  while (dialog->mFade.mMode == DialogFade::OPENING && opening < 1000) {
    EXPECT_FALSE(dialog->TakesKey(kKey, true, false)) << "update " << opening;
    EXPECT_FALSE(dialog->TakesKey(kKey, false, false));
    Updates(1);
    ++opening;
  }
  ASSERT_EQ(dialog->mFade.mMode, DialogFade::IDLE);
  // The update that ended the fade was the first in full view.
  Updates(Wexo::PressGate::kShownUpdates - 2);
  EXPECT_FALSE(dialog->TakesButton(1, true)) << "taken an update early";
  EXPECT_FALSE(dialog->TakesChar('x'));
  Updates(1);
  EXPECT_FALSE(dialog->TakesButton(1, false)) << "the release of a refused press";
  EXPECT_TRUE(dialog->TakesButton(1, true));
  EXPECT_TRUE(dialog->TakesButton(1, false));
  EXPECT_TRUE(dialog->TakesKey(kKey, true, false));
  EXPECT_TRUE(dialog->TakesChar('x'));
}

TEST_F(DialogBase, TheFirstClickWinsAndIsReportedWhenTheClosingFadeEnds) {
  TestDialog* dialog = Open("dlgTest");
  Updates(51);
  dialog->OnClick("btnNo");
  std::vector<int> alpha;
  for (int i = 0; i < 50; ++i) {
    if (i == 3) dialog->OnClick("btnYes");
    Updates(1);
    alpha.push_back(dialog->mFade.mAlpha);
  }
  EXPECT_EQ(alpha.front(), 250);
  EXPECT_EQ(alpha.back(), 5);
  EXPECT_EQ(dialog->mFade.mOverlayAlpha, 0);
  EXPECT_TRUE(done.empty());
  Updates(1);
  EXPECT_EQ(done, (std::vector<std::string>{"btnNo"}));
  EXPECT_EQ(app->GetDialog(101), nullptr);
}

TEST_F(DialogBase, TheOverlayIsOneFullWindowFillAndAnUnknownSectionHasNothingElse) {
  TestDialog* dialog = Open("dlgMissing");
  EXPECT_TRUE(dialog->mObjects.empty());
  Updates(20);
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  dialog->Draw(&g);
  ASSERT_EQ(image.mCalls.size(), 1u);
  EXPECT_EQ(image.mCalls[0].rfind("FillRect [0 0 800 600] 64000000", 0), 0u) << image.mCalls[0];
  // Presses with no objects are dropped; only a close from code removes it.
  dialog->MouseDownCode(5, 5, 1);
  dialog->MouseUpCode(5, 5, 1);
  dialog->Close();
  EXPECT_EQ(app->GetDialog(101), nullptr);
}

TEST_F(DialogBase, CloseFocusesOnlyALiveCallerStillInTheTree) {
  // Live and in the tree: it takes the focus back.
  auto caller = std::make_unique<Wexo::Widget>();
  manager->AddWidget(caller.get());
  Open("dlgTest", caller.get())->Close();
  EXPECT_EQ(manager->mFocusWidget, caller.get());

  // Out of the tree: the focus stays where the manager put it.
  manager->SetFocus(nullptr);
  TestDialog* dialog = Open("dlgTest", caller.get());
  manager->RemoveWidget(caller.get());
  dialog->Close();
  EXPECT_NE(manager->mFocusWidget, caller.get());

  // Deleted (the scene fade deleted the calling screen): nothing reaches the freed memory.
  manager->AddWidget(caller.get());
  dialog = Open("dlgTest", caller.get());
  Updates(51);
  dialog->OnClick("btnNo");
  manager->RemoveWidget(caller.get());
  Wexo::Widget* gone = caller.get();
  caller.reset();
  Updates(51);
  EXPECT_EQ(done, (std::vector<std::string>{"btnNo"}));
  EXPECT_NE(manager->mFocusWidget, gone);
}

// A dialog opened over another takes the focus, and with it the pointer from the buttons below:
// the one that was lit under the pointer shows at rest behind the new dialog.
TEST_F(DialogBase, AButtonIsNotLeftLitBehindADialogOverIt) {
  TestDialog* below = Open("dlgTest");
  auto* button = dynamic_cast<Wexo::sObjButton*>(below->mObjects.at(2));
  ASSERT_NE(button, nullptr);
  Updates(1);
  below->MouseMove(10, 10);
  ASSERT_EQ(button->mState, Wexo::sObjButton::kHover);
  auto* over = new Wexo::CBaseDialog("dlgTest", 102, below);
  over->Show();
  ASSERT_EQ(manager->mFocusWidget, over);
  Updates(1);
  EXPECT_EQ(button->mState, Wexo::sObjButton::kNormal);
  over->Close();
}

// The pointer stands still over the spot where every button of these screens and dialogs lies,
// while they come and go. The button under it lights once its screen or dialog is the top one;
// the buttons behind a dialog stay at rest, a hidden or disabled one never lights, and a lit
// button is no press.
enum class Comes {
  kScreen,
  kDialogOverScreen,
  kScreenUncovered,
  kDialogUncovered,
  kDialogReplaced
};
enum class Kind { kShown, kHidden, kDisabled };
struct RestCase {
  const char* what;
  Comes comes;
  Kind kind;
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.what; }

class PointerAtRest : public DialogBase, public ::testing::WithParamInterface<RestCase> {
 protected:
  static Wexo::sObjButton* ButtonOf(const Wexo::LayoutObjectList& objects) {
    return dynamic_cast<Wexo::sObjButton*>(objects.at(2));
  }
  static void Apply(Kind kind, Wexo::sObjButton* button) {
    if (kind == Kind::kHidden) button->SetVisible(false);
    if (kind == Kind::kDisabled) button->mState = Wexo::sObjButton::kDisabled;
  }
  // Opened as the game opens them: built, then shown.
  Wexo::CBaseDialog* OpenOver(Wexo::Widget* caller, int id, Kind kind) {
    auto* dialog = new Wexo::CBaseDialog("dlgTest", id, caller);
    Apply(kind, ButtonOf(dialog->mObjects));
    dialog->Show();
    Updates(1);
    return dialog;
  }
};

TEST_P(PointerAtRest, TheButtonUnderItLightsWhenItsScreenOrDialogIsOnTop) {
  const RestCase& c = GetParam();
  manager->MouseMove(10, 10);
  Wexo::CBaseMenu screen("dlgTest");
  screen.Resize(0, 0, app->width, app->height);
  Wexo::sObjButton* screenButton = ButtonOf(screen.mObjects);
  ASSERT_NE(screenButton, nullptr);
  Wexo::sObjButton* watched = screenButton;
  std::vector<Wexo::CBaseDialog*> open;
  if (c.comes == Comes::kScreen) {
    // Brought in by the scene fade, which gives it the focus only at the fade's end.
    Apply(c.kind, screenButton);
    manager->AddWidget(&screen);
    Updates(1);
  } else {
    manager->AddWidget(&screen);
    manager->SetFocus(&screen);
    Updates(1);
    ASSERT_EQ(screenButton->mState, Wexo::sObjButton::kHover);
    const Kind first = c.comes == Comes::kDialogOverScreen ? c.kind : Kind::kShown;
    open.push_back(OpenOver(&screen, 101, first));
    if (c.comes == Comes::kDialogOverScreen) watched = ButtonOf(open.back()->mObjects);
    if (c.comes == Comes::kDialogUncovered) {
      open.push_back(OpenOver(open.back(), 102, Kind::kShown));
      watched = ButtonOf(open.front()->mObjects);
    }
    EXPECT_EQ(screenButton->mState, Wexo::sObjButton::kNormal) << c.what;
    if (c.comes == Comes::kDialogReplaced) {
      // Closed and followed by another in the same update, as a dialog's end may open the next.
      open.back()->Close();
      open.pop_back();
      auto* next = new Wexo::CBaseDialog("dlgTest", 102, &screen);
      Apply(c.kind, ButtonOf(next->mObjects));
      next->Show();
      open.push_back(next);
      watched = ButtonOf(next->mObjects);
      Updates(1);
    } else if (c.comes != Comes::kDialogOverScreen) {
      Apply(c.kind, watched);
      open.back()->Close();
      open.pop_back();
      Updates(1);
    }
  }
  const int expected = c.kind == Kind::kShown      ? Wexo::sObjButton::kHover
                       : c.kind == Kind::kDisabled ? Wexo::sObjButton::kDisabled
                                                   : Wexo::sObjButton::kNormal;
  EXPECT_EQ(watched->mState, expected) << c.what;
  // Only the top one's button: the screen's stays at rest under an open dialog.
  if (!open.empty()) {
    EXPECT_EQ(screenButton->mState, Wexo::sObjButton::kNormal) << c.what;
  }
  for (Wexo::CBaseDialog* dialog : open) EXPECT_TRUE(dialog->mClickedName.empty()) << c.what;
  while (!open.empty()) {
    open.back()->Close();
    open.pop_back();
  }
  manager->RemoveWidget(&screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerAtRest,
    ::testing::Values(
        RestCase{"a new screen", Comes::kScreen, Kind::kShown},
        RestCase{"a new screen, its button hidden", Comes::kScreen, Kind::kHidden},
        RestCase{"a new screen, its button disabled", Comes::kScreen, Kind::kDisabled},
        RestCase{"a dialog opened over a screen", Comes::kDialogOverScreen, Kind::kShown},
        RestCase{"a dialog opened, its button hidden", Comes::kDialogOverScreen, Kind::kHidden},
        RestCase{"a dialog opened, its button disabled", Comes::kDialogOverScreen, Kind::kDisabled},
        RestCase{"a dialog closed over a screen", Comes::kScreenUncovered, Kind::kShown},
        RestCase{"a dialog closed, the screen's button hidden", Comes::kScreenUncovered,
                 Kind::kHidden},
        RestCase{"a dialog closed over a dialog", Comes::kDialogUncovered, Kind::kShown},
        RestCase{"a dialog closed, the one below with its button hidden", Comes::kDialogUncovered,
                 Kind::kHidden},
        RestCase{"a dialog closed, the one below with its button disabled", Comes::kDialogUncovered,
                 Kind::kDisabled},
        RestCase{"a dialog closed and another opened at once", Comes::kDialogReplaced,
                 Kind::kShown}));

}  // namespace
