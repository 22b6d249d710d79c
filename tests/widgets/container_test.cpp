// The widget tree: z-order, membership, the update walk and the spreading of dirty areas.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/RecordingWidget.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::NumberedName;
using testing::RecordingWidget;

// Counts the notifications a widget receives. Attaching and detaching are passed on to the base
// class so its own handling still runs; order changes are only counted.
class CountingWidget : public RecordingWidget {
 public:
  using RecordingWidget::RecordingWidget;
  int mAttached = 0;
  int mDetached = 0;
  int mOrderChanged = 0;
  void OnAttached(WidgetManager* manager) override {
    ++mAttached;
    RecordingWidget::OnAttached(manager);
  }
  void OnDetached(WidgetManager* manager) override {
    ++mDetached;
    RecordingWidget::OnDetached(manager);
  }
  void OrderChanged() override { ++mOrderChanged; }
};

// Lists the children from back to front, separated by spaces. The cast is unchecked, so each child
// in the list must be a RecordingWidget.
std::string Names(const WidgetContainer::ChildList& children) {
  std::string out;
  for (Widget* w : children) {
    if (!out.empty()) out += ' ';
    out += static_cast<RecordingWidget*>(w)->mName;
  }
  return out;
}

// The digit in each name is the widget's z value, so an expected order can be read from the names
// alone. The fifth widget, e, is left out of the parent for the tests to add or to use as a
// stranger.
class ZOrderTest : public ::testing::Test {
 protected:
  ZOrderTest() : parent("P", nullptr), a("a0", nullptr), b("b1", nullptr), c("c1", nullptr),
                 d("d2", nullptr), e("e1", nullptr) {
    // The z values are set before the widgets are added, since adding places a widget by its
    // value.
    a.mZOrder = 0;
    b.mZOrder = 1;
    c.mZOrder = 1;
    d.mZOrder = 2;
    e.mZOrder = 1;
    parent.AddWidget(&a);
    parent.AddWidget(&b);
    parent.AddWidget(&c);
    parent.AddWidget(&d);
  }
  // The parent is declared first and destroyed last, so its list would otherwise still point to
  // children that are already gone.
  ~ZOrderTest() override { parent.mChildren.clear(); }

  CountingWidget parent, a, b, c, d, e;
};

TEST_F(ZOrderTest, EqualValuesOrderByStartWhileTheSortAlwaysWins) {
  // A new widget goes in front of those with the same value but stays behind any higher one: after
  // c1, before d2.
  parent.AddWidget(&e);
  EXPECT_EQ(Names(parent.mChildren), "a0 b1 c1 e1 d2");
  // The back here means the back of its own z value: e passes c1 and b1 but not a0.
  parent.SendToBack(&e);
  EXPECT_EQ(Names(parent.mChildren), "a0 e1 b1 c1 d2");
  parent.PlaceInFront(&e, &c);
  EXPECT_EQ(Names(parent.mChildren), "a0 b1 c1 e1 d2");
  parent.PlaceBehind(&e, &b);
  EXPECT_EQ(Names(parent.mChildren), "a0 e1 b1 c1 d2");
  // One call for each of the three moves; adding e did not count as a change of order.
  EXPECT_EQ(e.mOrderChanged, 3);

  // A z-0 widget never passes a z-1 one, whichever operation asks.
  const std::vector<std::function<void()>> moves = {
      [&] { parent.BringToFront(&a); }, [&] { parent.PlaceInFront(&a, &d); },
      [&] { parent.PlaceInFront(&a, &c); }, [&] { parent.PlaceBehind(&a, &d); },
      [&] { parent.PlaceBehind(&a, nullptr); }};
  // The order is checked after each move, so one wrong move cannot be hidden by a later one that
  // puts it right.
  for (const auto& move : moves) {
    move();
    EXPECT_EQ(Names(parent.mChildren), "a0 e1 b1 c1 d2");
  }
  // And a z-2 widget sent to the back stays in front of every lower value.
  parent.SendToBack(&d);
  EXPECT_EQ(Names(parent.mChildren), "a0 e1 b1 c1 d2");
}

