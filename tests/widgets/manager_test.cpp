// Input routing of the widget manager: mouse, keys, focus and modal layers.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/w32/user.h"
#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/RecordingWidget.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::RecordingWidget;
using Log = std::vector<std::string>;

// Drives the widget manager's input calls and compares the exact sequence of callbacks that
// recording widgets write to one shared log. The manager finds the widget under the mouse, keeps a
// pressed widget as receiver while buttons are held, and sends keys to the focus widget. Changes
// to the tree or to the modal layers make it work out again who is under the mouse. Each check
// takes the log and empties it, so the order of calls and checks within a test matters. Two
// further groups test click codes and coordinate mapping without the fixture.
class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() { manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480)); }
  // The widgets are locals of each test and already destroyed here, so their pointers must leave
  // the list before the manager's destructor runs.
  ~ManagerTest() override { manager.mChildren.clear(); }

  // Returns the widget so that a flag can be set on the same line.
  RecordingWidget& Add(RecordingWidget& w, int x, int y, int width, int height) {
    w.Resize(x, y, width, height);
    manager.AddWidget(&w);
    return w;
  }

  Log Take() {
    Log out;
    // Swapping hands over the entries and leaves the shared log empty for the next check.
    out.swap(log);
    return out;
  }

  // Comes before the manager, which keeps its address.
  FakeApp app;
  WidgetManager manager{&app};
  Log log;
};

