// The options dialog (volumes, display mode, cursor, the dialogs it opens), the key captions of
// the controls dialog, and the key-change dialog that takes a released key.

#include <gtest/gtest.h>

#include <string>

#include "base/KeyNames.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjCheckbox.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/layout/sText.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CDialogOptions.h"
#include "tests/game/screens/MenuTestKit.h"

namespace {

using Wexo::CDialogControls;
using Wexo::CDialogKeyChange;
using Wexo::CDialogOptions;

// Loads one layout with the options, controls, key-change and credits dialogs and opens them over
// the splash screen. The tests call the dialogs' handlers directly and compare three things that
// have to agree: what the element shows, what the application uses and what the profile stores.
// Each dialog needs 51 updates after Show before it is used, and about the same again after
// closing before it is gone. Without a profile the same handlers write into a scratch profile.
class OptionsTest : public wexo_menu_test::MenuTest {
 protected:
  OptionsTest() {
    Wexo::LayoutWriter writer;
    auto& options = writer.AddSection("dlgOptions").Node("dlgOptions", 1, 0);
    // A delta of 1 brings a bar to its value in one update.
    options.Child("barSound", 3, 1)
        .Prop("_intWidth", "100")
        .Prop("_intHeight", "10")
        .Prop("_floatDelta", "1");
    options.Child("barMusic", 3, 1)
        .Prop("_floatDelta", "1")
        .Prop("_intY", "20")
        .Prop("_intWidth", "100")
        .Prop("_intHeight", "10");
    options.Child("btnChkScreen", 5, 1);
    options.Child("btnChkCursor", 5, 1);
    auto& controls = writer.AddSection("dlgControls").Node("dlgControls", 1, 0);
    // One button per action, in the order of the name table, so an index into that table names
    // both the action and its button.
    for (const char* name : Wexo::kActionButtonNames) controls.Child(name, 5, 0);
    auto& change = writer.AddSection("dlgKeyChange").Node("dlgKeyChange", 1, 0);
    change.Child("txtTitle", 4, 0).Prop("_keyText", "dlgKeyChange");
    change.Child("txtKey", 4, 0);
    writer.AddTextEntry({{"key", "dlgKeyChange"}, {"text", "New key for"}});
    // The title of the key-change dialog is joined from two entries, "New key for" and this one,
    // which gives "New key for Jump".
    writer.AddTextEntry({{"key", "key_jump"}, {"text", "Jump"}});
    writer.AddSection("dlgCredits").Node("dlgCredits", 1, 0);
    writer.AddTextEntry({{"key", "txtCurrKey"}, {"text", "Now:"}});
    Load(writer);
    Start(Wexo::SCREEN_SPLASH);
  }
  // Finds an element of the dialog by name. The result is null when the object is of another type.
  template <typename T>
  T* Element(Wexo::CBaseDialog* dialog, const char* name) {
    return dynamic_cast<T*>(Wexo::FindObject(name, dialog->mObjects));
  }
  // Show registers the dialog with the application, where GetDialog finds it by its number. The
  // tests do not delete it: after a close and its fade-out the application no longer lists it.
  CDialogOptions* OpenOptions() {
    auto* dialog = new CDialogOptions("dlgOptions", 101);
    dialog->Show();
    Updates(51);
    return dialog;
  }
  CDialogControls* OpenControls() {
    auto* dialog = new CDialogControls("dlgControls", 114);
    dialog->Show();
    Updates(51);
    return dialog;
  }
  std::string Caption(CDialogControls* dialog, int action) {
    return Element<Wexo::sObjButton>(dialog, Wexo::kActionButtonNames[action])->mCaption;
  }
  // Presses the mouse at that share of the bar's width.
  static void Drag(Wexo::sObjectBar* bar, float share) {
    // For a bar 100 wide, a share of 0.25 presses 25 pixels from its left edge, and 2 pixels down
    // is still inside its height of 10. The release at (0, 0) must not change the value.
    bar->MouseDown(bar->mX + static_cast<int>(share * bar->mWidth), bar->mY + 2, 1);
    bar->MouseUp(0, 0, 1);
  }
};

// The bars start from the profile's volumes. Each press then has to reach the profile and the
// application without waiting for the dialog to close.
TEST_F(OptionsTest, TheSlidersMoveTheVolumesAtOnceIntoTheApplicationAndTheProfile) {
  Wexo::PlayerProfile& tom = NewProfile("Tom");
  tom.musicVolume = 0.3f;
  tom.soundVolume = 0.9f;
  CDialogOptions* dialog = OpenOptions();
  EXPECT_TRUE(dialog->soundBar->mInteractive);
  EXPECT_TRUE(dialog->musicBar->mInteractive);
  EXPECT_FLOAT_EQ(dialog->soundBar->GetValue(), 0.9f);
  EXPECT_FLOAT_EQ(dialog->musicBar->GetValue(), 0.3f);

  Drag(dialog->musicBar, 0.25f);
  EXPECT_FLOAT_EQ(tom.musicVolume, 0.25f);
  EXPECT_DOUBLE_EQ(app.app->GetMusicVolume(), 0.25);
  Drag(dialog->soundBar, 0.5f);
  EXPECT_FLOAT_EQ(tom.soundVolume, 0.5f);
  EXPECT_DOUBLE_EQ(app.app->GetSfxVolume(), 0.5);

  // Closing keeps what was changed.
  dialog->OnClick("btnClose");
  // After the fade-out the dialog is gone, and the changed volume is still in the profile.
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(101), nullptr);
  EXPECT_FLOAT_EQ(tom.musicVolume, 0.25f);
}