TEST_F(ZOrderTest, DuplicatesAndStrangersChangeNothing) {
  // If b were inserted a second time or moved, it would land after c1; the unchanged order shows
  // that the call did nothing.
  parent.AddWidget(&b);
  EXPECT_EQ(Names(parent.mChildren), "a0 b1 c1 d2");
  // The widget e was never added. Each call must leave the list alone and must not send e an order
  // change either, even where the reference widget a is a real child.
  parent.RemoveWidget(&e);
  parent.BringToFront(&e);
  parent.SendToBack(&e);
  parent.PlaceBehind(&e, &a);
  parent.PlaceInFront(&e, &a);
  EXPECT_EQ(Names(parent.mChildren), "a0 b1 c1 d2");
  EXPECT_EQ(e.mOrderChanged, 0);
  EXPECT_FALSE(parent.HasWidget(&e));
  EXPECT_TRUE(parent.HasWidget(&c));
}

// The tree is R with children P and Q, and P holds P1, so the depth-first order is P, P1, Q. A
// widget is behind another if it comes earlier in that order, which puts a parent behind its own
// child.
TEST(IsBehindTest, FollowsDepthFirstOrder) {
  RecordingWidget root("R", nullptr), p("P", nullptr), p1("P1", nullptr), q("Q", nullptr);
  p.AddWidget(&p1);
  root.AddWidget(&p);
  root.AddWidget(&q);
  EXPECT_TRUE(root.IsBehind(&p, &p1));
  EXPECT_TRUE(root.IsBehind(&p1, &q));
  EXPECT_FALSE(root.IsBehind(&q, &p1));
  EXPECT_FALSE(root.IsBehind(&p1, &p));
  RecordingWidget stranger("S", nullptr);
  // A widget outside the tree has no place in the order, so the answer is false.
  EXPECT_FALSE(root.IsBehind(&stranger, &q));
  p.mChildren.clear();
  root.mChildren.clear();
}

TEST(MembershipTest, AttachingAndDetachingWalkTheSubtree) {
  FakeApp app;
  WidgetManager manager(&app);
  manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));
  CountingWidget p("P", nullptr), c("C", nullptr), g("G", nullptr), other("O", nullptr);
  p.Resize(0, 0, 100, 100);
  c.Resize(0, 0, 50, 50);
  g.Resize(0, 0, 20, 20);
  // The subtree is built before it meets the manager, so the three widgets have no manager yet and
  // a single AddWidget on p has to reach them all.
  c.AddWidget(&g);
  p.AddWidget(&c);
  EXPECT_EQ(g.mManager, nullptr);
  manager.AddWidget(&p);
  manager.AddWidget(&other);
  for (CountingWidget* w : {&p, &c, &g}) {
    EXPECT_EQ(w->mManager, &manager) << w->mName;
    EXPECT_EQ(w->mAttached, 1) << w->mName;
  }

  // These pointers are set by hand to widgets below p, not to p itself, so clearing them takes a
  // check of the whole subtree.
  manager.mOverWidget = &g;
  manager.mLastDownWidget = &c;
  manager.mFocusWidget = &g;
  manager.PushModalRoot(&other);  // records g as the focus to give back
  ASSERT_EQ(manager.mModalStack.size(), 1u);
  manager.mModalStack.back().mPrevBaseModal = &c;  // as if c had been modal before
  // Set again after the push, so that the removal below meets pointers into the subtree in both
  // fields whatever the push did to them.
  manager.mFocusWidget = &g;
  manager.mOverWidget = &g;

  // From here on the owner may delete the subtree, so the manager must drop each pointer into it,
  // including those saved in the modal stack.
  manager.RemoveWidget(&p);
  for (CountingWidget* w : {&p, &c, &g}) {
    EXPECT_EQ(w->mManager, nullptr) << w->mName;
    // For the descendants only a lower bound is checked; p itself must be notified exactly once.
    EXPECT_GE(w->mDetached, 1) << w->mName;
  }
  EXPECT_EQ(p.mDetached, 1);
  EXPECT_EQ(p.mParent, nullptr);
  EXPECT_EQ(c.mParent, &p);  // the subtree stays built
  EXPECT_EQ(manager.mOverWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  EXPECT_EQ(manager.mModalStack.back().mPrevBaseModal, nullptr);
  EXPECT_EQ(manager.mModalStack.back().mPrevFocus, nullptr);
  // The modal entry stays on the stack because its widget is not part of the removed subtree; only
  // its saved pointers are cleared.
  EXPECT_EQ(manager.mModalStack.back().mWidget, &other);
  c.mChildren.clear();
  p.mChildren.clear();
  manager.mChildren.clear();
}