TEST_F(ManagerTest, MouseSequenceRoutesEnterLeaveDragsAndButtons) {
  RecordingWidget a("A", &log), b("B", &log), off("X", &log), popup("P", &log);
  Add(a, 100, 100, 100, 100).mHandCursorOnHover = true;
  Add(b, 300, 100, 100, 100);
  Add(off, 100, 300, 50, 50).SetDisabled(true);

  manager.MouseMove(150, 150);
  // Positions are local to the widget: 150 - 100 = 50 on both axes.
  EXPECT_EQ(Take(), (Log{"A enter", "A move 50 50"}));
  manager.MouseDown(150, 150, 1);
  // The last two numbers are the button index and the click count, so code 1 is button 0 clicked
  // once.
  EXPECT_EQ(Take(), (Log{"A down 50 50 0 1"}));
  EXPECT_TRUE(a.mIsDown);

  // Dragging across B: only the pressed widget can be over.
  manager.MouseMove(350, 150);
  EXPECT_EQ(Take(), (Log{"A drag 250 50", "A leave"}));
  EXPECT_EQ(manager.mOverWidget, nullptr);
  manager.MouseMove(160, 150);
  EXPECT_EQ(Take(), (Log{"A drag 60 50", "A enter"}));
  EXPECT_EQ(manager.mOverWidget, &a);

  // A second button goes to the held widget; releasing the first keeps it held.
  manager.MouseDown(160, 150, -1);
  EXPECT_EQ(Take(), (Log{"A down 60 50 1 1"}));
  manager.MouseUp(160, 150, 1);
  // Each release gives two entries, one with just the position and one that adds button and
  // clicks.
  EXPECT_EQ(Take(), (Log{"A up 60 50", "A up 60 50 0 1"}));
  EXPECT_EQ(manager.mLastDownWidget, &a);
  manager.MouseUp(50, 50, -1);
  // The position may be negative outside the widget: 50 - 100 = -50.
  EXPECT_EQ(Take(), (Log{"A up -50 -50", "A up -50 -50 1 1", "A leave"}));
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mHeldButtons, 0u);

  // A disabled widget is refused as over, and a press on it goes nowhere.
  manager.MouseMove(120, 320);
  manager.MouseDown(120, 320, 1);
  manager.MouseUp(120, 320, 1);
  EXPECT_EQ(Take(), Log{});
  EXPECT_EQ(manager.mOverWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);

  // A press outside the popup removes it; a press inside keeps it.
  Add(popup, 500, 300, 50, 50);
  manager.SetPopupWidget(&popup);
  // Lies inside the popup, which covers 500 to 549 across and 300 to 349 down.
  manager.MouseDown(520, 320, 1);
  manager.MouseUp(520, 320, 1);
  EXPECT_TRUE(manager.HasWidget(&popup));
  manager.MouseDown(10, 10, 1);
  manager.MouseUp(10, 10, 1);
  EXPECT_FALSE(manager.HasWidget(&popup));
  EXPECT_EQ(manager.mPopupWidget, nullptr);
  // Drops what the popup logged, so that the next check starts clean.
  Take();

  manager.MouseMove(350, 150);
  manager.MouseExit(0, 0);
  EXPECT_EQ(Take(), (Log{"B enter", "B move 50 50", "B leave"}));
  EXPECT_FALSE(manager.mMouseIn);
  // A alone asks for the hand cursor. Each pair is one stay over it: the first ends with the drag
  // towards B, the second with the last release outside. B changes no cursor.
  EXPECT_EQ(app.mCursors, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(ManagerTest, NestedWidgetsGetDragsFromScreenAndReleasesFromParentOffsets) {
  RecordingWidget b("B", &log), n("N", &log), a("A", &log);
  n.Resize(10, 10, 20, 20);
  b.AddWidget(&n);
  Add(b, 300, 100, 100, 100);
  Add(a, 100, 100, 100, 100);
  // No move came before this press, so the press itself first brings the enter and move entries.
  manager.MouseDown(315, 115, 1);
  manager.MouseMove(320, 120);
  manager.MouseUp(320, 120, 1);
  // N lies at (10, 10) in B and so at (310, 110) on screen. Presses and drags subtract the screen
  // position, 320 - 310 = 10, while the release subtracts N's offset in B alone, 320 - 10 = 310.
  EXPECT_EQ(Take(), (Log{"N enter", "N move 5 5", "N down 5 5 0 1", "N drag 10 10",
                         "N up 310 110", "N up 310 110 0 1"}));

  // A press while another button is held goes to the held widget, at its own offset.
  manager.MouseDown(150, 150, 1);
  // Over B, yet A holds a button and gets the press at 350 - 100 = 250. Code 3 is button 2.
  manager.MouseDown(350, 150, 3);
  Log got = Take();
  // Reading the last entry of an empty log would be undefined.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "A down 250 50 2 1");
  // N is declared after B and destroyed before it, so B must forget N first.
  b.mChildren.clear();
}

TEST_F(ManagerTest, HeldButtonsAndTreeChangesUnderAPress) {
  RecordingWidget a("A", &log), cover("C", &log);
  Add(a, 0, 0, 100, 100);
  manager.MouseMove(10, 10);
  manager.MouseDown(10, 10, 1);
  manager.MouseDown(10, 10, 3);
  Take();
  // A widget appearing over the pressed one takes the over state away, and gets none itself.
  Add(cover, 0, 0, 50, 50);
  EXPECT_EQ(Take(), (Log{"A leave"}));
  EXPECT_EQ(manager.mOverWidget, nullptr);
  // Releases come at the last known mouse position, lowest button first: 0, then 2.
  manager.ReleaseHeldMouseButtons();
  EXPECT_EQ(Take(), (Log{"A up 10 10", "A up 10 10 0 1", "A up 10 10", "A up 10 10 2 1"}));
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mHeldButtons, 0u);
  // With nothing held a second call is silent.
  manager.ReleaseHeldMouseButtons();
  EXPECT_EQ(Take(), Log{});
  // Without a press a tree change re-tracks the mouse at once.
  cover.Move(200, 200);
  EXPECT_EQ(Take(), (Log{"A enter", "A move 10 10"}));
}

TEST(WidgetTest, ClickCodesSplitIntoButtonAndClicks) {
  struct Case {
    int code;
    const char* down;
    const char* up;
  };
  // The sign picks the button and the size gives the clicks: 2 is button 0 twice, -2 is button 1
  // twice. Code 3 is an exception, button 2 clicked once. INT_MIN has no positive counterpart in
  // an int, so its click count stops at 2147483647.
  const Case cases[] = {{1, "W down 4 5 0 1", "W up 4 5 0 1"},
                        {2, "W down 4 5 0 2", "W up 4 5 0 2"},
                        {-1, "W down 4 5 1 1", "W up 4 5 1 1"},
                        {-2, "W down 4 5 1 2", "W up 4 5 1 2"},
                        {3, "W down 4 5 2 1", "W up 4 5 2 1"},
                        {INT_MIN, "W down 4 5 1 2147483647", "W up 4 5 1 2147483647"}};
  for (const Case& tc : cases) {
    Log log;
    RecordingWidget w("W", &log);
    w.MouseDownCode(4, 5, tc.code);
    w.MouseUpCode(4, 5, tc.code);
    // A press logs one entry and a release two, for each code alike.
    EXPECT_EQ(log, (Log{tc.down, "W up 4 5", tc.up})) << tc.code;
  }
}

