/*
 * Keeps a widget's children in a list ordered from back to front and runs the tree walks over it:
 * updating, drawing, hit testing, invalidation, and attaching to or detaching from a manager.
 * Updating and drawing go from back to front, the hit test from front to back, and flag masks are
 * inherited on the way down. Dirty marks climb through the parents to the root, which works out
 * the overlapping siblings to repaint. Callbacks may change the list during an update, so
 * mUpdateCursor and mIteratorMoved let removal and reordering steer the walk in progress.
 */
#include "widgets/WidgetContainer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

namespace {

// Applies a node's own masks to both words of a walk and puts them back when the node is done,
// also when an exception leaves the walk.
class MaskScope {
 public:
  MaskScope(ModalMasks& masks, std::uint32_t add, std::uint32_t remove)
      : mMasks(masks), mAbove(masks.mAbove), mBelow(masks.mBelow) {
    // Removal wins when a bit is in both masks: 0101 with add 0010 and remove 0110 gives 0001.
    masks.mAbove = (masks.mAbove | add) & ~remove;
    masks.mBelow = (masks.mBelow | add) & ~remove;
  }
  ~MaskScope() {
    mMasks.mAbove = mAbove;
    mMasks.mBelow = mBelow;
  }
  MaskScope(const MaskScope&) = delete;
  MaskScope& operator=(const MaskScope&) = delete;

 private:
  ModalMasks& mMasks;
  std::uint32_t mAbove;
  std::uint32_t mBelow;
};

// (x, y) in the child's coordinates; false when a difference does not fit an int.
bool LocalPoint(int x, int y, const Widget* child, int& lx, int& ly) {
  const std::int64_t dx = std::int64_t{x} - child->mX;
  const std::int64_t dy = std::int64_t{y} - child->mY;
  // With x = 2147483647 and a child at -1 the difference is 2147483648, one too many for an int;
  // lx and ly then stay untouched.
  if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return false;
  lx = static_cast<int>(dx);
  ly = static_cast<int>(dy);
  return true;
}

}  // namespace

// The end position stands for no walk in progress.
WidgetContainer::WidgetContainer() : mUpdateCursor(mChildren.end()) {}

// Drops the links only. The children are not deleted, so their owner has to do that, for example
// with RemoveAllWidgets beforehand.
WidgetContainer::~WidgetContainer() { mChildren.clear(); }

// The root of a tree is the manager itself, a container whose mManager points to itself.
bool WidgetContainer::IsRoot() const {
  return mManager != nullptr && static_cast<const WidgetContainer*>(mManager) == this;
}

Rect WidgetContainer::GetRect() { return Rect(mX, mY, mWidth, mHeight); }

// Rectangles that merely touch do not intersect: one from 0 with width 10 and another starting at
// 10 fail on 10 < 10.
bool WidgetContainer::Intersects(WidgetContainer* other) {
  const Rect a = GetRect();
  const Rect b = other->GetRect();
  // Summed in 64 bits: positions and sizes come from anywhere.
  using I64 = long long;
  return b.mX < I64{a.mX} + a.mWidth && b.mY < I64{a.mY} + a.mHeight &&
         a.mX < I64{b.mX} + b.mWidth && a.mY < I64{b.mY} + b.mHeight;
}

// Checks this container's list alone for duplicates, so a widget held by another parent must be
// removed there first. Manager and parent are set before OnAttached so that the callback and the
// invalidation can use them.
void WidgetContainer::AddWidget(Widget* widget) {
  if (widget == nullptr || HasWidget(widget)) return;
  InsertByPriority(widget, mChildren.end());
  widget->mManager = mManager;
  widget->mParent = this;
  if (mManager != nullptr) {
    widget->OnAttached(mManager);
    widget->InvalidateDeep();
    mManager->RecheckMouseOver();
  }
  Invalidate();
}

// Unlinks the widget without deleting it; ownership stays with the caller. The notification runs
// while parent and manager are still set, because it needs both.
void WidgetContainer::RemoveWidget(Widget* widget) {
  if (widget == nullptr || !HasWidget(widget)) return;
  NotifyRemoval(widget);
  widget->mParent = nullptr;
  // A callback of the removal may have taken it out already.
  auto it = std::find(mChildren.begin(), mChildren.end(), widget);
  if (it == mChildren.end()) return;
  // Erasing the child being updated would leave the walk with a dead iterator, so the cursor steps
  // on first and the flag tells the loop not to advance again.
  if (it == mUpdateCursor) {
    ++mUpdateCursor;
    mIteratorMoved = true;
  }
  mChildren.erase(it);
}