// ---- update walk ----------------------------------------------------------------------------

struct UpdateCase {
  const char* name;
  // Installs hooks on the four siblings A, B, C, D (index 0-3) of the manager.
  std::function<void(WidgetManager&, std::vector<RecordingWidget*>&)> script;
  // Expected updates by widget name. An entry of 0 is dropped before comparing, so it means the
  // same as no entry and just makes the skipped widget visible in the table.
  std::map<std::string, int> updates;
};

// The manager walks A, B, C, D from back to front while one widget's hook changes the very list
// being walked. Whatever the hook does, no widget may update twice and the walk must not step to a
// removed one. A widget that has not had its turn can still miss it: D, sent behind the walk's
// position by B, is not updated.
TEST(UpdateWalkTest, SiblingsUpdateOnceWhateverAHandlerDoes) {
  const std::vector<UpdateCase> cases = {
      {"removes itself",
       [](WidgetManager& m, auto& w) { w[1]->mOnUpdate = [&m, &w] { m.RemoveWidget(w[1]); }; },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}},
      {"removes its next sibling",
       [](WidgetManager& m, auto& w) { w[1]->mOnUpdate = [&m, &w] { m.RemoveWidget(w[2]); }; },
       {{"A", 1}, {"B", 1}, {"D", 1}}},
      {"removes an earlier sibling",
       [](WidgetManager& m, auto& w) { w[2]->mOnUpdate = [&m, &w] { m.RemoveWidget(w[0]); }; },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}},
      {"brings itself to the front",
       [](WidgetManager& m, auto& w) { w[1]->mOnUpdate = [&m, &w] { m.BringToFront(w[1]); }; },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}},
      {"sends the last one to the back",
       [](WidgetManager& m, auto& w) { w[1]->mOnUpdate = [&m, &w] { m.SendToBack(w[3]); }; },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 0}}},
      {"removes the last one and itself",
       [](WidgetManager& m, auto& w) {
         // C removes what would come next and then itself, so the walk has neither a current nor a
         // next child to go on from.
         w[2]->mOnUpdate = [&m, &w] {
           m.RemoveWidget(w[3]);
           m.RemoveWidget(w[2]);
         };
       },
       {{"A", 1}, {"B", 1}, {"C", 1}}},
      {"removes every sibling and itself",
       [](WidgetManager& m, auto& w) {
         // Only A and B had their turn when the list is emptied, so C and D do not appear in the
         // expected counts.
         w[1]->mOnUpdate = [&m, &w] {
           for (RecordingWidget* x : w) m.RemoveWidget(x);
         };
       },
       {{"A", 1}, {"B", 1}}},
      {"leaves and comes back at the front",
       [](WidgetManager& m, auto& w) {
         // B is now in front of D, so the walk meets it a second time. It is not updated again,
         // because it already carries the current update count.
         w[1]->mOnUpdate = [&m, &w] {
           m.RemoveWidget(w[1]);
           m.AddWidget(w[1]);
         };
       },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}},
      // A walk over the same container inside the running one finishes the siblings; the
      // outer walk then stops instead of stepping on.
      {"walks its parent again",
       [](WidgetManager& m, auto& w) {
         // The inner walk runs under the same update count, so it skips A and B and updates C and
         // D. B must be marked as updated before its hook runs, or the inner walk would enter the
         // hook again.
         w[1]->mOnUpdate = [&m] {
           ModalMasks masks;
           m.InitModalMasks(masks);
           m.UpdateTree(masks);
         };
       },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}},
      {"walks its parent again after removing itself",
       [](WidgetManager& m, auto& w) {
         // The inner walk finds A, C and D and updates the last two. C is removed only after that,
         // so it still counts once, and the outer walk is left with a position whose neighbours
         // have both changed.
         w[1]->mOnUpdate = [&m, &w] {
           m.RemoveWidget(w[1]);
           ModalMasks masks;
           m.InitModalMasks(masks);
           m.UpdateTree(masks);
           m.RemoveWidget(w[2]);
         };
       },
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}},
  };
  for (const UpdateCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    FakeApp app;
    WidgetManager manager(&app);
    std::vector<std::string> log;
    // Owns the widgets, while the manager's child list holds plain pointers. It is declared after
    // the manager and destroyed before it, hence the clearing of the child list at the end of each
    // case.
    std::vector<std::unique_ptr<RecordingWidget>> owned;
    std::vector<RecordingWidget*> widgets;
    for (const char* name : {"A", "B", "C", "D"}) {
      owned.push_back(std::make_unique<RecordingWidget>(name, &log));
      widgets.push_back(owned.back().get());
      manager.AddWidget(widgets.back());
    }
    // The hooks keep references to the manager and to this vector, so both must outlive the walk
    // that follows.
    tc.script(manager, widgets);
    manager.UpdateAllWidgets();
    std::map<std::string, int> counts;
    for (const std::string& line : log) {
      // A matching line looks like "A update": 8 characters, the last six being the word. The
      // count is kept under the first character alone, so widget names must be single letters.
      if (line.size() > 7 && line.substr(line.size() - 6) == "update") ++counts[line.substr(0, 1)];
    }
    std::map<std::string, int> expected;
    for (const auto& [name, n] : tc.updates) {
      if (n > 0) expected[name] = n;
    }
    EXPECT_EQ(counts, expected);
    manager.mChildren.clear();
  }
}

