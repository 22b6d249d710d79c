// Framework dialogs: buttons per mode, layout, fitting height, the drawn body, order beside
// the dialog, dragging, listener calls and the modal loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/ScopedFixedFonts.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogListener.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::FixedFont;
using testing::ScopedAppLink;
using testing::ScopedFixedFonts;
using Log = std::vector<std::string>;

// Exercises dialogs against a fake application, a 640 by 480 widget manager and test fonts that
// log the text drawn. A dialog picks up the linked application as its listener and gets its
// buttons from its mode; in the manager those buttons are siblings of the dialog, not its
// children. Mouse calls on the manager reach a button, and its id ends up in the dialog's result
// and at the listener. The modal loop runs application steps until a button is released, a step
// returns false or the dialog leaves the tree.
class DialogTest : public ::testing::Test {
 protected:
  // Both rectangles are equal, so mouse positions given to the manager need no scaling or
  // shifting.
  DialogTest() { manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480)); }
  // Most tests add widgets from their own stack, and those are gone when the fixture is torn down.
  // Emptying the list first keeps the manager's destructor from finding pointers to them.
  ~DialogTest() override { manager.mChildren.clear(); }

  // The height the lines take, from the drawing context's own measure.
  static int LinesHeight(const std::string& lines, int width) {
    FixedFont font;
    // Measuring needs a font but no image to draw on.
    Graphics g(nullptr);
    g.SetFont(&font);
    return g.MeasureFlowedText(lines, width, font.GetLineSpacing());
  }

  ScopedFixedFonts fonts;
  // Declared before the link and the manager, which both hold its address, so it is destroyed
  // after them.
  FakeApp app;
  ScopedAppLink link{&app};
  WidgetManager manager{&app};
};

TEST_F(DialogTest, ButtonsAndColoursPerMode) {
  struct Case {
    int mode;
    const char* first;
    const char* second;
  };
  // Mode 3 has a single button labelled with the footer text, here "GO ON". Modes outside 1 to 3,
  // negative ones included, give no buttons.
  const Case cases[] = {{1, "YES", "NO"},  {2, "OK", "CANCEL"}, {3, "GO ON", nullptr},
                        {0, nullptr, nullptr}, {4, nullptr, nullptr}, {-1, nullptr, nullptr}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.mode);
    Dialog dialog(7, true, "H", "L", "GO ON", tc.mode);
    // Has to stop the test on a mismatch, because the checks below read through these pointers.
    ASSERT_EQ(dialog.mYesButton != nullptr, tc.first != nullptr);
    ASSERT_EQ(dialog.mNoButton != nullptr, tc.second != nullptr);
    if (tc.first != nullptr) {
      EXPECT_EQ(dialog.mYesButton->mLabel, tc.first);
      EXPECT_EQ(dialog.mYesButton->mId, 1000);
      // Dialog colours 3 and 4 became the buttons' label colours while constructing.
      EXPECT_EQ(dialog.mYesButton->GetColor(0), Color(0, 0, 0, 255));
      EXPECT_EQ(dialog.mYesButton->GetColor(1), Color(0, 0, 0, 255));
    }
    if (tc.second != nullptr) {
      EXPECT_EQ(dialog.mNoButton->mLabel, tc.second);
      EXPECT_EQ(dialog.mNoButton->mId, 1001);
    }
    // Entries 3 and 4, both black, are the ones the buttons take over as their colours 0 and 1.
    const Color colours[] = {Color(255, 255, 255), Color(255, 255, 0), Color(255, 255, 255),
                             Color(0, 0, 0),       Color(0, 0, 0),     Color(80, 80, 80),
                             Color(255, 255, 255)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.GetColor(i), colours[i]) << i;
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(dialog.mDialogListener, &app);
  }

  Dialog dialog(7, false, "", "", "", 2);
  // Setting these two colours later must reach the existing buttons as well, not just those being
  // constructed.
  dialog.SetColor(3, Color(1, 2, 3));
  dialog.SetColor(4, Color(4, 5, 6));
  for (DialogButton* b : {dialog.mYesButton, dialog.mNoButton}) {
    EXPECT_EQ(b->GetColor(0), Color(1, 2, 3));
    EXPECT_EQ(b->GetColor(1), Color(4, 5, 6));
  }
  EXPECT_FALSE(dialog.IsModal());
}