// A checked box means the opposite of its setting: a window instead of full screen, and the
// system's cursor instead of the game's own.
TEST_F(OptionsTest, TheBoxesShowTheInverseFlagsAndSwitchDisplayAndCursor) {
  Wexo::PlayerProfile& tom = NewProfile("Tom");
  // The two settings start out different, so a mix-up of the two boxes would show in the first
  // pair of checks.
  app.app->fullScreenSetting = true;
  app.app->customCursorSetting = false;
  CDialogOptions* dialog = OpenOptions();
  EXPECT_FALSE(dialog->screenBox->IsChecked());
  EXPECT_TRUE(dialog->cursorBox->IsChecked());

  dialog->OnCheck("btnChkScreen", true);
  EXPECT_FALSE(app.app->fullScreenSetting);
  EXPECT_EQ(tom.fullScreen, 0);
  EXPECT_TRUE(app.app->windowed);
  // The null host's display falls back to a window when full screen is asked of it: the
  // profile keeps the player's choice, the flag the mode the game runs in.
  dialog->OnCheck("btnChkScreen", false);
  EXPECT_EQ(tom.fullScreen, 1);
  EXPECT_TRUE(app.app->windowed);
  EXPECT_FALSE(app.app->fullScreenSetting);

  // Clearing the box turns the game's cursor on in the setting, in the profile and in the
  // application at the same time.
  dialog->OnCheck("btnChkCursor", false);
  EXPECT_TRUE(app.app->customCursorSetting);
  EXPECT_EQ(tom.customCursor, 1);
  EXPECT_TRUE(app.app->customCursors);
  dialog->OnCheck("btnChkCursor", true);
  EXPECT_EQ(tom.customCursor, 0);
  EXPECT_FALSE(app.app->customCursors);
}

// Alt+Enter switches the mode with the options open (here from full screen into a window, as
// its key does): the window box shows the new mode at once.
TEST_F(OptionsTest, TheWindowBoxFollowsAModeSwitchWhileOpen) {
  NewProfile("Tom");
  // The starting mode is set by hand so that the switch below is a real change into a window.
  app.app->windowed = false;
  app.app->fullScreenSetting = true;
  CDialogOptions* dialog = OpenOptions();
  ASSERT_FALSE(dialog->screenBox->IsChecked());
  app.app->ChangeDisplayMode(true);
  ASSERT_TRUE(app.app->windowed);
  EXPECT_TRUE(dialog->screenBox->IsChecked());
  EXPECT_FALSE(app.app->fullScreenSetting);
}

// Credits and controls open on top and leave mClickedName empty, so the options stay open. Any
// other name is recorded there, which is what closes the dialog.
TEST_F(OptionsTest, TheButtonsOpenCreditsAndControlsAndAnyOtherCloses) {
  NewProfile("Tom");
  CDialogOptions* dialog = OpenOptions();
  dialog->OnClick("btnCredits");
  EXPECT_NE(app.app->GetDialog(111), nullptr);
  dialog->OnClick("btnControls");
  EXPECT_NE(DialogOf<CDialogControls>(114), nullptr);
  EXPECT_TRUE(dialog->mClickedName.empty());
  dialog->OnClick("btnBack");
  EXPECT_EQ(dialog->mClickedName, "btnBack");
}