TEST(UpdateWalkTest, FlagsDecideWhatUpdatesAndWhatDirtiesItself) {
  FakeApp app;
  WidgetManager manager(&app);
  std::vector<std::string> log;
  RecordingWidget a("A", &log), off("O", &log), inner("I", &log), marked("M", &log);
  // Taking the update flag away from O also stops the walk for its child I, which has no flags of
  // its own changed and yet does not appear in the log.
  off.mRemoveFlags = WIDGETFLAGS_UPDATE;
  off.AddWidget(&inner);
  // This flag makes the widget mark itself dirty during each walk, without any call to Invalidate.
  marked.mAddFlags = WIDGETFLAGS_MARK_DIRTY;
  manager.AddWidget(&a);
  manager.AddWidget(&off);
  manager.AddWidget(&marked);

  // The second round shows that each UpdateAllWidgets starts a new count; under the old count the
  // log would stay empty.
  for (int walk = 0; walk < 2; ++walk) {
    marked.mDirty = false;
    log.clear();
    manager.UpdateAllWidgets();
    EXPECT_EQ(log, (std::vector<std::string>{"A update", "M update"}));
    EXPECT_TRUE(marked.mDirty);
  }

  // A second walk within the same count updates nobody again.
  ModalMasks masks;
  manager.InitModalMasks(masks);
  log.clear();
  // Calling UpdateTree directly does not raise the count, which is still 2 after the two rounds
  // above, so a counts as already updated both times.
  a.UpdateTree(masks);
  a.UpdateTree(masks);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(a.mUpdateCount, 2u);
  off.mChildren.clear();
  manager.mChildren.clear();
}

TEST(UpdateWalkTest, WidgetsBehindTheModalWidgetUseTheBelowMasks) {
  FakeApp app;
  WidgetManager manager(&app);
  std::vector<std::string> log;
  RecordingWidget a("A", &log), p("P", &log), modal("M", &log), q("Q", &log), b("B", &log);
  p.AddWidget(&modal);
  p.AddWidget(&q);
  manager.AddWidget(&a);
  manager.AddWidget(&p);
  manager.AddWidget(&b);
  // Adds no flags and takes the update flag from what lies behind M. In depth-first order that is
  // A and P. P itself is not updated, but its children must still be visited, or M and Q would be
  // missed.
  manager.PushModalRoot(&modal, 0, WIDGETFLAGS_UPDATE);
  manager.UpdateAllWidgets();
  // The switch set at the modal widget stays set past its parent's subtree.
  EXPECT_EQ(log, (std::vector<std::string>{"M update", "Q update", "B update"}));

  // The fractional walk follows the same masks, and runs again within one update count.
  struct FractionWidget : RecordingWidget {
    using RecordingWidget::RecordingWidget;
    int mFractions = 0;
    void UpdateFraction(float) override { ++mFractions; }
  } f("F", nullptr), g("G", nullptr);
  // Added last, f lies in front of the modal widget and keeps its update flag, while g loses it
  // once it is sent to the back.
  manager.AddWidget(&f);
  manager.AddWidget(&g);
  manager.SendToBack(&g);  // behind the modal widget
  manager.UpdateAllWidgetsFraction(0.5f);
  manager.UpdateAllWidgetsFraction(0.25f);
  EXPECT_EQ(f.mFractions, 2);
  EXPECT_EQ(g.mFractions, 0);
  p.mChildren.clear();
  manager.mChildren.clear();
}