TEST_F(DialogTest, NoApplicationMeansNoListener) {
  // Hides the fixture's link for this test, so the constructor finds no application to use as
  // listener.
  ScopedAppLink none(nullptr);
  Dialog dialog(1, false, "", "", "", 1);
  EXPECT_EQ(dialog.mDialogListener, nullptr);
  dialog.OnButtonReleased(1000);  // reports to nobody
  // The result is recorded even when there is no listener to tell.
  EXPECT_EQ(dialog.mResult, 1000);
}

TEST_F(DialogTest, ButtonsAlongTheBottom) {
  Dialog pair(1, false, "", "", "", 2);
  pair.Resize(0, 0, 400, 200);
  // Insets of 24 on both sides leave 400 - 48 = 352. Less a gap of 8 that is 344, or 172 for each
  // button, and the second starts at 24 + 172 + 8 = 204. The top is 200 - 24 - 24 = 152.
  EXPECT_EQ(pair.mYesButton->GetRect(), Rect(24, 152, 172, 24));
  EXPECT_EQ(pair.mNoButton->GetRect(), Rect(204, 152, 172, 24));
  pair.Resize(30, 40, 400, 300);
  // Button positions include the dialog's own: 30 + 24 = 54 across and 40 + 300 - 48 = 292 down.
  EXPECT_EQ(pair.mYesButton->GetRect(), Rect(54, 292, 172, 24));

  Dialog single(1, false, "", "", "NEXT", 3);
  single.Resize(0, 0, 400, 120);
  // A lone button takes the full 352 between the insets.
  EXPECT_EQ(single.mYesButton->GetRect(), Rect(24, 72, 352, 24));
}

TEST_F(DialogTest, FittingHeight) {
  const std::string lines = "The quick brown fox jumps over the lazy dog again and again";
  struct Case {
    const char* name;
    const char* header;
    std::string lines;
    const char* footer;
    int mode;
    int height;
  };
  // The lines wrap at the dialog's width less 26 on each side: 400 - 52 = 348.
  const int wrapped = LinesHeight(lines, 348);
  // The 48 is the inset of 24 above and below. Gaps count only between parts that are present: the
  // header's 10 and the lines' 8 vanish when nothing follows, and buttons take 40 under other
  // content but 32 alone. In mode 3 the footer adds no height, since it is the button's label.
  const std::vector<Case> cases = {
      {"everything", "HEAD", lines, "FOOT", 2, 48 + 14 + 10 + wrapped + 8 + 16 + 40},
      {"no header", "", lines, "FOOT", 2, 48 + wrapped + 8 + 16 + 40},
      {"header only", "HEAD", "", "", 0, 48 + 14},
      {"footer only", "", "", "FOOT", 0, 48 + 16},
      {"buttons only", "", "", "", 1, 48 + 24 + 8},
      {"footer on the button", "", "", "FOOT", 3, 48 + 24 + 8},
      {"nothing", "", "", "", 0, 48},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Dialog dialog(1, false, tc.header, tc.lines, tc.footer, tc.mode);
    EXPECT_EQ(dialog.ComputeFittingHeight(400), tc.height);
  }
  EXPECT_GT(wrapped, 16);  // the sample really wraps
}