bool WidgetContainer::HasWidget(Widget* widget) {
  return widget != nullptr &&
         std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::ForgetWidget(Widget*) {}

// Takes the front child anew each time, as removal callbacks may alter the list. Grandchildren are
// handled before the child is deleted, since its destructor would merely drop its links to them.
void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive) {
  while (!mChildren.empty()) {
    Widget* child = mChildren.front();
    RemoveWidget(child);
    if (recursive) child->RemoveAllWidgets(deleteThem, recursive);
    if (deleteThem) delete child;
  }
}

void WidgetContainer::SetFocus(Widget*) {}

// Walks depth first, a parent before its children, and stops at whichever of the two it meets
// first; result is true if that is a. Testing b first makes a widget not precede itself.
bool WidgetContainer::FindInOrder(Widget* a, Widget* b, bool& result) {
  for (Widget* child : mChildren) {
    if (child == b) {
      result = false;
      return true;
    }
    if (child == a) {
      result = true;
      return true;
    }
    if (child->FindInOrder(a, b, result)) return true;
  }
  return false;
}

// False when neither widget is found in this subtree.
bool WidgetContainer::IsBehind(Widget* a, Widget* b) {
  bool result = false;
  return FindInOrder(a, b, result) && result;
}

void WidgetContainer::InvalidateAll() {
  Invalidate();
  for (Widget* child : mChildren) {
    // Set beforehand, so the child's own Invalidate returns at once in InvalidateChild instead of
    // climbing to the root again.
    child->mDirty = true;
    child->InvalidateAll();
  }
}

// Moves the node itself into holder, so reordering allocates nothing. The cursor must leave it
// first: a list iterator stays with its node through a splice and would end up in the other list.
void WidgetContainer::Unlink(ChildList::iterator it, ChildList& holder) {
  if (it == mUpdateCursor) {
    ++mUpdateCursor;
    mIteratorMoved = true;
  }
  holder.splice(holder.begin(), mChildren, it);
}

// Finds the insertion point nearest start that keeps the list sorted by rising mZOrder. With
// orders 0, 1, 1, 2 and a new 1, starting at the end goes back past 2 and lands in front of both
// equals; starting at the beginning stops at the first 1 and lands behind them.
WidgetContainer::ChildList::iterator WidgetContainer::PriorityPosition(
    int zOrder, ChildList::iterator start) {
  auto it = start;
  while (it != mChildren.end() && (*it)->mZOrder < zOrder) ++it;
  if (it != mChildren.end() && (it == mChildren.begin() || (*it)->mZOrder == zOrder)) return it;
  // Back from here to the last child that may stand behind the widget.
  while (it != mChildren.begin()) {
    --it;
    if ((*it)->mZOrder <= zOrder) return std::next(it);
  }
  return mChildren.begin();
}

void WidgetContainer::InsertByPriority(Widget* widget, ChildList::iterator start) {
  mChildren.insert(PriorityPosition(widget->mZOrder, start), widget);
}

// OrderChanged comes last, so the callback finds the widget back in the list.
void WidgetContainer::Reinsert(ChildList& holder, ChildList::iterator start) {
  Widget* widget = holder.front();
  mChildren.splice(PriorityPosition(widget->mZOrder, start), holder, holder.begin());
  widget->OrderChanged();
}

void WidgetContainer::BringToFront(Widget* widget) {
  auto it = std::find(mChildren.begin(), mChildren.end(), widget);
  if (widget == nullptr || it == mChildren.end()) return;
  ChildList holder;
  Unlink(it, holder);
  Reinsert(holder, mChildren.end());
}

void WidgetContainer::SendToBack(Widget* widget) {
  auto it = std::find(mChildren.begin(), mChildren.end(), widget);
  if (widget == nullptr || it == mChildren.end()) return;
  ChildList holder;
  Unlink(it, holder);
  Reinsert(holder, mChildren.begin());
}

// A reference that is not a child, or is the widget itself (already unlinked by now), gives the
// end, which acts like BringToFront. The reference's position yields to mZOrder where the two
// conflict.
void WidgetContainer::PlaceBehind(Widget* widget, Widget* reference) {
  auto it = std::find(mChildren.begin(), mChildren.end(), widget);
  if (widget == nullptr || it == mChildren.end()) return;
  ChildList holder;
  Unlink(it, holder);
  Reinsert(holder, std::find(mChildren.begin(), mChildren.end(), reference));
}

