// A long pseudo-random script of hostile input events, with widgets shown, hidden, removed,
// re-added, reordered, disabled and made modal from inside their own callbacks, and removed
// widgets deleted between events. After every event the manager's links name widgets in the
// tree or nothing. Run under the sanitizers, it guards every walk and link against freed or
// stale widgets.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/MemoryImage.h"
#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/RecordingWidget.h"
#include "tests/support/widgets/ScopedFixedFonts.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::NumberedName;
using testing::RecordingWidget;
using testing::ScopedAppLink;
using testing::ScopedFixedFonts;

// Drives one WidgetManager with events drawn from a seeded generator, while the widgets' own
// callbacks change the tree under it. Script::Run repeats three steps: Event sends input,
// LinksInTree checks what it left behind, and Housekeeping puts back or deletes widgets that are
// out of the tree. The recording widgets' hooks and the button listener lead into MaybeAct, which
// can detach widgets in the middle of a manager call but never frees them. Freeing waits for
// Housekeeping, when no event is being delivered.
class Script;

class ActingListener : public ButtonListener {
 public:
  explicit ActingListener(Script* script) : mScript(script) {}
  void OnButtonPressed(int id) override;
  void OnButtonReleased(int id) override;
  void OnButtonHoverStart(int id) override;

 private:
  Script* mScript;
};

struct Member {
  Widget* widget = nullptr;
  WidgetContainer* home = nullptr;  // where the driver puts it back
  // Not enough by itself: Housekeeping also wants the manager as home, so C2 and D2 carry the flag
  // but are only ever put back.
  bool deletable = false;
  std::unique_ptr<Widget> owned;  // null for widgets owned elsewhere (dialog buttons)
};