TEST(MapMouseTest, WindowToLogicalCoordinates) {
  struct Case {
    Rect draw;
    Rect window;
    int x, y, wantX, wantY;
  };
  // The window offset comes off, the rest is scaled, and the draw offset is added. In the first
  // case (640 - 160) * 640 / 960 = 320, in the third 10 + 80 = 90. Points outside the window are
  // not clamped to it, so 100 gives -40. A window without width or height leaves both coordinates
  // alone, and results beyond the int range stop at its limits.
  const Case cases[] = {
      {Rect(0, 0, 640, 480), Rect(160, 0, 960, 720), 640, 360, 320, 240},
      {Rect(0, 0, 640, 480), Rect(160, 0, 960, 720), 100, 0, -40, 0},
      {Rect(80, 0, 480, 480), Rect(0, 0, 480, 480), 10, 10, 90, 10},
      {Rect(0, 0, 640, 480), Rect(0, 0, 0, 720), 77, 88, 77, 88},
      {Rect(0, 0, 640, 480), Rect(0, 0, 960, 0), -5, 9, -5, 9},
      {Rect(0, 0, 640, 480), Rect(0, 0, 1, 1), INT_MAX, INT_MIN, INT_MAX, INT_MIN},
  };
  for (const Case& tc : cases) {
    WidgetManager manager(nullptr);
    manager.Init(tc.draw, tc.window);
    int x = tc.x;
    int y = tc.y;
    manager.MapMouseCoordinates(x, y);
    EXPECT_EQ(x, tc.wantX) << tc.x << "," << tc.y;
    EXPECT_EQ(y, tc.wantY) << tc.x << "," << tc.y;
  }
  // Before Init there are no rectangles to map with, so coordinates pass unchanged.
  WidgetManager fresh(nullptr);
  int x = 12;
  int y = 34;
  fresh.MapMouseCoordinates(x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);

  fresh.Init(Rect(80, 0, 480, 480), Rect(0, 0, 640, 480));
  // The manager's width is the full 640, not the 480 of the draw rectangle.
  EXPECT_EQ(fresh.mWidth, 640);
  EXPECT_EQ(fresh.mHeight, 480);
}

TEST_F(ManagerTest, TabMovesFocusAlongTheLinks) {
  RecordingWidget f1("F1", &log), f2("F2", &log), f3("F3", &log);
  Add(f1, 0, 0, 10, 10);
  Add(f2, 20, 0, 10, 10);
  Add(f3, 40, 0, 10, 10);
  // The links are one-way and set separately: forward from F1 to F2, backward from F2 to F3. F3
  // itself leads nowhere.
  f1.mTabNext = &f2;
  f2.mTabPrev = &f3;
  manager.SetFocus(&f1);
  manager.KeyDown(w32::VK_TAB);
  // The focus widget receives the Tab key before the focus moves on.
  EXPECT_EQ(Take(), (Log{"F1 gotfocus", "F1 key 9", "F1 lostfocus", "F2 gotfocus"}));
  manager.KeyUp(w32::VK_TAB);
  // Shift stays held for the rest of the test, which makes Tab follow the backward link.
  manager.KeyDown(w32::VK_SHIFT);
  manager.KeyDown(w32::VK_TAB);
  EXPECT_EQ(manager.mFocusWidget, &f3);
  manager.KeyUp(w32::VK_TAB);
  Take();
  manager.KeyDown(w32::VK_TAB);  // F3 has no links
  EXPECT_EQ(Take(), (Log{"F3 key 9"}));
  EXPECT_EQ(manager.mFocusWidget, &f3);
}