void WidgetContainer::PlaceInFront(Widget* widget, Widget* reference) {
  auto it = std::find(mChildren.begin(), mChildren.end(), widget);
  if (widget == nullptr || it == mChildren.end()) return;
  ChildList holder;
  Unlink(it, holder);
  auto start = std::find(mChildren.begin(), mChildren.end(), reference);
  // Starting just past the reference puts a widget of the same order directly in front of it.
  if (start != mChildren.end()) ++start;
  Reinsert(holder, start);
}

Point WidgetContainer::GetScreenPosition() {
  if (mParent == nullptr) return Point{mX, mY};
  const Point p = mParent->GetScreenPosition();
  return Point{mX + p.mX, mY + p.mY};
}

// The root repaints whatever overlaps the child: those in front of an opaque one, and those behind
// as well for a translucent one. The dirty mark is set before any sibling is visited, which ends
// the mutual recursion between overlapping widgets.
void WidgetContainer::InvalidateChild(Widget* child) {
  if (child->mDirty) return;
  Invalidate();
  child->mDirty = true;
  if (!IsRoot()) return;
  if (child->mTranslucent) {
    InvalidateChildDeep(child);
    return;
  }
  auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return;
  for (++it; it != mChildren.end(); ++it) {
    Widget* w = *it;
    if (w->mVisible && w->Intersects(child)) InvalidateChild(w);
  }
}

void WidgetContainer::Invalidate() {
  if (mParent != nullptr) {
    mParent->InvalidateChild(static_cast<Widget*>(this));
  } else {
    mDirty = true;
  }
}

// Also dirties what shows from behind the child, needed when it is see-through, moves or
// disappears. Every ancestor is reached through InvalidateDeep, but siblings are compared at the
// root alone.
void WidgetContainer::InvalidateChildDeep(Widget* child) {
  InvalidateDeep();
  child->mDirty = true;
  if (!IsRoot()) return;
  auto self = std::find(mChildren.begin(), mChildren.end(), child);
  if (self == mChildren.end()) return;

  const Rect onScreen = Rect::Intersection(child->GetRect(), Rect(0, 0, mWidth, mHeight));
  // Last pixel inside, as Contains excludes the far edges: x = 10 with width 20 gives 29. Holding
  // both opposite corners means holding the whole rectangle.
  const int right = onScreen.mX + onScreen.mWidth - 1;
  const int bottom = onScreen.mY + onScreen.mHeight - 1;
  for (auto it = self; it != mChildren.begin();) {
    --it;
    Widget* w = *it;
    if (!w->mVisible) continue;
    if (!w->mTranslucent && !w->mHasTransparentParts &&
        w->Contains(onScreen.mX, onScreen.mY) && w->Contains(right, bottom)) {
      // An opaque widget covering all of it hides whatever lies further back.
      w->Invalidate();
      break;
    }
    if (w->Intersects(child)) InvalidateChild(w);
  }
  // Starts at the child itself, which is already dirty and so returns at once.
  for (auto it = self; it != mChildren.end(); ++it) {
    Widget* w = *it;
    if (w->mVisible && w->Intersects(child)) InvalidateChild(w);
  }
}

void WidgetContainer::InvalidateDeep() {
  if (mParent != nullptr) {
    mParent->InvalidateChildDeep(static_cast<Widget*>(this));
  } else {
    mDirty = true;
  }
}

// Hands the manager down the subtree, set on each child before its callback. The caller sets it on
// this container.
void WidgetContainer::OnAttached(WidgetManager* manager) {
  for (Widget* child : mChildren) {
    child->mManager = manager;
    child->OnAttached(manager);
    Invalidate();
  }
}

// The manager comes as a parameter and each child's pointer is cleared last, so overrides can
// still use mManager while they run.
void WidgetContainer::OnDetached(WidgetManager* manager) {
  for (Widget* child : mChildren) {
    manager->ForgetWidget(child);
    child->OnDetached(manager);
    child->mManager = nullptr;
  }
  if (static_cast<WidgetContainer*>(manager->mPopupWidget) == this) {
    manager->mPopupWidget = nullptr;
  }
}

