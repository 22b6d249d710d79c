/*
 * Builds the high-score dialog and passes its drawing and clicks, and the closing of the
 * clear-score and exit dialogs, on to CBaseDialog.
 */
#include "game/screens/CDialogHighscore.h"

namespace Wexo {

CDialogHighscore::CDialogHighscore(const std::string& sectionName, int dialogId, int rankIn)
    : CBaseDialog(sectionName, dialogId, nullptr), rank(rankIn) {}
CDialogHighscore::~CDialogHighscore() = default;
void CDialogHighscore::FillRows() {}
void CDialogHighscore::FreeRows() {}
void CDialogHighscore::Draw(Graphics* g) { CBaseDialog::Draw(g); }
void CDialogHighscore::OnClick(std::string name) { CBaseDialog::OnClick(std::move(name)); }
void CDialogClearScore::OnDone(std::string name) { CBaseDialog::OnDone(std::move(name)); }
void CDialogExit::OnDone(std::string name) { CBaseDialog::OnDone(std::move(name)); }
// The result is null for all arguments, so a caller must test it before use.
CDialogHighscore* OpenHighScoreDialog(int, bool) { return nullptr; }

}  // namespace Wexo