TEST_F(ManagerTest, OnlyKeysInTheTableAreRecorded) {
  RecordingWidget f("F", &log);
  Add(f, 0, 0, 10, 10);
  manager.SetFocus(&f);
  Take();
  // The keys 0 and 254 are the lowest and highest recorded here. The others lie outside the table
  // and must still be delivered without being used as an index.
  for (int key : {255, -1, 1000, INT_MIN, INT_MAX, 0, 254}) manager.KeyDown(key);
  EXPECT_EQ(Take(), (Log{"F key 255", "F key -1", "F key 1000", "F key -2147483648",
                         "F key 2147483647", "F key 0", "F key 254"}));
  for (int k = 0; k < WidgetManager::kKeyCount; ++k) {
    // Checking the whole table also catches an out-of-range key that was stored in some other
    // entry.
    EXPECT_EQ(manager.mKeyDown[k], k == 0 || k == 254) << k;
  }
  // Asking about a key outside the table answers false.
  EXPECT_FALSE(manager.IsKeyDown(255));
  EXPECT_FALSE(manager.IsKeyDown(-1));
  manager.KeyUp(255);
  manager.KeyUp(-7);
  EXPECT_EQ(Take(), (Log{"F keyup 255", "F keyup -7"}));
}

// A widget asked before every key, character and button: it hears of a key's repeat, when asked
// and with the key itself, and what it refuses never reaches it, while the held-key table and the
// button bookkeeping go on as ever.
TEST_F(ManagerTest, TheTargetIsAskedBeforeEachPressAndARefusedOneNeverReachesIt) {
  class Asked : public RecordingWidget {
   public:
    explicit Asked(Log* log) : RecordingWidget("W", log), asks(log) {}
    // Logs the question whatever the answer, so a refusal shows up as an ask with no delivery
    // after it.
    bool TakesKey(int key, bool down, bool repeat) override {
      asks->push_back(std::string(down ? "W ask key " : "W ask keyup ") + std::to_string(key) + (repeat ? " repeat" : ""));
      return take;
    }
    void KeyDown(int key, bool repeat) override {
      asks->push_back("W key " + std::to_string(key) + (repeat ? " repeat" : ""));
    }
    // Leaves no entry of its own, so a refused character is missing from the log altogether.
    bool TakesChar(char) override { return take; }
    bool TakesButton(int code, bool down) override {
      asks->push_back(std::string(down ? "W ask down " : "W ask up ") + std::to_string(code));
      return take;
    }
    // The same log the base class writes to, which keeps questions and deliveries in their real
    // order.
    Log* asks;
    bool take = true;
  };
  Asked w(&log);
  Add(w, 0, 0, 100, 100);
  manager.SetFocus(&w);
  Take();
  manager.KeyDown(65);
  // A second press with no release between them is what counts as a repeat.
  manager.KeyDown(65);
  manager.KeyChar('a');
  manager.KeyUp(65);
  EXPECT_EQ(Take(), (Log{"W ask key 65", "W key 65", "W ask key 65 repeat", "W key 65 repeat", "W char 97", "W ask keyup 65", "W keyup 65"}));

  w.take = false;
  manager.KeyDown(66);
  manager.KeyChar('b');
  // The key counts as held although the widget refused it.
  EXPECT_TRUE(manager.IsKeyDown(66));
  manager.KeyUp(66);
  manager.MouseDown(10, 10, 1);
  // The pressed state is kept for a refused button too, so the release still finds its widget.
  EXPECT_TRUE(w.mIsDown);
  manager.MouseUp(10, 10, 1);
  // Enter and move are delivered without asking. There is no down or up entry, because both were
  // refused.
  EXPECT_EQ(Take(), (Log{"W ask key 66", "W ask keyup 66", "W enter", "W move 10 10", "W ask down 1", "W ask up 1"}));
  EXPECT_FALSE(w.mIsDown);
  EXPECT_EQ(manager.mHeldButtons, 0u);
}