// Detaches the subtree from its manager, deepest widgets first; without a manager there is nothing
// to undo.
void WidgetContainer::NotifyRemoval(Widget* widget) {
  WidgetManager* manager = widget->mManager;
  if (manager == nullptr) return;
  for (Widget* child : widget->mChildren) widget->NotifyRemoval(child);
  manager->ForgetWidget(widget);
  // Saved modal records would otherwise keep pointers to a widget that may be deleted right after
  // its removal.
  for (ModalRecord& record : manager->mModalStack) {
    if (record.mPrevBaseModal == widget) record.mPrevBaseModal = nullptr;
    if (record.mPrevFocus == widget) record.mPrevFocus = nullptr;
  }
  widget->OnDetached(manager);
  // Called with the widget as its own child, this marks it dirty and climbs through mParent, which
  // RemoveWidget clears only afterwards.
  widget->InvalidateChildDeep(widget);
  widget->mManager = nullptr;
}

void WidgetContainer::Update() { ++mUpdateCount; }

[[gnu::always_inline]] inline void WidgetContainer::UpdateNode(ModalMasks& masks) {
  const std::uint32_t flags = masks.Flags();
  if ((flags & WIDGETFLAGS_MARK_DIRTY) != 0) Invalidate();
  WidgetManager* manager = mManager;
  if (manager == nullptr) return;
  // Lets a widget update once per manager tick. A child brought to the front during the walk is
  // met again further on, and the counter skips its second Update.
  if ((flags & WIDGETFLAGS_UPDATE) != 0 && manager->mUpdateCount != mLastUpdateCount) {
    mLastUpdateCount = manager->mUpdateCount;
    Update();
  }
  if (!mChildren.empty()) UpdateChildren(masks, manager);
  // Should this walk have run nested inside another over the same children, the outer loop sees
  // the flag, takes the end position and stops.
  mUpdateCursor = mChildren.end();
  mIteratorMoved = true;
}

void WidgetContainer::UpdateTree(ModalMasks& masks) {
  // Most nodes change no flag: they leave the two words alone instead of saving and
  // restoring them.
  if ((mAddFlags | mRemoveFlags) != 0) [[unlikely]] {
    UpdateTreeMasked(masks);
    return;
  }
  UpdateNode(masks);
}

// Kept out of line so that the common path carries neither the saved words nor the cleanup.
[[gnu::noinline]] void WidgetContainer::UpdateTreeMasked(ModalMasks& masks) {
  MaskScope scope(masks, mAddFlags, mRemoveFlags);
  UpdateNode(masks);
}

void WidgetContainer::UpdateChildren(ModalMasks& masks, WidgetManager* manager) {
  const ChildList::iterator end = mChildren.end();
  ChildList::iterator it = mChildren.begin();
  while (it != end) {
    mUpdateCursor = it;
    mIteratorMoved = false;
    Widget* child = *it;
    // Raised before entering the modal widget, so its own subtree counts as past it. MaskScope
    // does not restore this, so it holds for the rest of the walk.
    if (child == manager->mBaseModalWidget) masks.mPastModal = true;
    child->UpdateTree(masks);
    // The child was removed or moved meanwhile; the cursor already stands on its successor, so
    // advancing again would skip one.
    if (mIteratorMoved) {
      it = mUpdateCursor;
    } else {
      ++it;
    }
  }
}

void WidgetContainer::UpdateFraction(float) {}

