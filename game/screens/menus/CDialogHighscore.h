#pragma once
// The high-score table as rows of rank, name and score, its clear confirmation, and the quit
// confirmation of the main menu.

#include <vector>

#include "game/screens/menus/CBaseDialog.h"

namespace Wexo {

struct sText;

class CDialogHighscore : public CBaseDialog {
 public:
  // rank: the 1-based rank a new entry took, 0 for none. Built without a caller.
  CDialogHighscore(const std::string& sectionName, int dialogId, int rank);
  ~CDialogHighscore() override;

  // Copies the three templates into every row and fills them from the table; a second call
  // frees the previous rows first.
  void FillRows();
  void Draw(Graphics* g) override;
  void OnClick(std::string name) override;

  // Set when opened from the win screen: every row but `rank` is dimmed.
  bool highlightRank = false;
  int rank = 0;
  // 1..10; and the distance between rows.
  int rowCount = 10;
  int rowPitch = 0;
  sText* numTemplate = nullptr;
  sText* nameTemplate = nullptr;
  sText* scoreTemplate = nullptr;
  // What "txtName" holds in the layout: shown for empty entries.
  std::string emptyName;
  std::vector<sText*> nameRows;
  std::vector<sText*> scoreRows;
  std::vector<sText*> numberRows;

 private:
  void FreeRows();
};

class CDialogClearScore : public CBaseDialog {
 public:
  using CBaseDialog::CBaseDialog;
  void OnDone(std::string name) override;
};

class CDialogExit : public CBaseDialog {
 public:
  using CBaseDialog::CBaseDialog;
  void OnDone(std::string name) override;
};

// Builds "dlgScore" (102) with the rank, sets the highlight when opened from the win screen and
// shows it. Returns the dialog, owned by the application once shown; null without an
// application.
CDialogHighscore* OpenHighScoreDialog(int rank, bool fromWinScreen);

}  // namespace Wexo
