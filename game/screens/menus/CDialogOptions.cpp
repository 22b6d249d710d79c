/*
 * Ties layout widgets, found by name, to the profile that GameProfile returns: the constructors
 * load the widgets from it, and the handlers write back to it and pass display and volume changes
 * to the screen host. A new key takes a longer path: CDialogControls opens CDialogKeyChange with
 * the action's index and present code, KeyUp there collects a candidate, and "btnYes" sends it
 * back through SetKey. The click handlers ignore clicks once mClickedName is set.
 */
#include "game/screens/menus/CDialogOptions.h"

#include "base/KeyNames.h"
#include "game/screens/menus/ScreenHost.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjCheckbox.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/layout/sText.h"

namespace Wexo {

namespace {

constexpr int kEscapeKey = 27;

// Gives null when the object found is not a T, so the result is tested before each use.
template <typename T>
T* Find(const std::string& name, const LayoutObjectList& list) {
  return dynamic_cast<T*>(FindObject(name, list));
}

}  // namespace

// The same index also picks the key in the profile, the title text and the button pointer, so an
// entry moved here alone would rebind the wrong action.
const char* const kActionButtonNames[kActionCount] = {"btnLeft", "btnRight", "btnUp",  "btnDown",
                                                      "btnJump", "btnSlink", "btnWalk"};
const char* const kActionTextKeys[kActionCount] = {"key_left", "key_right", "key_up",   "key_down",
                                                   "key_jump", "key_slink", "key_walk"};

std::string KeyCaption(int code) { return "< " + VirtualKeyName(code) + " >"; }

// ---- Options ----------------------------------------------------------------------------------

CDialogOptions::CDialogOptions(const std::string& sectionName, int dialogId)
    : CBaseDialog(sectionName, dialogId, nullptr) {
  soundBar = Find<sObjectBar>("barSound", mObjects);
  musicBar = Find<sObjectBar>("barMusic", mObjects);
  screenBox = Find<sObjCheckbox>("btnChkScreen", mObjects);
  cursorBox = Find<sObjCheckbox>("btnChkCursor", mObjects);
  const PlayerProfile& profile = GameProfile();
  // The bars are sliders here: without the flag the mouse never moves them.
  if (soundBar != nullptr) {
    soundBar->mInteractive = true;
    soundBar->SetValue(profile.soundVolume);
  }
  if (musicBar != nullptr) {
    musicBar->mInteractive = true;
    musicBar->SetValue(profile.musicVolume);
  }
  // Without a host there is no mode to ask for, and both boxes stay as the layout made them.
  if (gScreenHost != nullptr) {
    ShowScreenMode();
    if (cursorBox != nullptr) cursorBox->SetChecked(!gScreenHost->CustomCursorChosen());
  }
}

void CDialogOptions::ShowScreenMode() {
  // The box is the inverse of the setting: checked stands for windowed, so a full-screen game
  // leaves it clear. The cursor box is inverted in the same way.
  if (gScreenHost != nullptr && screenBox != nullptr) screenBox->SetChecked(!gScreenHost->FullScreenChosen());
}

CDialogOptions::~CDialogOptions() = default;

// The value passed in is not used: the bar is asked instead, so the profile stores what the bar
// really holds.
void CDialogOptions::OnSlide(std::string name, float) {
  PlayerProfile& profile = GameProfile();
  if (name == "barSound" && soundBar != nullptr) {
    profile.soundVolume = soundBar->GetValue();
    // The profile keeps the volume even without a host; only the audible effect needs one.
    if (gScreenHost != nullptr) gScreenHost->ApplySfxVolume(profile.soundVolume);
  } else if (name == "barMusic" && musicBar != nullptr) {
    profile.musicVolume = musicBar->GetValue();
    if (gScreenHost != nullptr) gScreenHost->ApplyMusicVolume(profile.musicVolume);
  }
}

void CDialogOptions::OnCheck(std::string name, bool checked) {
  // Unlike the volumes, these choices are not stored when there is no host.
  if (gScreenHost == nullptr) return;
  PlayerProfile& profile = GameProfile();
  if (name == "btnChkScreen") {
    // Inverted back from the box: checking it stores 0 and asks the host for a window.
    profile.fullScreen = !checked ? 1 : 0;
    gScreenHost->ChooseFullScreen(!checked);
  } else if (name == "btnChkCursor") {
    profile.customCursor = !checked ? 1 : 0;
    gScreenHost->ChooseCustomCursor(!checked);
  }
}

void CDialogOptions::OnClick(std::string name) {
  if (!mClickedName.empty()) return;
  if (name == "btnCredits") {
    (new CBaseDialog("dlgCredits", 111, nullptr))->Show();
  } else if (name == "btnControls") {
    (new CDialogControls("dlgControls", 114))->Show();
  } else {
    CBaseDialog::OnClick(name);
  }
}

// ---- Controls ---------------------------------------------------------------------------------

CDialogControls::CDialogControls(const std::string& sectionName, int dialogId)
    : CBaseDialog(sectionName, dialogId, nullptr) {
  const PlayerProfile& profile = GameProfile();
  for (int i = 0; i < kActionCount; ++i) {
    buttons[i] = Find<sObjButton>(kActionButtonNames[i], mObjects);
    // Shows the present binding in place of the layout's caption; SetKey rebuilds it after a
    // change.
    if (buttons[i] != nullptr) buttons[i]->mCaption = KeyCaption(profile.keys[i]);
  }
}

CDialogControls::~CDialogControls() = default;

void CDialogControls::OnClick(std::string name) {
  if (!mClickedName.empty()) return;
  for (int i = 0; i < kActionCount; ++i) {
    if (name == kActionButtonNames[i]) {
      (new CDialogKeyChange("dlgKeyChange", 115, this, i, GameProfile().keys[i]))->Show();
      // Returns before the base sees the click, so an action button does not count as this
      // dialog's answer.
      return;
    }
  }
  CBaseDialog::OnClick(name);
}

void CDialogControls::SetKey(int index, int code) {
  // Anything outside 0..6 is ignored before it can index the arrays.
  if (index < 0 || index >= kActionCount) return;
  GameProfile().keys[index] = code;
  if (buttons[index] != nullptr) buttons[index]->mCaption = KeyCaption(code);
}

// ---- Key change -------------------------------------------------------------------------------

CDialogKeyChange::CDialogKeyChange(const std::string& sectionName, int dialogId,
                                   CDialogControls* controls, int index, int currentKey)
    : CBaseDialog(sectionName, dialogId, controls), controlsDialog(controls), actionIndex(index) {
  // The prompt names the action whose key it changes.
  if (auto* title = Find<sText>("txtTitle", mObjects); title != nullptr && index >= 0 && index < kActionCount) {
    // Appends to the layout's own words, which is why it is done once, in the constructor; the
    // index test above guards the table access.
    title->mText += " " + GetLayoutText(kActionTextKeys[index]);
  }
  // Starting from the bound key means that "btnYes" without a key press writes the same code back.
  ShowPendingKey(currentKey);
}

CDialogKeyChange::~CDialogKeyChange() = default;

void CDialogKeyChange::ShowPendingKey(int code) {
  // Stored before the text is looked up, so the choice counts even if the layout has no "txtKey".
  pendingKey = code;
  if (auto* text = Find<sText>("txtKey", mObjects)) {
    text->mText = GetLayoutText("txtCurrKey") + " < " + VirtualKeyName(code) + " > ";
  }
}

void CDialogKeyChange::KeyUp(int key) {
  // Escape cannot be bound: it leaves the pending key as it was, and the base still gets its
  // release.
  if (key != kEscapeKey) ShowPendingKey(key);
  CBaseDialog::KeyUp(key);
}

void CDialogKeyChange::OnClick(std::string name) {
  if (!mClickedName.empty()) return;
  if (name == "btnYes") {
    // The controls dialog may have gone while this one was open; the new key is then dropped.
    if (auto* controls = dynamic_cast<CDialogControls*>(controlsDialog.Get())) {
      controls->SetKey(actionIndex, pendingKey);
    }
  }
  // Reached by every accepted click, so a button other than "btnYes" leaves the binding unchanged.
  CBaseDialog::OnClick(name);
}

}  // namespace Wexo
