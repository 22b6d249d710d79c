// The high-score dialog (rows from the table, their count and pitch, the highlight of a new
// entry, its buttons), the clear confirmation that empties only the table in memory, and the
// exit confirmation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CDialogHighscore.h"
#include "graphics/Graphics.h"
#include "tests/game/screens/MenuTestKit.h"
#include "tests/support/game/PlayerFileFixtures.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::CDialogHighscore;

// The two row settings of the score dialog that the tests vary. They are kept as text because that
// is how they go into the layout, so a case can also give something unreadable such as "x7"; a
// null gapY leaves its property out too.
struct ScoreLayout {
  const char* numScores = nullptr;  // null: absent
  const char* gapY = "4";
};

// Puts a small score layout, and where needed a score file, under the real dialogs. A test calls
// LoadScores first, then WriteTable if it wants entries, and only then opens the dialog.
class ScoreDialogTest : public wexo_menu_test::MenuTest {
 protected:
  void LoadScores(const ScoreLayout& values = {}) {
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("dlgScore").Node("dlgScore", 1, 0);
    if (values.numScores != nullptr) root.Prop("_iNumScores", values.numScores);
    if (values.gapY != nullptr) root.Prop("_iGapY", values.gapY);
    // Only the number template has a height, and the row pitch comes from it: 20 plus the default
    // gap of 4 gives the 24 that the tests expect.
    root.Child("txtNum", 4, 0).Prop("_intY", "100").Prop("_intHeight", "20").Prop("_keyText", "n");
    root.Child("txtName", 4, 0).Prop("_intY", "100").Prop("_keyText", "nobody");
    // One pixel lower than the other two templates, so a score row placed by another column's y
    // would be noticed.
    root.Child("txtScore", 4, 0).Prop("_intY", "101").Prop("_keyText", "n");
    writer.AddSection("dlgClearScore").Node("dlgClearScore", 1, 0);
    writer.AddSection("dlgExit").Node("dlgExit", 1, 0);
    // This text is what an empty row shows as its name. The "?" below never shows up in the rows,
    // because numbers and scores get texts of their own.
    writer.AddTextEntry({{"key", "nobody"}, {"text", "---"}});
    writer.AddTextEntry({{"key", "n"}, {"text", "?"}});
    Load(writer);
    Start(Wexo::SCREEN_MAIN_MENU);
  }
  // The table as "highscore.dat" and loaded from it.
  static void WriteTable(const std::vector<Wexo::testing::ScoreFields>& entries) {
    const std::vector<std::uint8_t> bytes = Wexo::testing::HighScoreFileBytes(entries);
    ASSERT_TRUE(Wexo::WriteWholeFile(Wexo::kHighScoreFileName, bytes));
    ASSERT_TRUE(Wexo::LoadHighScores());
  }
  static std::vector<std::string> Texts(const std::vector<Wexo::sText*>& rows) {
    std::vector<std::string> texts;
    for (const Wexo::sText* row : rows) texts.push_back(row->mText);
    return texts;
  }
  // Gives one alpha per row, taken from the number column, and checks that the name and score
  // columns agree with it. Draw sets these values, so call it after each change of rank or
  // highlight.
  static std::vector<int> Alphas(const CDialogHighscore* dialog) {
    std::vector<int> alphas;
    for (std::size_t i = 0; i < dialog->numberRows.size(); ++i) {
      const int alpha = dialog->numberRows[i]->mColor.mAlpha;
      EXPECT_EQ(dialog->nameRows[i]->mColor.mAlpha, alpha);
      EXPECT_EQ(dialog->scoreRows[i]->mColor.mAlpha, alpha);
      alphas.push_back(alpha);
    }
    return alphas;
  }

  // Must stay declared before g, which takes its address when constructed.
  Wexo::testing::RecordingImage image{800, 600};
  Wexo::Graphics g{&image};
};