TEST_F(DialogTest, DrawnBody) {
  MemoryImage screen(nullptr);
  screen.Create(200, 100);
  constexpr std::uint32_t kBackground = 0xFF336699;
  std::fill(screen.GetPixels(), screen.GetPixels() + 200 * 100, kBackground);
  MemoryImage reference(nullptr);
  reference.Create(200, 100);
  std::fill(reference.GetPixels(), reference.GetPixels() + 200 * 100, kBackground);
  {
    // Lays half-transparent black over the same background, so the expected shadow colour comes
    // from the real blending and not from a constant that could differ in rounding.
    Graphics g(&reference);
    g.SetColor(Color(0, 0, 0, 128));
    g.FillRect(0, 0, 200, 100);
  }
  const std::uint32_t shaded = reference.GetPixels()[0];
  // If shading changed nothing, the shadow checks below would pass without any shadow being drawn.
  ASSERT_NE(shaded, kBackground);

  manager.mScreenImage = &screen;
  Dialog dialog(1, false, "", "", "", 0);
  dialog.Resize(0, 0, 200, 100);
  manager.AddWidget(&dialog);
  manager.RenderDirtyWidgets();
  auto px = [&](int x, int y) { return screen.GetPixels()[y * 200 + x]; };
  // The body is inset by 12 on each side, so its outline runs from (12, 12) to (200 - 13, 100 -
  // 13) = (187, 87).
  EXPECT_EQ(px(12, 12), 0xFFFFFFFFu);
  EXPECT_EQ(px(187, 87), 0xFFFFFFFFu);
  EXPECT_EQ(px(13, 13), 0xFF505050u);
  EXPECT_EQ(px(11, 11), kBackground);
  // The shadow is the body moved 12 right and 12 down, from (24, 24) to (199, 99). What the body
  // leaves uncovered is a strip on the right and one along the bottom.
  for (const Rect& strip : {Rect(188, 24, 12, 64), Rect(24, 88, 176, 12)}) {
    for (int y = strip.mY; y < strip.mY + strip.mHeight; ++y) {
      for (int x = strip.mX; x < strip.mX + strip.mWidth; ++x) {
        if (x == 187 || y == 87) continue;  // the outline
        ASSERT_EQ(px(x, y), shaded) << x << "," << y;
      }
    }
  }
  // One pixel above the right strip and one left of the bottom strip, which pins where the shadow
  // begins.
  EXPECT_EQ(px(188, 23), kBackground);
  EXPECT_EQ(px(23, 99), kBackground);
}

TEST_F(DialogTest, TextLayout) {
  const std::string lines = "Some words that will wrap onto a second line";
  Dialog dialog(1, false, "TITLE", lines, "FOOT", 0);
  dialog.mTextAlign = -1;  // left, so the first line starts at the content inset
  dialog.Resize(0, 0, 200, 300);
  MemoryImage screen(nullptr);
  screen.Create(200, 300);
  Graphics g(&screen);
  dialog.Draw(&g);
  const auto& log = ScopedFixedFonts::Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front().mText, "TITLE");
  // The title is centred: (200 - 30) / 2 = 85, with 30 as its width in the test font.
  EXPECT_EQ(log.front().mX, (200 - 30) / 2);
  EXPECT_EQ(log.front().mY, 24 - 2 + 12);
  EXPECT_EQ(log.front().mColor, 0xFFFFFFFFu);
  // The content inset is 24 plus 2, the same 26 a side that leaves 200 - 52 = 148 for wrapping
  // below.
  EXPECT_EQ(log[1].mX, 26);
  EXPECT_EQ(log[1].mColor, 0xFFFFFF00u);
  EXPECT_EQ(log.back().mText, "FOOT");
  // The 48 is the top inset of 24 plus the header's 14 and its gap of 10, as in the fitting
  // height.
  EXPECT_EQ(log.back().mY, 48 + LinesHeight(lines, 148) + 16 + 8);

  // In mode 3 the footer is the button's label, not a line.
  ScopedFixedFonts::Log().clear();
  Dialog single(1, false, "", "", "FOOT", 3);
  single.Resize(0, 0, 200, 300);
  single.Draw(&g);
  for (const auto& s : ScopedFixedFonts::Log()) EXPECT_NE(s.mText, "FOOT");
}