class Script {
 public:
  explicit Script(unsigned seed) : mRandom(seed), mListener(this) {
    mScreen.Create(640, 480);
    mManager.mScreenImage = &mScreen;
    mManager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 800, 600));

    auto* p1 = MakeRecording("P1", &mManager, false, Rect(0, 0, 300, 240));
    auto* p2 = MakeRecording("P2", &mManager, false, Rect(200, 100, 300, 300));
    for (int i = 0; i < 3; ++i) {
      MakeRecording(NumberedName("C", i), p1, i == 2, Rect(20 + 60 * i, 20, 50, 50));
      MakeRecording(NumberedName("D", i), p2, i == 2, Rect(10, 30 * i, 280, 40));
    }
    for (int i = 0; i < 5; ++i) NewLeaf();

    auto button = std::make_unique<ButtonWidget>(5, &mListener);
    button->mLabel = "GO";
    button->mOverAlphaFadeInSpeed = 0.3;
    button->mOverAlphaSpeed = 0.2;
    Add(std::move(button), &mManager, false, Rect(400, 400, 80, 30));

    auto dialog = std::make_unique<Dialog>(9, true, "HEAD", "Some lines of text", "FOOT", 2);
    Dialog* d = dialog.get();
    Add(std::move(dialog), &mManager, false, Rect(150, 150, 300, 200));
    // The dialog owns its buttons and is itself never deleted during a run, so these raw pointers
    // stay valid. With the manager as home, a button that was taken out comes back as a top-level
    // widget, not inside the dialog.
    for (DialogButton* b : {d->mYesButton, d->mNoButton}) {
      mMembers.push_back(Member{b, &mManager, false, nullptr});
    }
    static_cast<RecordingWidget*>(p1)->mTabNext = p2;
    static_cast<RecordingWidget*>(p2)->mTabPrev = p1;
    mManager.SetCtrlTabWidget(p1);
  }

  ~Script() {
    // Take everything out first so no widget is deleted while another still links to it.
    for (Member& m : mMembers) {
      if (m.widget->mParent != nullptr) m.widget->mParent->RemoveWidget(m.widget);
    }
    // A separate loop, so no list is emptied while a member is still attached through it.
    for (Member& m : mMembers) m.widget->mChildren.clear();
  }

  struct Stats {
    int removals = 0;
    int readds = 0;
    int deletions = 0;
    int modalPushes = 0;
    // Counts events that end with a pressed widget, not presses: one press held across five events
    // adds five.
    int pressesOnWidgets = 0;
  } mStats;

  void Run(int events) {
    for (int i = 0; i < events; ++i) {
      Event();
      if (mManager.mLastDownWidget != nullptr) ++mStats.pressesOnWidgets;
      // Checked before Housekeeping, so a link to a detached widget is reported before that widget
      // can be deleted. Later events would only repeat the failure.
      if (!LinksInTree(i)) return;
      Housekeeping();
    }
  }

  // One action on a random widget, from inside some callback.
  void MaybeAct() {
    // Acts about one time in eight. An action can fire callbacks that land here again; depths 0 to
    // 3 may act, so at most four actions nest and the recursion ends.
    if (Pick(8) != 0 || mDepth > 3) return;
    ++mDepth;
    Widget* w = Any();
    switch (Pick(10)) {
      case 0: w->SetVisible(Pick(2) == 0); break;
      case 1:
        if (w->mParent != nullptr) {
          w->mParent->RemoveWidget(w);
          ++mStats.removals;
        }
        break;
      // True one time in three, so widgets are enabled more often than disabled and input still
      // finds targets.
      case 2: w->SetDisabled(Pick(3) == 0); break;
      case 3:
        if (w->mParent != nullptr) w->mParent->BringToFront(w);
        break;
      case 4:
        if (w->mParent != nullptr) w->mParent->SendToBack(w);
        break;
      // Geometry comes from code, not from input: any place on or near the screen.
      case 5: w->Resize(Pick(1400) - 400, Pick(1200) - 400, Pick(400), Pick(400)); break;
      case 6: mManager.SetFocus(w); break;
      case 7:
        if (w->mManager != nullptr) {
          mManager.PushModalRoot(w);
          ++mStats.modalPushes;
        }
        break;
      case 8:
        // Names the top record's own widget, so pops follow stack order.
        if (!mManager.mModalStack.empty()) mManager.PopModalRoot(mManager.mModalStack.back().mWidget);
        break;
      default: w->mZOrder = Pick(3); break;
    }
    --mDepth;
  }

 private:
  Widget* MakeRecording(const std::string& name, WidgetContainer* home, bool deletable,
                        const Rect& rect) {
    auto w = std::make_unique<RecordingWidget>(name, nullptr);
    w->mWantsFocus = Pick(2) == 0;
    w->mHandCursorOnHover = Pick(2) == 0;
    // The hooks are set before Add, so they are already live while the widget is being added.
    w->mOnEvent = [this](const std::string&) { MaybeAct(); };
    w->mOnUpdate = [this] { MaybeAct(); };
    return Add(std::move(w), home, deletable, rect);
  }

  Widget* Add(std::unique_ptr<Widget> w, WidgetContainer* home, bool deletable,
              const Rect& rect) {
    Widget* raw = w.get();
    raw->Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    // Registered before AddWidget, so a callback during the add finds mMembers non-empty; Any
    // would otherwise take a remainder by zero. The raw pointer was saved above because the move
    // empties w.
    mMembers.push_back(Member{raw, home, deletable, std::move(w)});
    home->AddWidget(raw);
    return raw;
  }

  void NewLeaf() {
    MakeRecording(NumberedName("L", mNextLeaf++), &mManager, true,
                  Rect(Pick(600), Pick(440), 20 + Pick(200), 20 + Pick(200)));
  }

  // Gives 0 to n - 1; n must be positive.
  int Pick(int n) { return static_cast<int>(mRandom() % static_cast<unsigned>(n)); }

  // A third of the values lie within 2 of an int limit, where subtracting a widget's origin can
  // overflow. One in six is from -999 to 0, and the rest run from 0 to 699, a little past the 640
  // by 480 screen.
  int Coord() {
    switch (Pick(6)) {
      case 0: return INT_MIN + Pick(3);
      case 1: return INT_MAX - Pick(3);
      case 2: return -Pick(1000);
      default: return Pick(700);
    }
  }

  Widget* Any() { return mMembers[static_cast<std::size_t>(Pick(static_cast<int>(mMembers.size())))].widget; }

  int Code() {
    static const int kCodes[] = {1, 2, -1, -2, 3, 0, 7, INT_MIN, INT_MAX};
    // The 9 is the length of kCodes and must change with it.
    return kCodes[Pick(9)];
  }

  void Event() {
    switch (Pick(16)) {
      case 0:
      case 1: {
        int x = Coord();
        int y = Coord();
        if (Pick(3) == 0) mManager.MapMouseCoordinates(x, y);
        mManager.MouseMove(x, y);
        break;
      }
      case 2: mManager.MouseDrag(Coord(), Coord()); break;
      case 3: mManager.MouseDown(Coord(), Coord(), Code()); break;
      case 4: mManager.MouseUp(Coord(), Coord(), Code()); break;
      // Key codes run from -5 to 300, so they fall on both sides of a 0 to 255 table.
      case 5: mManager.KeyDown(Pick(306) - 5); break;
      case 6: mManager.KeyUp(Pick(306) - 5); break;
      case 7: mManager.KeyChar(static_cast<char>(Pick(256) - 128)); break;
      // Halved before negating, because -INT_MIN does not fit an int: INT_MIN / 2 is -1073741824,
      // which negates cleanly.
      case 8: mManager.MouseWheel(Pick(2) == 0 ? Coord() : -(Coord() / 2)); break;
      case 9:
        if (Pick(2) == 0) {
          mManager.LostAppFocus();
        } else {
          mManager.GotAppFocus();
        }
        break;
      case 10:
      case 11: mManager.UpdateAllWidgets(); break;
      case 12: mManager.RenderDirtyWidgets(); break;
      case 13: mManager.MouseExit(0, 0); break;
      case 14: mManager.ReleaseHeldMouseButtons(); break;
      // Only 15 gets here. It is also the one place where MaybeAct runs outside a callback.
      default: {
        Widget* w = Any();
        if (w->mParent == &mManager) mManager.SetPopupWidget(w);
        MaybeAct();
        break;
      }
    }
  }

  // Between events: put some removed widgets back and delete some removed leaves.
  void Housekeeping() {
    for (std::size_t i = 0; i < mMembers.size(); ++i) {
      Member& m = mMembers[i];
      // Only the root of a detached subtree qualifies. A child of a removed container still has
      // its parent, so it is left alone.
      if (m.widget->mParent != nullptr || m.widget->mManager != nullptr) continue;
      const int choice = Pick(4);
      if (choice == 0 && m.deletable && m.home == &mManager) {
        mMembers.erase(mMembers.begin() + static_cast<std::ptrdiff_t>(i));
        ++mStats.deletions;
        NewLeaf();
        // The erase and the new leaf's push_back both invalidate m and shift the indices, so the
        // walk stops here, with at most one deletion per event.
        return;
      }
      // A child returns only while its container is in place: with P1 removed, C0 waits until P1
      // is back. Callbacks during the add may change the tree but not mMembers, so m stays valid.
      if (choice == 1 && (m.home == &mManager || m.home->mParent != nullptr)) {
        m.home->AddWidget(m.widget);
        ++mStats.readds;
      }
    }
  }

  // Compares addresses and follows only pointers found in the tree, never w, so it can be asked
  // about a widget that no longer exists. The starting node itself does not count as found.
  bool InTree(const WidgetContainer* node, const Widget* w) const {
    for (const Widget* child : node->mChildren) {
      if (child == w || InTree(child, w)) return true;
    }
    return false;
  }

  bool LinksInTree(int event) {
    const struct {
      const char* name;
      Widget* link;
    } links[] = {{"over", mManager.mOverWidget},
                 {"last-down", mManager.mLastDownWidget},
                 {"focus", mManager.mFocusWidget},
                 {"base modal", mManager.mBaseModalWidget}};
    for (const auto& l : links) {
      if (l.link != nullptr && !InTree(&mManager, l.link)) {
        ADD_FAILURE() << l.name << " names a widget outside the tree after event " << event;
        return false;
      }
    }
    // Each record also keeps the base modal and focus from before its push, and these can go stale
    // deep in the stack while the current links are fine.
    for (const ModalRecord& r : mManager.mModalStack) {
      if ((r.mPrevBaseModal != nullptr && !InTree(&mManager, r.mPrevBaseModal)) ||
          (r.mPrevFocus != nullptr && !InTree(&mManager, r.mPrevFocus))) {
        ADD_FAILURE() << "a modal record names a widget outside the tree after event " << event;
        return false;
      }
    }
    return true;
  }

  // Order matters: mApp comes before mLink and mManager, which take its address. Destruction runs
  // backwards, so the widgets in mMembers go while the manager, the app and the button's listener
  // still exist.
  std::mt19937 mRandom;
  ActingListener mListener;
  FakeApp mApp;
  ScopedAppLink mLink{&mApp};
  WidgetManager mManager{&mApp};
  MemoryImage mScreen{nullptr};
  std::vector<Member> mMembers;
  int mNextLeaf = 0;
  int mDepth = 0;
};

// Defined down here because the bodies need Script to be complete.
void ActingListener::OnButtonPressed(int) { mScript->MaybeAct(); }
void ActingListener::OnButtonReleased(int) { mScript->MaybeAct(); }
void ActingListener::OnButtonHoverStart(int) { mScript->MaybeAct(); }

TEST(RandomEventsTest, HostileEventsKeepEveryLinkInTheTree) {
  ScopedFixedFonts fonts;
  for (unsigned seed : {1u, 2u, 3u, 0xC0FFEEu}) {
    SCOPED_TRACE(seed);
    Script script(seed);
    script.Run(4000);
    // The script reached the paths it is meant to stress.
    EXPECT_GT(script.mStats.removals, 100);
    EXPECT_GT(script.mStats.readds, 100);
    // Lower than the other bounds, since a deletion needs a detached leaf and a one in four
    // choice, and ends that round.
    EXPECT_GT(script.mStats.deletions, 20);
    EXPECT_GT(script.mStats.modalPushes, 100);
    EXPECT_GT(script.mStats.pressesOnWidgets, 20);
  }
}

}  // namespace
}  // namespace Wexo
