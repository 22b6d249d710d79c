// The profile dialogs: creating a profile from the name dialog (empty, taken, and a second
// click while it closes), the player list with selection, deletion, creation and scrolling,
// and the list that cannot be left without a profile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sEditBox.h"
#include "game/screens/layout/sListBox.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CDialogPlayer.h"
#include "tests/game/screens/MenuTestKit.h"

namespace {

using Wexo::CDialogName;
using Wexo::CDialogPlayer;

// Drives the profile dialogs through their own handlers and checks the result in the profile
// store, the current profile and the list widget. The constructor loads a minimal layout for each
// dialog and then starts a screen; the tests open a dialog, feed it keys or clicks, and run
// updates so that it can finish opening or closing. Dialogs opened by other dialogs are found by
// number: 103 asks for a name, 104 confirms a deletion, 105 reports a duplicate, 106 is the player
// list. An empty mClickedName means that no answer has been accepted yet.
class ProfileDialogsTest : public wexo_menu_test::MenuTest {
 protected:
  ProfileDialogsTest() {
    Wexo::LayoutWriter writer;
    writer.AddSection("dlgName").Node("dlgName", 1, 0).Child("editName", 6, 2);
    writer.AddSection("dlgPlayer").Node("dlgPlayer", 1, 0).Child("listPlayers", 6, 1);
    writer.AddSection("dlgDelete").Node("dlgDelete", 1, 0).Child("txtTitle", 4, 0).Prop("_keyText", "dlgDelete");
    // The delete dialog builds its title from this entry: with "B" selected it becomes the entry's
    // text followed by the quoted name and a question mark.
    writer.AddTextEntry({{"key", "dlgDelete"}, {"text", "Delete the player"}});
    writer.AddSection("dlgDublicate").Node("dlgDublicate", 1, 0);
    Load(writer);
    Start(Wexo::SCREEN_SPLASH);
  }
  CDialogName* OpenName(Wexo::Widget* caller = nullptr) {
    // The tests never delete a dialog, and they leave its pointer alone once it has closed and
    // GetDialog no longer finds it.
    auto* dialog = new CDialogName("dlgName", 103, caller);
    dialog->Show();
    Updates(51);
    return dialog;
  }
  CDialogPlayer* OpenPlayers() {
    auto* dialog = new CDialogPlayer("dlgPlayer", 106);
    dialog->Show();
    Updates(51);
    return dialog;
  }
  static void Type(CDialogName* dialog, const std::string& text) { dialog->edit->SetText(text); }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < Wexo::ProfileCount(); ++i) names.emplace_back(Wexo::ProfileAt(i)->name);
    return names;
  }
  // An empty string stands for no current profile, so a comparison with a name fails instead of
  // dereferencing null.
  static std::string Current() {
    return Wexo::CurrentProfile() != nullptr ? Wexo::CurrentProfile()->name : "";
  }
};

TEST_F(ProfileDialogsTest, TheNameDialogCreatesAProfileOnceAndIgnoresAnEmptyName) {
  CDialogName* dialog = OpenName();
  ASSERT_NE(dialog->edit, nullptr);
  // The refused click leaves the dialog open and usable, which the rest of the test relies on.
  dialog->OnClick("btnYes");
  EXPECT_EQ(Wexo::ProfileCount(), 0);
  EXPECT_TRUE(dialog->mClickedName.empty());

  Type(dialog, "Tom");
  // Enter acts as "btnYes"; the second Enter and the click fall into the closing fade.
  dialog->KeyUp(13);
  dialog->KeyUp(13);
  dialog->OnClick("btnOk");
  EXPECT_EQ(Names(), std::vector<std::string>{"Tom"});
  EXPECT_EQ(Current(), "Tom");
  EXPECT_EQ(std::string(Wexo::ProfileHeader().currentName), "Tom");
  // The first accepted answer stays recorded; the later "btnOk" does not replace it.
  EXPECT_EQ(dialog->mClickedName, "btnYes");
  // A second attempt to create "Tom" would find the name taken and open dialog 105, so its absence
  // shows that the repeated input was dropped.
  EXPECT_EQ(app.app->GetDialog(105), nullptr);
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(103), nullptr);
  EXPECT_EQ(app.app->GetDialog(105), nullptr);
}