TEST(MembershipTest, RemoveAllWidgetsCanDeleteWholeSubtrees) {
  FakeApp app;
  WidgetManager manager(&app);
  // These widgets are allocated with new because the last call of the test deletes them. The
  // widget K lives on the stack and must be out of the manager before that call.
  auto* p = new RecordingWidget("P", nullptr);
  p->AddWidget(new RecordingWidget("C1", nullptr));
  p->AddWidget(new RecordingWidget("C2", nullptr));
  p->mChildren.front()->AddWidget(new RecordingWidget("G", nullptr));
  manager.AddWidget(p);
  RecordingWidget kept("K", nullptr);
  manager.AddWidget(&kept);
  // With both arguments false the widgets are only detached, so p and its children can be used
  // again below.
  manager.RemoveAllWidgets(false, false);
  EXPECT_TRUE(manager.mChildren.empty());
  EXPECT_EQ(kept.mManager, nullptr);
  manager.AddWidget(p);
  // The earlier removal left the subtree built, so adding p alone attaches the widget two levels
  // down again.
  EXPECT_EQ(p->mChildren.front()->mChildren.front()->mManager, &manager);
  // Deleting recursively frees the whole tree (the leak checker watches).
  manager.RemoveAllWidgets(true, true);
  EXPECT_TRUE(manager.mChildren.empty());
}

TEST(MembershipTest, TreeWideCalls) {
  FakeApp app;
  WidgetManager manager(&app);
  struct ColorsWidget : RecordingWidget {
    using RecordingWidget::RecordingWidget;
    int mChanged = 0;
    void SystemColorsChanged() override { ++mChanged; }
  } p("P", nullptr), c("C", nullptr);
  p.AddWidget(&c);
  manager.AddWidget(&p);
  // The manager only knows p directly; c is reached through its parent, and each is told once.
  manager.SystemColorsChangedTree();
  EXPECT_EQ(p.mChanged, 1);
  EXPECT_EQ(c.mChanged, 1);
  // Building the tree may already have left dirty flags set, so they are cleared to show that
  // InvalidateAll sets all three.
  p.mDirty = c.mDirty = manager.mDirty = false;
  manager.InvalidateAll();
  EXPECT_TRUE(p.mDirty);
  EXPECT_TRUE(c.mDirty);
  EXPECT_TRUE(manager.mDirty);
  p.mChildren.clear();
  manager.mChildren.clear();
}

// ---- invalidation ---------------------------------------------------------------------------

struct Layout {
  FakeApp app;
  WidgetManager manager{&app};
  // Kept by creation index, which stays the same if the manager's own order changes. The
  // destructor empties the manager's list first, because these widgets are destroyed before the
  // manager.
  std::vector<std::unique_ptr<RecordingWidget>> widgets;

  // W0 fills the screen at the back; W1 is an opaque panel covering W2; W3 overlaps W2 in
  // front; W4 lies apart.
  Layout() {
    manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));
    // W1 spans 50 to 349 on both axes, so it covers W2 at 100 to 299, which in turn covers W3 at
    // 150 to 249. W4 starts at x 400 and touches only W0.
    const Rect rects[] = {Rect(0, 0, 640, 480), Rect(50, 50, 300, 300), Rect(100, 100, 200, 200),
                          Rect(150, 150, 100, 100), Rect(400, 360, 50, 50)};
    for (int i = 0; i < 5; ++i) {
      widgets.push_back(std::make_unique<RecordingWidget>(NumberedName("W", i), nullptr));
      widgets.back()->Resize(rects[i].mX, rects[i].mY, rects[i].mWidth, rects[i].mHeight);
      manager.AddWidget(widgets.back().get());
    }
    // Resizing and adding leave dirty flags behind; the tests start from a clean state.
    Clean();
  }
  ~Layout() { manager.mChildren.clear(); }

  RecordingWidget& operator[](int i) { return *widgets[static_cast<std::size_t>(i)]; }

  void Clean() {
    manager.mDirty = false;
    for (auto& w : widgets) w->mDirty = false;
  }

  // Names the dirty widgets in index order, separated by spaces; an empty string means that
  // nothing is dirty.
  std::string Dirty() const {
    std::string out;
    for (const auto& w : widgets) {
      if (w->mDirty) out += (out.empty() ? "" : " ") + w->mName;
    }
    return out;
  }
};