TEST_F(DialogTest, ButtonsStandDirectlyInFront) {
  Widget back, front;
  back.Resize(0, 0, 10, 10);
  front.Resize(0, 0, 10, 10);
  Dialog dialog(1, false, "", "", "", 2);
  dialog.Resize(100, 100, 300, 200);
  manager.AddWidget(&back);
  manager.AddWidget(&dialog);
  manager.AddWidget(&front);
  // The child list runs from back to front, so the entry n places after a widget is drawn n places
  // in front of it.
  auto after = [&](Widget* w, int n) {
    auto it = std::find(manager.mChildren.begin(), manager.mChildren.end(), w);
    return *std::next(it, n);
  };
  ASSERT_TRUE(manager.HasWidget(dialog.mYesButton));
  EXPECT_EQ(dialog.mYesButton->mParent, &manager);
  EXPECT_EQ(after(&dialog, 1), dialog.mYesButton);
  EXPECT_EQ(after(&dialog, 2), dialog.mNoButton);

  // The buttons have to move along with the dialog, past the front widget. Their order between
  // themselves is left open here.
  manager.BringToFront(&dialog);
  EXPECT_EQ(manager.mChildren.front(), &back);
  const std::vector<Widget*> next = {after(&dialog, 1), after(&dialog, 2)};
  EXPECT_NE(std::find(next.begin(), next.end(), dialog.mYesButton), next.end());
  EXPECT_NE(std::find(next.begin(), next.end(), dialog.mNoButton), next.end());

  // Removing the dialog takes its buttons out too, which leaves just the two plain widgets.
  manager.RemoveWidget(&dialog);
  EXPECT_FALSE(manager.HasWidget(dialog.mYesButton));
  EXPECT_FALSE(manager.HasWidget(dialog.mNoButton));
  EXPECT_EQ(manager.mChildren.size(), 2u);
}

TEST_F(DialogTest, DraggingIsClampedToTheScreen) {
  Dialog dialog(1, false, "", "", "", 0);
  dialog.Resize(100, 100, 200, 100);
  manager.AddWidget(&dialog);
  manager.MouseMove(150, 150);
  // Grabs the dialog 50 pixels in from its left and top edges. Each later position is the mouse
  // less this grab point, so (160, 155) gives (110, 105).
  manager.MouseDown(150, 150, 1);
  EXPECT_EQ(app.mCursors, (std::vector<int>{2}));
  manager.MouseMove(160, 155);
  EXPECT_EQ(dialog.GetRect(), Rect(110, 105, 200, 100));
  manager.MouseMove(-500, 150);
  // The dialog may pass each screen edge by at most 8 pixels.
  EXPECT_EQ(dialog.mX, -8);
  // The mouse counts as being at 0, and 0 - (-8) = 8. The vertical grab stays 50 because that axis
  // was not clamped.
  EXPECT_EQ(dialog.mDragMouseX, 8);  // the grab point is clamped too
  EXPECT_EQ(dialog.mDragMouseY, 50);
  manager.MouseMove(5000, 5000);
  EXPECT_EQ(dialog.mX, 640 - 200 + 8);
  EXPECT_EQ(dialog.mY, 480 - 100 + 8);
  // The mouse is held to 639 and the dialog to 448, so the grab point becomes 639 - 448 = 191.
  EXPECT_EQ(dialog.mDragMouseX, 200 - 9);
  // The mouse has to be clamped before the grab point is subtracted, since INT_MIN - 191 does not
  // fit in an int.
  manager.MouseMove(INT_MIN, INT_MAX);
  EXPECT_EQ(dialog.mX, -8);
  manager.MouseUp(0, 0, 1);
  EXPECT_EQ(app.mCursors, (std::vector<int>{2, 0}));
  EXPECT_FALSE(dialog.mDragging);

  // A double click does not start a drag.
  dialog.Move(100, 100);
  manager.MouseDown(150, 150, 2);
  manager.MouseMove(200, 200);
  EXPECT_EQ(dialog.mX, 100);
  manager.MouseUp(200, 200, 2);
}

TEST_F(DialogTest, ButtonIdsReachTheListener) {
  Dialog dialog(7, false, "", "", "", 2);
  dialog.Resize(100, 100, 400, 200);
  manager.AddWidget(&dialog);
  const Rect yes = dialog.mYesButton->GetRect();
  manager.MouseMove(yes.mX + 5, yes.mY + 5);
  manager.MouseDown(yes.mX + 5, yes.mY + 5, 1);
  manager.MouseUp(yes.mX + 5, yes.mY + 5, 1);
  // Ids other than the dialog's own two are ignored: neither this call nor the next adds to the
  // log or changes the result.
  dialog.OnButtonPressed(5);
  dialog.OnButtonReleased(999);
  EXPECT_EQ(app.mCalls, (Log{"cursor 1", "pressed 7 1000", "released 7 1000"}));
  EXPECT_EQ(dialog.mResult, 1000);
}