TEST_F(ScoreDialogTest, AnEmptyTableShowsTenNumberedEmptyRowsAtTheirPitch) {
  LoadScores();
  CDialogHighscore* dialog = Wexo::OpenHighScoreDialog(0, false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(app.app->GetDialog(102), dialog);
  // Fatal, because the loop below indexes ten rows.
  ASSERT_EQ(dialog->numberRows.size(), 10u);
  EXPECT_EQ(dialog->numberRows.front()->mText, "1.");
  EXPECT_EQ(dialog->numberRows.back()->mText, "10.");
  EXPECT_EQ(Texts(dialog->nameRows), std::vector<std::string>(10, "---"));
  EXPECT_EQ(Texts(dialog->scoreRows), std::vector<std::string>(10, "-"));
  EXPECT_FALSE(dialog->numTemplate->mVisible);
  EXPECT_FALSE(dialog->nameTemplate->mVisible);
  EXPECT_FALSE(dialog->scoreTemplate->mVisible);
  // Row i lies i x (gap + the number's height) below the templates.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(dialog->numberRows[i]->mY, 100 + i * 24);
    EXPECT_EQ(dialog->scoreRows[i]->mY, 101 + i * 24);
    EXPECT_TRUE(dialog->nameRows[i]->mVisible);
  }
}

TEST_F(ScoreDialogTest, TheRowCountIsHeldToOneToTenAndAMissingGapIsZero) {
  struct Case {
    ScoreLayout layout;
    std::size_t rows;
    int pitch;
  };
  // A count that is unreadable, zero or negative falls back to ten rows instead of being raised to
  // one, and 20 is cut to ten. The pitch is gap plus 20: no gap gives 20, and -25 gives -5, so
  // rows may also run upwards.
  const Case cases[] = {
      {{"5", "4"}, 5, 24},  {{"20", "4"}, 10, 24}, {{nullptr, "4"}, 10, 24},
      {{"0", "4"}, 10, 24}, {{"-3", "4"}, 10, 24}, {{"x7", nullptr}, 10, 20},
      {{"3", "-25"}, 3, -5},
      // A wild gap saturates rather than overflowing.
      {{"3", "2147483647"}, 3, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout.numScores ? c.layout.numScores : "absent"));
    LoadScores(c.layout);
    CDialogHighscore* dialog = Wexo::OpenHighScoreDialog(0, false);
    EXPECT_EQ(dialog->rowCount, static_cast<int>(c.rows));
    EXPECT_EQ(dialog->numberRows.size(), c.rows);
    EXPECT_EQ(dialog->rowPitch, c.pitch);
    EXPECT_EQ(dialog->numberRows.back()->mText, std::to_string(c.rows) + ".");
    Updates(1);
  }
}

