/*
 * Connects the player-list, name-entry and delete dialogs to CBaseDialog, which gets their attach,
 * click, key and done events. FillList and OnSelect have no effect.
 */
#include "game/screens/CDialogPlayer.h"

namespace Wexo {

CDialogPlayer::CDialogPlayer(const std::string& sectionName, int dialogId)
    : CBaseDialog(sectionName, dialogId, nullptr) {}
CDialogPlayer::~CDialogPlayer() = default;
void CDialogPlayer::OnAttached(WidgetManager* manager) { CBaseDialog::OnAttached(manager); }
void CDialogPlayer::FillList() {}
// The name arrives by value, so it can be moved on to the base; it must not be read after that.
void CDialogPlayer::OnClick(std::string name) { CBaseDialog::OnClick(std::move(name)); }
void CDialogPlayer::OnSelect(std::string, std::string) {}
void CDialogPlayer::OnDone(std::string name) { CBaseDialog::OnDone(std::move(name)); }

// Hands its caller widget to the base, where CDialogPlayer passes null.
CDialogName::CDialogName(const std::string& sectionName, int dialogId, Widget* caller)
    : CBaseDialog(sectionName, dialogId, caller) {}
CDialogName::~CDialogName() = default;
void CDialogName::OnAttached(WidgetManager* manager) { CBaseDialog::OnAttached(manager); }
void CDialogName::OnClick(std::string name) { CBaseDialog::OnClick(std::move(name)); }
void CDialogName::KeyUp(int key) { CBaseDialog::KeyUp(key); }
void CDialogName::OnDone(std::string name) { CBaseDialog::OnDone(std::move(name)); }
void CDialogDelete::OnDone(std::string name) { CBaseDialog::OnDone(std::move(name)); }

}  // namespace Wexo