TEST(InvalidationTest, DirtyAreasSpreadToWhatTheyTouch) {
  struct Case {
    const char* name;
    std::function<void(Layout&)> prepare;
    std::function<void(Layout&)> act;
    const char* dirty;
  };
  // A plain Invalidate marks the widget and what overlaps it in front. The deep form also goes
  // backwards until an opaque widget covers the area, here W1. If W1 has transparent parts the
  // walk goes on to W0, which fills the screen, and so W4 in front of it is dirtied as well. In
  // the resize case W2 is marked for the old area of W3, as the new one, 60 to 89, lies outside
  // W2.
  const std::vector<Case> cases = {
      {"invalidate spreads forward", nullptr, [](Layout& l) { l[2].Invalidate(); }, "W2 W3"},
      {"translucent goes deep", [](Layout& l) { l[2].mTranslucent = true; },
       [](Layout& l) { l[2].Invalidate(); }, "W1 W2 W3"},
      {"deep stops at a covering opaque widget", nullptr,
       [](Layout& l) { l[2].InvalidateDeep(); }, "W1 W2 W3"},
      {"transparent parts do not stop it", [](Layout& l) { l[1].mHasTransparentParts = true; },
       [](Layout& l) { l[2].InvalidateDeep(); }, "W0 W1 W2 W3 W4"},
      // W3 reaches past the screen; W1 covers its on-screen part only, and still stops the
      // walk before the background.
      {"a cover only needs the on-screen part",
       [](Layout& l) {
         // W3 now reaches to 750 on both axes, past the 640 by 480 screen. W1 ends at 50 + 590 =
         // 640 and 50 + 430 = 480, so it covers just the visible part. W4 is dirtied because the
         // larger W3 now lies under it.
         l[3].Resize(150, 150, 600, 600);
         l[1].Resize(50, 50, 590, 430);
       },
       [](Layout& l) { l[3].InvalidateDeep(); }, "W1 W2 W3 W4"},
      {"hiding dirties what lay behind", nullptr, [](Layout& l) { l[3].SetVisible(false); },
       "W2 W3"},
      {"showing dirties itself and what is in front",
       [](Layout& l) { l[2].SetVisible(false); }, [](Layout& l) { l[2].SetVisible(true); },
       "W2 W3"},
      {"hidden widgets in front are not dirtied", [](Layout& l) { l[3].SetVisible(false); },
       [](Layout& l) { l[2].Invalidate(); }, "W2"},
      {"resize to the same rectangle", nullptr,
       [](Layout& l) { l[2].Resize(100, 100, 200, 200); }, ""},
      {"resize dirties what lay behind the old area", nullptr,
       [](Layout& l) { l[3].Resize(60, 60, 30, 30); }, "W2 W3"},
      {"removal dirties what it covered", nullptr,
       [](Layout& l) { l.manager.RemoveWidget(&l[3]); }, "W2 W3"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Layout layout;
    if (tc.prepare) tc.prepare(layout);
    // Drops the flags set by the preparation, so the result shows the effect of the act alone.
    layout.Clean();
    tc.act(layout);
    EXPECT_EQ(layout.Dirty(), tc.dirty);
  }
}

TEST(InvalidationTest, NestedChildrenDirtyTheirTopLevelWidget) {
  Layout layout;
  RecordingWidget child("child", nullptr);
  child.Resize(10, 10, 20, 20);
  layout[4].AddWidget(&child);
  layout.Clean();
  // The child is not one of the layout's own widgets, so Clean does not reach it.
  child.mDirty = false;
  child.Invalidate();
  EXPECT_TRUE(child.mDirty);
  // The mark goes up from the child to W4, while the background behind and the other widgets stay
  // clean.
  EXPECT_EQ(layout.Dirty(), "W4");
  // The child is declared after the layout and destroyed first, so W4 must let go of it here.
  layout[4].mChildren.clear();
}

}  // namespace
}  // namespace Wexo
