/*
 * Clones three template texts of the layout once per row and draws the clones after the dialog
 * itself, since they live outside its object tree. The constructor works out row count and pitch,
 * then FillRows reads the score table; the clear confirmation calls FillRows on its caller again
 * once the scores are wiped. Draw takes each row's alpha from the dialog's fade and from the
 * highlight, which OpenHighScoreDialog sets after construction.
 */
#include "game/screens/menus/CDialogHighscore.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "game/screens/menus/ScreenHost.h"
#include "game/player/HighScores.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sText.h"
#include "game/screens/sprites/LayoutKeys.h"

namespace Wexo {

namespace {

sText* FindText(const std::string& name, const LayoutObjectList& list) {
  return dynamic_cast<sText*>(FindObject(name, list));
}

// Lets sums made in 64 bits narrow without wrapping: 3000000000 becomes 2147483647.
int Saturated(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A row of its own: the template's look and text, outside the dialog's tree.
sText* CopyRowText(const sText& templ) {
  auto* row = new sText(templ);
  // The row belongs to the dialog's vectors alone, so links brought over from the template are
  // cleared.
  row->mParent = nullptr;
  row->mFocusedChild = nullptr;
  row->mOwnerList = nullptr;
  row->mListener = nullptr;
  // FillRows hides the templates before copying them, so a copy has to be made visible again.
  row->mVisible = true;
  return row;
}

}  // namespace

CDialogHighscore::CDialogHighscore(const std::string& sectionName, int dialogId, int rankIn)
    : CBaseDialog(sectionName, dialogId, nullptr) {
  numTemplate = FindText("txtNum", mObjects);
  nameTemplate = FindText("txtName", mObjects);
  scoreTemplate = FindText("txtScore", mObjects);
  if (nameTemplate != nullptr) emptyName = nameTemplate->mText;
  const sObject* root = mObjects.empty() ? nullptr : mObjects.front();
  // Absent, 0 or negative all give the whole table; more rows than entries cannot be shown.
  const int count = LayoutInt(GetObjectProperty("_iNumScores", root));
  rowCount = count < 1 ? kHighScoreCount : std::min(count, kHighScoreCount);
  const int height = numTemplate != nullptr ? numTemplate->mHeight : 0;
  // A gap of 4 with a number text 20 high puts the rows 24 apart.
  rowPitch = Saturated(static_cast<long long>(LayoutInt(GetObjectProperty("_iGapY", root))) + height);
  FillRows();
  highlightRank = false;
  rank = rankIn;
}

CDialogHighscore::~CDialogHighscore() { FreeRows(); }

void CDialogHighscore::FreeRows() {
  // Emptying the vectors after the deletes lets FillRows and the destructor both come here without
  // freeing a row twice.
  for (auto* rows : {&nameRows, &scoreRows, &numberRows}) {
    for (sText* row : *rows) delete row;
    rows->clear();
  }
}

void CDialogHighscore::FillRows() {
  FreeRows();
  // With one template absent no row is built at all, so the three vectors keep equal lengths; Draw
  // indexes all three by the size of one.
  if (numTemplate == nullptr || nameTemplate == nullptr || scoreTemplate == nullptr) return;
  numTemplate->mVisible = false;
  nameTemplate->mVisible = false;
  scoreTemplate->mVisible = false;
  for (int i = 0; i < rowCount; ++i) {
    sText* number = CopyRowText(*numTemplate);
    sText* name = CopyRowText(*nameTemplate);
    sText* score = CopyRowText(*scoreTemplate);
    // A wild gap must not carry a row past the coordinate range.
    for (sText* row : {number, name, score}) {
      // Row 0 keeps the template's place; with the template at 100 and a pitch of 24, row 3 lands
      // at 172.
      row->mY = Saturated(row->mY + static_cast<long long>(i) * rowPitch);
    }
    number->mText = std::to_string(i + 1) + ".";
    const HighScoreEntry* entry = HighScoreAt(i);
    // A score of 0 marks an empty entry, whatever its name holds.
    if (entry != nullptr && entry->score != 0) {
      // A name read without its terminator stays within its 20 bytes.
      name->mText.assign(entry->name, strnlen(entry->name, sizeof(entry->name)));
      char text[kScoreTextSize];
      FormatScore(entry->score, text);
      score->mText = text;
    } else {
      name->mText = emptyName;
      score->mText.assign(1, '-');
    }
    numberRows.push_back(number);
    nameRows.push_back(name);
    scoreRows.push_back(score);
  }
}

void CDialogHighscore::Draw(Graphics* g) {
  CBaseDialog::Draw(g);
  const bool fading = mFade.mMode != DialogFade::IDLE;
  const int full = fading ? mFade.mAlpha : 255;
  // Half of the current strength, also during a fade: an alpha of 200 gives 200 * 128 / 255 = 100.
  const int dim = fading ? mFade.mAlpha * 128 / 255 : 128;
  for (std::size_t i = 0; i < numberRows.size(); ++i) {
    // i counts from 0 and rank from 1: with rank 3 only i == 2 stays at full strength, and with
    // rank 0 every row is dimmed.
    const bool dimmed = highlightRank && static_cast<int>(i) + 1 != rank;
    for (sText* row : {numberRows[i], nameRows[i], scoreRows[i]}) {
      row->mColor.mAlpha = dimmed ? dim : full;
      row->Draw(g);
    }
  }
}

void CDialogHighscore::OnClick(std::string name) {
  // Once closing, a second click would fade the screen or open a dialog over a dying one.
  if (!mClickedName.empty()) return;
  if (name == "btnOk") {
    if (gScreenHost != nullptr) {
      gScreenHost->SwitchMusicTrack(0);
      if (highlightRank) gScreenHost->FadeToScene(SCREEN_WIN, SCREEN_MAIN_MENU);
    }
    CBaseDialog::OnClick(name);
  } else if (name == "btnClear") {
    // Passes itself as the caller, so that the confirmation can refill this table.
    auto* dialog = new CDialogClearScore("dlgClearScore", 113, this);
    dialog->Show();
  }
}

void CDialogClearScore::OnDone(std::string name) {
  if (name == "btnYes") {
    ClearHighScores();
    // The caller may be gone by now; the scores are cleared all the same.
    if (auto* caller = dynamic_cast<CDialogHighscore*>(mCaller.Get())) caller->FillRows();
  }
  CBaseDialog::OnDone(name);
}

void CDialogExit::OnDone(std::string name) {
  if (name == "btnYes" && gScreenHost != nullptr) gScreenHost->FadeToScene(SCREEN_MAIN_MENU, SCREEN_QUIT);
  CBaseDialog::OnDone(name);
}

CDialogHighscore* OpenHighScoreDialog(int rank, bool fromWinScreen) {
  if (gScreenHost == nullptr) return nullptr;
  auto* dialog = new CDialogHighscore("dlgScore", 102, rank);
  // The constructor resets the flag, so it is set afterwards; the rows need no refill, as only
  // Draw and OnClick read it.
  dialog->highlightRank = fromWinScreen;
  dialog->Show();
  return dialog;
}

}  // namespace Wexo