// Follows the pattern of the update walk with the cursor itself as loop variable, but without the
// once-per-tick guard, so it may run repeatedly between two updates.
void WidgetContainer::UpdateTreeFraction(ModalMasks& masks, float fraction) {
  MaskScope scope(masks, mAddFlags, mRemoveFlags);
  if ((masks.Flags() & WIDGETFLAGS_UPDATE) != 0) UpdateFraction(fraction);
  mUpdateCursor = mChildren.begin();
  while (mUpdateCursor != mChildren.end()) {
    mIteratorMoved = false;
    Widget* child = *mUpdateCursor;
    if (mManager != nullptr && child == mManager->mBaseModalWidget) masks.mPastModal = true;
    child->UpdateTreeFraction(masks, fraction);
    if (!mIteratorMoved) ++mUpdateCursor;
  }
  // Keeps an outer walk over the same children from advancing past the end.
  mIteratorMoved = true;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(ModalMasks& masks, Graphics* g) {
  WidgetManager* manager = mManager;
  // Waiting overlays are drawn before a node of higher priority, so that it covers them.
  if (manager != nullptr && mOverlayPriority > manager->mLowestQueuedPriority) {
    manager->DrawQueuedOverlays(mOverlayPriority);
  }
  MaskScope scope(masks, mAddFlags, mRemoveFlags);
  const std::uint32_t flags = masks.Flags();
  if (mClips && (flags & WIDGETFLAGS_CLIP) != 0) g->IntersectClip(0, 0, mWidth, mHeight);
  if (mChildren.empty()) {
    if ((flags & WIDGETFLAGS_DRAW) != 0) Draw(g);
    return;
  }
  if ((flags & WIDGETFLAGS_DRAW) != 0) {
    // Keeps state changed by Draw from reaching the children. A node without children skips this,
    // as nothing in it is drawn afterwards.
    g->PushState();
    Draw(g);
    g->PopState();
  }
  for (Widget* child : mChildren) {
    if (!child->mVisible) continue;
    if (manager != nullptr && child == manager->mBaseModalWidget) masks.mPastModal = true;
    // A fresh copy per child keeps its offset and clipping from affecting the siblings.
    Graphics copy(*g);
    copy.Translate(child->mX, child->mY);
    child->DrawTree(masks, &copy);
    child->mDirty = false;
  }
}

void WidgetContainer::SystemColorsChangedTree() {
  SystemColorsChanged();
  for (Widget* child : mChildren) child->SystemColorsChangedTree();
}

void WidgetContainer::SystemColorsChanged() {}

// Returns the frontmost widget at the point, given in this container's coordinates, and its local
// position. A child's descendants are tried before the child itself. After a null return found is
// false, even if a rectangle matched but IsHitAt refused.
Widget* WidgetContainer::FindChildAt(int x, int y, std::uint32_t flags, bool& found,
                                     int* localX, int* localY) {
  flags = (flags | mAddFlags) & ~mRemoveFlags;
  WidgetManager* manager = mManager;
  const std::uint32_t belowAdd = manager != nullptr ? manager->mBelowModalAdd : 0;
  const std::uint32_t belowRemove = manager != nullptr ? manager->mBelowModalRemove : 0;
  // Read afresh for every child, as callbacks may change it; without a manager no child is it.
  static Widget* const kNoModal = nullptr;
  Widget* const* baseModal = manager != nullptr ? &manager->mBaseModalWidget : &kNoModal;
  // The below-modal masks as applied once past the base modal widget; no change before it.
  std::uint32_t modalAdd = 0;
  std::uint32_t modalKeep = ~std::uint32_t{0};
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    Widget* child = *it;
    // The modal masks come after the child's own, so they have the last word here.
    const std::uint32_t childFlags =
        (((flags | child->mAddFlags) & ~child->mRemoveFlags) | modalAdd) & modalKeep;
    if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0 && child->mVisible) {
      // A child whose offset from the point does not fit an int is passed over whole.
      if (!child->mChildren.empty()) {
        int lx = 0;
        int ly = 0;
        if (LocalPoint(x, y, child, lx, ly)) {
          Widget* hit = child->FindChildAt(lx, ly, childFlags, found, localX, localY);
          if (hit != nullptr) return hit;
        }
      }
      if (child->mMouseVisible) {
        const Rect inner = child->GetInnerRect();
        // Most children miss; one test of all four edges spares a guess per edge.
        const bool inside =
            static_cast<int>(x >= inner.mX) & static_cast<int>(y >= inner.mY) &
            static_cast<int>(std::int64_t{x} < std::int64_t{inner.mX} + inner.mWidth) &
            static_cast<int>(std::int64_t{y} < std::int64_t{inner.mY} + inner.mHeight);
        int lx = 0;
        int ly = 0;
        if (inside && LocalPoint(x, y, child, lx, ly)) {
          found = true;
          if (child->IsHitAt(lx, ly)) {
            if (localX != nullptr) *localX = lx;
            if (localY != nullptr) *localY = ly;
            return child;
          }
        }
      }
    }
    // Checked after the child was tested, so the modal widget keeps its normal flags and the
    // change starts with the next sibling behind it.
    if (child == *baseModal) {
      modalAdd = belowAdd;
      modalKeep = ~belowRemove;
    }
  }
  found = false;
  return nullptr;
}

}  // namespace Wexo