TEST_F(DialogTest, ModalLoopReturnsTheReleasedButton) {
  for (int id : {1000, 1001}) {
    SCOPED_TRACE(id);
    // The count of removal requests below is per pass, so entries from the previous id must go.
    app.mCalls.clear();
    Dialog dialog(7, true, "", "", "", 1);
    dialog.Resize(100, 100, 400, 200);
    manager.AddWidget(&dialog);
    Widget* target = id == 1000 ? static_cast<Widget*>(dialog.mYesButton) : dialog.mNoButton;
    int steps = 0;
    app.mStep = [&] {
      // Clicking in the third step shows that the loop keeps going while there is no result and
      // stops in the very step that brings one.
      if (++steps == 3) {
        const Rect r = target->GetRect();
        manager.MouseMove(r.mX + 1, r.mY + 1);
        manager.MouseDown(r.mX + 1, r.mY + 1, 1);
        manager.MouseUp(r.mX + 1, r.mY + 1, 1);
      }
      return true;
    };
    EXPECT_EQ(dialog.RunModalLoop(true), id);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(app.Count("remove 7"), 1);
    // The dialog dies at the end of the pass, so the manager must drop it first.
    manager.RemoveWidget(&dialog);
  }
}

TEST_F(DialogTest, ModalLoopEndsWithTheApplicationOrTheDialog) {
  Dialog dialog(7, true, "", "", "", 1);
  manager.AddWidget(&dialog);
  app.mStep = [] { return false; };
  // INT_MAX stands for no button released. With false as argument the application is not asked to
  // remove the dialog.
  EXPECT_EQ(dialog.RunModalLoop(false), INT_MAX);
  EXPECT_EQ(app.Count("step"), 1);
  EXPECT_EQ(app.Count("remove 7"), 0);

  int steps = 0;
  app.mStep = [&] {
    // Leaving the tree ends the loop even though the step still returns true.
    if (++steps == 2) manager.RemoveWidget(&dialog);
    return true;
  };
  EXPECT_EQ(dialog.RunModalLoop(true), INT_MAX);
  EXPECT_EQ(steps, 2);
  // The request is made although the dialog is already out of the tree, because the object itself
  // still exists.
  EXPECT_EQ(app.Count("remove 7"), 1);
}

// Takes the dialog out of the tree when its button is released; the step that delivered the
// click then deletes it, as the application's deferred deletion does at the end of a step.
class RemovingListener : public DialogListener {
 public:
  WidgetManager* mManager = nullptr;
  Dialog* mDialog = nullptr;
  // Deletion waits here because the dialog is still running the call that reached this listener.
  Dialog* mPending = nullptr;
  int mReleased = 0;
  void OnDialogButtonReleased(int, int buttonId) override {
    mReleased = buttonId;
    mManager->RemoveWidget(mDialog);
    mPending = mDialog;
  }
};

TEST_F(DialogTest, ModalLoopSurvivesTheDialogsDeletion) {
  RemovingListener listener;
  auto* dialog = new Dialog(7, true, "", "", "", 2);
  // Replaces the application, which the constructor had set as listener.
  dialog->mDialogListener = &listener;
  dialog->Resize(100, 100, 400, 200);
  manager.AddWidget(dialog);
  listener.mManager = &manager;
  listener.mDialog = dialog;
  // Copied up front, because the button may not be read once the dialog is deleted.
  const Rect r = dialog->mNoButton->GetRect();
  app.mStep = [&] {
    manager.MouseMove(r.mX + 1, r.mY + 1);
    manager.MouseDown(r.mX + 1, r.mY + 1, 1);
    manager.MouseUp(r.mX + 1, r.mY + 1, 1);
    // Runs after the mouse calls have returned, so no dialog code is active, but the modal loop
    // still is. With nothing pending this deletes null, which does nothing.
    delete listener.mPending;
    listener.mPending = nullptr;
    return true;
  };
  // The loop has to deliver the id without touching the deleted dialog.
  EXPECT_EQ(dialog->RunModalLoop(true), 1001);
  EXPECT_EQ(listener.mReleased, 1001);
  // With the dialog gone no removal is requested, despite the argument true.
  EXPECT_EQ(app.Count("remove 7"), 0);
  EXPECT_TRUE(manager.mChildren.empty());
}

}  // namespace
}  // namespace Wexo