TEST_F(ScoreDialogTest, EntriesShowTheirNamesWithinTwentyBytesAndGroupedScores) {
  LoadScores();
  // The second name has twenty letters, A to T, and leaves no room for a terminator. The scores
  // lie on both sides of the first comma, and 999 stays above 1,000 because the rows keep the
  // file's order.
  WriteTable({{"Tom", 1234567}, {"ABCDEFGHIJKLMNOPQRST", 999}, {"Ann", 1000}});
  CDialogHighscore* dialog = Wexo::OpenHighScoreDialog(0, false);
  const std::vector<std::string> names = Texts(dialog->nameRows);
  const std::vector<std::string> scores = Texts(dialog->scoreRows);
  EXPECT_EQ(names[0], "Tom");
  EXPECT_EQ(scores[0], "1,234,567");
  // The loader cuts a name without its terminator at byte 19.
  EXPECT_EQ(names[1], "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(scores[1], "999");
  EXPECT_EQ(names[2], "Ann");
  EXPECT_EQ(scores[2], "1,000");
  EXPECT_EQ(names[3], "---");
  EXPECT_EQ(scores[3], "-");
}

TEST_F(ScoreDialogTest, TheHighlightDimsEveryOtherRowAlsoDuringTheFade) {
  LoadScores();
  // Ranks count from 1, so rank 3 is the row at index 2.
  CDialogHighscore* dialog = Wexo::OpenHighScoreDialog(3, true);
  EXPECT_TRUE(dialog->highlightRank);
  EXPECT_EQ(dialog->rank, 3);
  Updates(10);
  ASSERT_EQ(dialog->mFade.mAlpha, 50);
  dialog->Draw(&g);
  // The dimming multiplies with the fade: 50 * 128 / 255 is 25 in whole numbers, while the
  // highlighted row keeps the full 50.
  std::vector<int> expected(10, 50 * 128 / 255);
  expected[2] = 50;
  EXPECT_EQ(Alphas(dialog), expected);

  // Makes 51 updates in all. At 5 alpha each that is exactly 255, which is why the other tests
  // wait 51 updates for a dialog to open or close.
  Updates(41);
  dialog->Draw(&g);
  expected.assign(10, 128);
  expected[2] = 255;
  EXPECT_EQ(Alphas(dialog), expected);

  // Rank 0 with the highlight dims every row; without the highlight none is dimmed.
  dialog->rank = 0;
  dialog->Draw(&g);
  EXPECT_EQ(Alphas(dialog), std::vector<int>(10, 128));
  dialog->highlightRank = false;
  dialog->Draw(&g);
  EXPECT_EQ(Alphas(dialog), std::vector<int>(10, 255));
}

TEST_F(ScoreDialogTest, OkAsksForTheMenuMusicAndFromTheWinScreenReturnsToTheMenu) {
  for (bool fromWin : {false, true}) {
    SCOPED_TRACE(fromWin);
    LoadScores();
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
    // Any track but 0 will do; it lets the check below see that the click changed it.
    Wexo::gCurrentTrack = 4;
    CDialogHighscore* dialog = Wexo::OpenHighScoreDialog(1, fromWin);
    Updates(51);
    dialog->OnClick("btnOther");
    EXPECT_TRUE(dialog->mClickedName.empty());
    dialog->OnClick("btnOk");
    EXPECT_EQ(Wexo::gCurrentTrack, 0);
    // Only the dialog opened from the win screen asks for a change of screen; otherwise OK just
    // closes it.
    EXPECT_EQ(FadeRequest(), fromWin ? "11 -> 2" : "");
    EXPECT_EQ(dialog->mClickedName, "btnOk");
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
    Updates(51);
    EXPECT_EQ(app.app->GetDialog(102), nullptr);
  }
}

TEST_F(ScoreDialogTest, ClearingEmptiesTheRowsInMemoryOnlyAndTheOldTableReturnsOnReload) {
  LoadScores();
  WriteTable({{"Tom", 500}, {"Ann", 400}});
  CDialogHighscore* dialog = Wexo::OpenHighScoreDialog(0, false);
  Updates(51);
  dialog->OnClick("btnClear");
  auto* confirm = DialogOf<Wexo::CDialogClearScore>(113);
  ASSERT_NE(confirm, nullptr);
  Updates(51);
  confirm->OnClick("btnNo");
  Updates(51);
  EXPECT_EQ(Texts(dialog->nameRows)[0], "Tom");

  dialog->OnClick("btnClear");
  Updates(51);
  // The confirmation is looked up again because the earlier pointer belongs to the first opening,
  // which "btnNo" closed.
  DialogOf<Wexo::CDialogClearScore>(113)->OnClick("btnYes");
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(113), nullptr);
  EXPECT_EQ(Wexo::HighScoreAt(0)->score, 0u);
  // The open dialog follows the clearing at once. The count checked next shows that the rows were
  // replaced, not added to.
  EXPECT_EQ(Texts(dialog->nameRows), std::vector<std::string>(10, "---"));
  EXPECT_EQ(dialog->numberRows.size(), 10u);
  // Nothing is compared here; the rebuilt rows only have to survive being drawn.
  dialog->Draw(&g);

  // A restart reads the file, which was never rewritten.
  ASSERT_TRUE(Wexo::LoadHighScores());
  EXPECT_EQ(Wexo::HighScoreAt(0)->score, 500u);
}

TEST_F(ScoreDialogTest, YesOfTheExitDialogQuitsThroughTheFadeAndAnythingElseOnlyCloses) {
  LoadScores();
  // The test never deletes this dialog. After Show the app finds it by its id, and it is gone from
  // there once closed, so the pointer is not used after the closing updates.
  auto* keep = new Wexo::CDialogExit("dlgExit", 100, nullptr);
  keep->Show();
  Updates(51);
  keep->OnClick("btnNo");
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(100), nullptr);
  EXPECT_EQ(FadeRequest(), "");
  EXPECT_FALSE(app.app->shutDown.load());

  auto* quit = new Wexo::CDialogExit("dlgExit", 100, nullptr);
  quit->Show();
  Updates(51);
  quit->OnClick("btnYes");
  Updates(51);
  EXPECT_EQ(app.app->GetDialog(100), nullptr);
  EXPECT_EQ(FadeRequest(), "2 -> 16");
  // Enough updates for the requested fade to run its course, after which the shutdown flag must be
  // set.
  Updates(60);
  EXPECT_TRUE(app.app->shutDown.load());
}

}  // namespace