TEST_F(ManagerTest, CtrlTabGoesToItsOwnReceiver) {
  // C never joins the tree. Being set as the receiver is enough.
  RecordingWidget f("F", &log), c("C", &log);
  Add(f, 0, 0, 10, 10);
  manager.SetFocus(&f);
  manager.KeyDown(w32::VK_CONTROL);
  Take();
  // While Control is held, the release and the character of Tab are kept from the focus widget.
  manager.KeyUp(w32::VK_TAB);
  manager.KeyChar('\t');
  EXPECT_EQ(Take(), Log{});  // nobody receives it while no receiver is set
  manager.SetCtrlTabWidget(&c);
  manager.KeyChar('\t');
  manager.KeyChar('a');
  // Just the Tab character is diverted; 'a', code 97, still goes to the focus widget.
  EXPECT_EQ(Take(), (Log{"C char 9", "F char 97"}));
  manager.KeyUp(w32::VK_CONTROL);
  manager.KeyChar('\t');
  manager.KeyUp(w32::VK_TAB);
  // Once Control is up, Tab belongs to the focus widget again.
  EXPECT_EQ(Take(), (Log{"F keyup 17", "F char 9", "F keyup 9"}));
}

TEST_F(ManagerTest, ApplicationFocusReleasesKeysAndCarriesTheFocus) {
  RecordingWidget f("F", &log), g("G", &log);
  Add(f, 0, 0, 10, 10);
  Add(g, 20, 0, 10, 10).mWantsFocus = true;
  manager.SetFocus(&f);
  // Pressed out of order on purpose, since the releases below come in ascending key order.
  for (int key : {254, 16, 0, 17}) manager.KeyDown(key);
  Take();
  manager.LostAppFocus();
  // Held keys are released before the widget is told of the lost focus, so it sees their releases
  // while it still has it.
  EXPECT_EQ(Take(), (Log{"F keyup 0", "F keyup 16", "F keyup 17", "F keyup 254",
                         "F lostfocus"}));
  manager.LostAppFocus();
  EXPECT_EQ(Take(), Log{});
  // While the application is inactive the focus moves silently.
  manager.SetFocus(&g);
  // F is told once more, but G's notice waits until the application is active again.
  EXPECT_EQ(Take(), (Log{"F lostfocus"}));
  EXPECT_EQ(manager.mFocusWidget, &g);
  manager.GotAppFocus();
  // A repeated call must not announce the focus twice.
  manager.GotAppFocus();
  EXPECT_EQ(Take(), (Log{"G gotfocus"}));

  // A press on a widget that wants focus takes it.
  manager.SetFocus(&f);
  // With both flags off, the press on G below leaves the focus with F.
  g.mWantsFocus = false;
  f.mWantsFocus = false;
  Take();
  manager.MouseDown(25, 5, 1);
  EXPECT_EQ(manager.mFocusWidget, &f);
  manager.MouseUp(25, 5, 1);
  g.mWantsFocus = true;
  manager.MouseDown(25, 5, 1);
  EXPECT_EQ(manager.mFocusWidget, &g);
  // A widget outside the tree never takes it.
  RecordingWidget stranger("S", &log);
  manager.SetFocus(&stranger);
  // The focus is dropped altogether and does not stay with G.
  EXPECT_EQ(manager.mFocusWidget, nullptr);
}