TEST_F(ProfileDialogsTest, ATakenNameOpensTheDuplicateMessageAndKeepsTheText) {
  NewProfile("Tom");
  CDialogName* dialog = OpenName();
  Type(dialog, "Tom");
  dialog->KeyUp(13);
  auto* duplicate = DialogOf<Wexo::CDialogDublicate>(105);
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->mCaller.Get(), dialog);
  EXPECT_EQ(Wexo::ProfileCount(), 1);
  EXPECT_TRUE(dialog->mClickedName.empty());
  Updates(51);
  duplicate->OnClick("btnOk");
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(105), nullptr);
  // The same name dialog is still open beneath the message, so the player can correct the text and
  // try again.
  EXPECT_EQ(DialogOf<CDialogName>(103), dialog);
  EXPECT_EQ(dialog->edit->GetText(), "Tom");

  // Names compare byte for byte.
  Type(dialog, "tom");
  dialog->OnClick("btnYes");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Tom", "tom"}));
}

TEST_F(ProfileDialogsTest, ThePlayerListSelectsAtOnceAndDeletesOnlyOnYes) {
  for (const char* name : {"A", "B", "C"}) NewProfile(name);
  ASSERT_TRUE(Wexo::SelectProfile("B"));
  CDialogPlayer* players = OpenPlayers();
  ASSERT_NE(players->list, nullptr);
  EXPECT_EQ(players->list->mItems, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(players->list->GetSelectedText(), "B");
  EXPECT_EQ(Current(), "B");

  // Any answer but "btnYes" deletes nothing and still refreshes the list.
  players->list->mItems.clear();
  players->OnClick("btnDelete");
  auto* confirm = DialogOf<Wexo::CDialogDelete>(104);
  ASSERT_NE(confirm, nullptr);
  const auto* title = dynamic_cast<const Wexo::sText*>(Wexo::FindObject("txtTitle", confirm->mObjects));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->mText, "Delete the player \"B\"?");
  Updates(51);
  confirm->OnClick("btnNo");
  Updates(51);
  // The items were cleared by hand before the question opened, so these three names can only come
  // from a refill.
  EXPECT_EQ(players->list->mItems, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Wexo::ProfileCount(), 3);

  players->OnClick("btnDelete");
  Updates(51);
  DialogOf<Wexo::CDialogDelete>(104)->OnClick("btnYes");
  Updates(51);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  // Deleting the current "B" from A, B, C makes the first remaining profile current, not "C",
  // which moved into its place.
  EXPECT_EQ(Current(), "A");
  EXPECT_EQ(players->list->mItems, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(players->list->GetSelectedText(), "A");

  // A selection is current at once, even when the list is then closed.
  players->OnSelect("listPlayers", "C");
  EXPECT_EQ(Current(), "C");
  EXPECT_EQ(std::string(Wexo::ProfileHeader().currentName), "C");
  players->OnClick("btnClose");
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(106), nullptr);
  EXPECT_EQ(Current(), "C");
}

TEST_F(ProfileDialogsTest, AnEmptyListCanOnlyCreateAndTheNewProfileIsListedSelected) {
  CDialogPlayer* players = OpenPlayers();
  // With no profiles, closing and deleting are both ignored: no answer is recorded and no
  // confirmation opens.
  players->OnClick("btnClose");
  players->OnClick("btnDelete");
  EXPECT_TRUE(players->mClickedName.empty());
  EXPECT_EQ(app.app->GetDialog(104), nullptr);

  players->OnClick("btnCreate");
  auto* name = DialogOf<CDialogName>(103);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->mCaller.Get(), players);
  Updates(51);
  Type(name, "Zed");
  name->OnClick("btnYes");
  Updates(51);
  // The test never refreshes the list itself; the new name arrives through the closing of the name
  // dialog.
  EXPECT_EQ(players->list->mItems, std::vector<std::string>{"Zed"});
  EXPECT_EQ(players->list->GetSelectedText(), "Zed");
}

TEST_F(ProfileDialogsTest, TheArrowsScrollTheListBy32Pixels) {
  CDialogPlayer* players = OpenPlayers();
  // Room for two rows of 20 pixels and ten names: 160 pixels to scroll.
  players->list->mHeight = 40;
  players->list->mRowHeight = 20;
  for (int i = 0; i < 10; ++i) players->list->AddItem("p" + std::to_string(i));
  players->list->mScroll = 0;
  players->OnClick("btnDown");
  // Scrolling down makes mScroll more negative. The steps 0, -32, -64, -32 stay short of the far
  // end at -160, so clamping plays no part here.
  EXPECT_EQ(players->list->mScroll, -32);
  players->OnClick("btnDown");
  EXPECT_EQ(players->list->mScroll, -64);
  players->OnClick("btnUp");
  EXPECT_EQ(players->list->mScroll, -32);
}

}  // namespace
