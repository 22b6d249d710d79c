/*
 * Lets the player choose, create and delete profiles through dialogs that change the profile store
 * directly and then rebuild what is shown from it. CDialogPlayer opens the name and delete dialogs
 * with itself as caller, and both call its FillList from their OnDone. CDialogName creates the
 * profile already at the click, while CDialogDelete removes it only in OnDone. The main menu's
 * greeting is refreshed when the player list is done, or by a name dialog that has no caller.
 */
#include "game/screens/menus/CDialogPlayer.h"

#include <cstring>

#include "game/screens/menus/ScreenHost.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sEditBox.h"
#include "game/screens/layout/sListBox.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CMainMenu.h"

namespace Wexo {

namespace {

constexpr int kEnterKey = 13;
constexpr int kScrollStep = 32;

void RefreshWelcome() {
  if (CMainMenu* menu = FindMainMenu()) menu->ShowWelcome();
}

// A name may fill its whole array without a terminator, so the search for its end stops at the
// array's size.
std::string ProfileName(const PlayerProfile& profile) {
  return std::string(profile.name, strnlen(profile.name, sizeof(profile.name)));
}

}  // namespace

// ---- Player list ------------------------------------------------------------------------------

CDialogPlayer::CDialogPlayer(const std::string& sectionName, int dialogId)
    : CBaseDialog(sectionName, dialogId, nullptr) {}

CDialogPlayer::~CDialogPlayer() = default;

void CDialogPlayer::OnAttached(WidgetManager* manager) {
  CBaseDialog::OnAttached(manager);
  // Looked up after the base has attached the dialog; until then list is null and FillList returns
  // at once.
  list = dynamic_cast<sListBox*>(FindObject("listPlayers", mObjects));
  FillList();
}

void CDialogPlayer::FillList() {
  if (list == nullptr) return;
  // FillList runs again after each creation or deletion, and without this the names would be
  // listed twice.
  list->Clear();
  for (int i = 0; i < ProfileCount(); ++i) list->AddItem(ProfileName(*ProfileAt(i)));
  // A negative position means that no profile is current, and nothing is selected.
  if (CurrentProfilePosition() >= 0) list->Select(CurrentProfilePosition());
}

void CDialogPlayer::OnClick(std::string name) {
  if (!mClickedName.empty()) return;
  // Also decides the last branch: with no profile "btnDelete" fails its own test, falls through to
  // there and is dropped.
  const bool empty = ProfileCount() == 0;
  if (name == "btnCreate") {
    (new CDialogName("dlgName", 103, this))->Show();
  } else if (name == "btnDelete" && !empty) {
    (new CDialogDelete("dlgDelete", 104, this))->Show();
  } else if (name == "btnUp") {
    if (list != nullptr) list->ScrollUp(kScrollStep);
  } else if (name == "btnDown") {
    if (list != nullptr) list->ScrollDown(kScrollStep);
  } else if (!empty) {
    // Without a profile the list cannot be left: only creating one leads on.
    CBaseDialog::OnClick(name);
  }
}

void CDialogPlayer::OnSelect(std::string name, std::string text) {
  // Choosing a row switches the profile at once, without waiting for the dialog to close.
  if (name == "listPlayers") SelectProfile(text.c_str());
}

void CDialogPlayer::OnDone(std::string name) {
  // The current profile may have changed or gone while the list was open.
  RefreshWelcome();
  CBaseDialog::OnDone(name);
}

// ---- Name entry -------------------------------------------------------------------------------

CDialogName::CDialogName(const std::string& sectionName, int dialogId, Widget* caller)
    : CBaseDialog(sectionName, dialogId, caller) {}

CDialogName::~CDialogName() = default;

void CDialogName::OnAttached(WidgetManager* manager) {
  CBaseDialog::OnAttached(manager);
  edit = dynamic_cast<sEditBox*>(FindObject("editName", mObjects));
  if (edit != nullptr) edit->SetText("");
}

void CDialogName::OnClick(std::string name) {
  // Once the closing fade has begun the name is stored: a second click or Enter would find it
  // taken and open the duplicate message over a dialog about to go.
  if (!mClickedName.empty() || edit == nullptr) return;
  const std::string text = edit->GetText();
  // An empty field keeps the dialog open, as the click never reaches the base.
  if (text.empty()) return;
  // A new profile starts with the display and cursor choices in force now; without a host both
  // count as chosen.
  const bool fullScreen = gScreenHost == nullptr || gScreenHost->FullScreenChosen();
  const bool customCursor = gScreenHost == nullptr || gScreenHost->CustomCursorChosen();
  if (CreateProfile(text.c_str(), fullScreen, customCursor)) {
    CBaseDialog::OnClick(name);
  } else {
    (new CDialogDublicate("dlgDublicate", 105, this))->Show();
  }
}

void CDialogName::KeyUp(int key) {
  if (key == kEnterKey) {
    // Enter takes the same path as the button, with the same checks, and is not passed to the
    // base.
    OnClick("btnYes");
    return;
  }
  CBaseDialog::KeyUp(key);
}

void CDialogName::OnDone(std::string name) {
  // A player list is refilled here and refreshes the greeting itself when it is done; with no
  // caller the greeting is refreshed directly.
  if (auto* player = dynamic_cast<CDialogPlayer*>(mCaller.Get())) {
    player->FillList();
  } else if (mCaller.Get() == nullptr) {
    RefreshWelcome();
  }
  CBaseDialog::OnDone(name);
}

// ---- Delete -----------------------------------------------------------------------------------

CDialogDelete::CDialogDelete(const std::string& sectionName, int dialogId, Widget* caller)
    : CBaseDialog(sectionName, dialogId, caller) {
  auto* title = dynamic_cast<sText*>(FindObject("txtTitle", mObjects));
  const PlayerProfile* profile = CurrentProfile();
  // For a profile "abc" the title gains "abc"? in quotes; without a current profile it keeps the
  // layout's words.
  if (title != nullptr && profile != nullptr) title->mText += " \"" + ProfileName(*profile) + "\"?";
}

void CDialogDelete::OnDone(std::string name) {
  if (name == "btnYes") {
    if (const PlayerProfile* profile = CurrentProfile()) {
      // Copied first, so that the name given to DeleteProfile does not point into the entry being
      // removed.
      const std::string current = ProfileName(*profile);
      DeleteProfile(current.c_str());
    }
  }
  if (auto* player = dynamic_cast<CDialogPlayer*>(mCaller.Get())) player->FillList();
  CBaseDialog::OnDone(name);
}

}  // namespace Wexo