TEST_F(ManagerTest, ModalWidgetsMakeWhatIsBehindDeaf) {
  RecordingWidget back("K", &log), other("O", &log), d("D", &log);
  Add(back, 0, 0, 200, 200);
  Add(other, 300, 0, 100, 100);
  Add(d, 150, 150, 300, 300);
  manager.MouseMove(50, 50);
  // Codes 1, -1 and 3 hold buttons 0, 1 and 2 together.
  manager.MouseDown(50, 50, 1);
  manager.MouseDown(50, 50, -1);
  manager.MouseDown(50, 50, 3);
  manager.SetFocus(&other);
  Take();

  manager.PushModalRoot(&d);
  // The order is fixed: the mouse leaves, the held buttons go up from 0 to 2, and the focus is
  // lost last.
  EXPECT_EQ(Take(), (Log{"K leave", "K up 50 50", "K up 50 50 0 1", "K up 50 50",
                         "K up 50 50 1 1", "K up 50 50", "K up 50 50 2 1", "O lostfocus"}));
  EXPECT_EQ(manager.mOverWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mHeldButtons, 0u);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  EXPECT_EQ(manager.mBelowModalRemove, 0x30u);
  EXPECT_EQ(manager.HitTest(50, 50, nullptr, nullptr), nullptr);
  // This point lies on a widget beside the dialog, not under it, and is still deaf. All that
  // stands behind the modal widget is cut off.
  EXPECT_EQ(manager.HitTest(350, 50, nullptr, nullptr), nullptr);
  EXPECT_EQ(manager.HitTest(200, 200, nullptr, nullptr), &d);
  // Nobody hears this move, but the manager remembers the position and uses it when the modal
  // widget goes.
  manager.MouseMove(60, 60);
  manager.MouseDown(60, 60, 1);
  manager.MouseUp(60, 60, 1);
  EXPECT_EQ(Take(), Log{});

  // A pop that does not name the top widget changes nothing.
  manager.PopModalRoot(&other);  // not on top
  EXPECT_EQ(manager.mBaseModalWidget, &d);
  manager.PopModalRoot(&d);
  EXPECT_EQ(manager.mBaseModalWidget, nullptr);
  EXPECT_EQ(manager.mBelowModalRemove, 0u);
  EXPECT_TRUE(manager.mModalStack.empty());
  // The focus taken away by the push comes back with the pop.
  EXPECT_EQ(manager.mFocusWidget, &other);
  EXPECT_TRUE(other.mHasFocus);
  EXPECT_EQ(manager.HitTest(50, 50, nullptr, nullptr), &back);
  // The widget under the pointer, which has not moved since, takes it back at once.
  EXPECT_EQ(Take(), (Log{"O gotfocus", "K enter", "K move 60 60"}));
  EXPECT_EQ(manager.mOverWidget, &back);
}

TEST_F(ManagerTest, PoppingPastAModalWidgetThatLeftTheTree) {
  RecordingWidget lower("L", &log), upper("U", &log), f("F", &log);
  Add(f, 0, 0, 10, 10);
  Add(lower, 100, 100, 100, 100);
  Add(upper, 200, 200, 100, 100);
  manager.PushModalRoot(&lower);
  manager.PushModalRoot(&upper);
  manager.RemoveWidget(&lower);
  // Removing a widget leaves its stack entry in place; the entry goes with a later pop.
  EXPECT_EQ(manager.mModalStack.size(), 2u);
  manager.PopModalRoot(&upper);
  // One pop clears both entries, because the lower widget had left the tree and cannot become
  // modal again.
  EXPECT_TRUE(manager.mModalStack.empty());
  EXPECT_EQ(manager.mBaseModalWidget, nullptr);

  // Forgetting the modal widget clears only the link.
  manager.PushModalRoot(&upper);
  manager.RemoveWidget(&upper);
  EXPECT_EQ(manager.mBaseModalWidget, nullptr);
  EXPECT_EQ(manager.mModalStack.size(), 1u);
  // The entry is still found by its pointer after the widget left the tree, so each push needs its
  // pop even then.
  manager.PopModalRoot(&upper);
  EXPECT_TRUE(manager.mModalStack.empty());
}

TEST_F(ManagerTest, ANullModalWidgetWithMouseAndFocusBitsDropsEverything) {
  RecordingWidget a("A", &log);
  Add(a, 0, 0, 100, 100);
  manager.MouseMove(10, 10);
  manager.MouseDown(10, 10, 1);
  manager.SetFocus(&a);
  Take();
  // With no modal widget given, nothing counts as being in front, so mouse and focus are taken
  // from A as well.
  manager.PushModalRoot(nullptr);
  EXPECT_EQ(Take(), (Log{"A leave", "A up 10 10", "A up 10 10 0 1", "A lostfocus"}));
  EXPECT_EQ(manager.mOverWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
}

TEST_F(ManagerTest, WheelGoesToTheFocusWidgetWithAnySign) {
  RecordingWidget f("F", &log);
  Add(f, 0, 0, 10, 10);
  // There is no focus widget yet, so this call has no receiver and just has to return.
  manager.MouseWheel(3);
  manager.SetFocus(&f);
  Take();
  // Zero and INT_MIN must arrive unchanged, neither filtered out nor negated.
  for (int delta : {-120, 0, 120, INT_MIN}) manager.MouseWheel(delta);
  EXPECT_EQ(Take(), (Log{"F wheel -120", "F wheel 0", "F wheel 120", "F wheel -2147483648"}));
}

}  // namespace
}  // namespace Wexo