// GameProfile still returns an object when no player exists. Changes land in it, and the profile
// count stays at 0.
TEST_F(OptionsTest, WithoutAProfileOnlyTheScratchProfileChanges) {
  CDialogOptions* dialog = OpenOptions();
  Drag(dialog->musicBar, 0.25f);
  dialog->OnCheck("btnChkScreen", true);
  EXPECT_FLOAT_EQ(Wexo::GameProfile().musicVolume, 0.25f);
  EXPECT_EQ(Wexo::ProfileCount(), 0);
  CDialogControls* controls = OpenControls();
  controls->SetKey(4, 65);
  EXPECT_EQ(Wexo::GameProfile().keys[4], 65);
  EXPECT_EQ(Wexo::ProfileCount(), 0);
}

TEST_F(OptionsTest, ANewProfileShowsTheDefaultKeysInActionOrder) {
  NewProfile("Tom");
  CDialogControls* dialog = OpenControls();
  // The virtual key codes of left, right, up, down, space, control and shift. Their order has to
  // follow the action indexes, so entry 4 is the jump key.
  const int codes[] = {37, 39, 38, 40, 32, 17, 16};
  for (int i = 0; i < Wexo::kActionCount; ++i) {
    EXPECT_EQ(Caption(dialog, i), "< " + Wexo::VirtualKeyName(codes[i]) + " >") << i;
  }
  EXPECT_EQ(Caption(dialog, 0), "< LEFT >");
}

// The dialog shows each key it accepts at once, but the profile and the caption change only on
// "btnYes".
TEST_F(OptionsTest, TheKeyChangeTakesAReleasedKeyAndBindsItOnlyOnYes) {
  Wexo::PlayerProfile& tom = NewProfile("Tom");
  CDialogControls* controls = OpenControls();
  struct Case {
    const char* title;
    std::vector<int> released;
    const char* answer;
    int bound;
    const char* shown;
  };
  // The last accepted key counts. In the second case 66 is taken and 27, Escape, is then ignored,
  // so B is shown and bound. With no key released, the current binding, 32, stays in place.
  const Case cases[] = {
      {"a released A is bound", {65}, "btnYes", 65, "Now: < A > "},
      {"Escape is never taken", {66, 27}, "btnYes", 66, "Now: < B > "},
      {"nothing released keeps the key", {}, "btnYes", 32, "Now: < SPACE > "},
      {"another answer binds nothing", {67}, "btnNo", 32, "Now: < C > "},
      // Two actions may share a key, and a code without a name can be bound.
      {"a shared key", {37}, "btnYes", 37, "Now: < LEFT > "},
      {"an unnamed code", {255}, "btnYes", 255, "Now: < UNKNOWN > "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Every case starts again from Space, in the profile as well as on the button's caption, so a
    // binding from the case before cannot pass as this one's result.
    tom.keys[4] = 32;
    controls->SetKey(4, 32);
    controls->OnClick("btnJump");
    auto* change = DialogOf<CDialogKeyChange>(115);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->actionIndex, 4);
    // The key-change dialog keeps a link to the controls dialog that opened it, and through it the
    // new caption gets back to the button.
    EXPECT_EQ(change->controlsDialog.Get(), controls);
    EXPECT_EQ(Element<Wexo::sText>(change, "txtTitle")->mText, "New key for Jump");
    // The dialog has to be fully faded in before keys are released to it.
    Updates(51);
    for (int key : c.released) change->KeyUp(key);
    EXPECT_EQ(Element<Wexo::sText>(change, "txtKey")->mText, c.shown);
    change->OnClick(c.answer);
    Updates(51);
    EXPECT_EQ(app.app->GetDialog(115), nullptr);
    // The stored code and the caption are checked separately, since a refused change has to leave
    // both on Space.
    EXPECT_EQ(tom.keys[4], c.bound);
    EXPECT_EQ(Caption(controls, 4), Wexo::KeyCaption(c.bound));
  }
  EXPECT_EQ(Wexo::KeyCaption(65), "< A >");
}

}  // namespace
