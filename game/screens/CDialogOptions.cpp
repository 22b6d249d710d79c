/*
 * Holds the button names of the player's actions and the options, controls and key-change dialogs.
 * Clicks and key releases go on to CBaseDialog, while the slider, checkbox and SetKey handlers
 * change nothing.
 */
#include "game/screens/CDialogOptions.h"

namespace Wexo {

// A name's position is its index, so the order matters: entry 4 is "btnJump".
const char* const kActionButtonNames[kActionCount] = {"btnLeft", "btnRight", "btnUp",  "btnDown",
                                                      "btnJump", "btnSlink", "btnWalk"};
std::string KeyCaption(int) { return {}; }

CDialogOptions::CDialogOptions(const std::string& sectionName, int dialogId)
    : CBaseDialog(sectionName, dialogId, nullptr) {}
CDialogOptions::~CDialogOptions() = default;
void CDialogOptions::OnSlide(std::string, float) {}
void CDialogOptions::OnCheck(std::string, bool) {}
void CDialogOptions::OnClick(std::string name) { CBaseDialog::OnClick(std::move(name)); }

CDialogControls::CDialogControls(const std::string& sectionName, int dialogId)
    : CBaseDialog(sectionName, dialogId, nullptr) {}
CDialogControls::~CDialogControls() = default;
void CDialogControls::OnClick(std::string name) { CBaseDialog::OnClick(std::move(name)); }
void CDialogControls::SetKey(int, int) {}

// pendingKey starts as the key passed in, so it holds a value even before ShowPendingKey is
// called.
CDialogKeyChange::CDialogKeyChange(const std::string& sectionName, int dialogId,
                                   CDialogControls* controls, int index, int currentKey)
    : CBaseDialog(sectionName, dialogId, nullptr),
      controlsDialog(controls),
      actionIndex(index),
      pendingKey(currentKey) {}
CDialogKeyChange::~CDialogKeyChange() = default;
// Replaces the pending code only; no binding changes here.
void CDialogKeyChange::ShowPendingKey(int code) { pendingKey = code; }
void CDialogKeyChange::KeyUp(int key) { CBaseDialog::KeyUp(key); }
void CDialogKeyChange::OnClick(std::string name) { CBaseDialog::OnClick(std::move(name)); }

}  // namespace Wexo
