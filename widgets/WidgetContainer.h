#pragma once
// The base of every node of the widget tree: the ordered children (back to front), the
// rectangle relative to the parent, the links to the parent and the manager, the dirty flag,
// z-order, hit testing, the update and draw walks and the spreading of dirty areas.

#include <cstdint>
#include <list>

#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "widgets/NodePool.h"

namespace Wexo {

class Graphics;
class Widget;
class WidgetManager;

// The widget flag word handed down the walks.
constexpr std::uint32_t WIDGETFLAGS_UPDATE = 0x01;
constexpr std::uint32_t WIDGETFLAGS_MARK_DIRTY = 0x02;
constexpr std::uint32_t WIDGETFLAGS_DRAW = 0x04;
constexpr std::uint32_t WIDGETFLAGS_CLIP = 0x08;
constexpr std::uint32_t WIDGETFLAGS_ALLOW_MOUSE = 0x10;
constexpr std::uint32_t WIDGETFLAGS_ALLOW_FOCUS = 0x20;
constexpr std::uint32_t WIDGETFLAGS_DEFAULT = 0x3D;

// The flags of one walk: one word for the nodes at or in front of the base modal widget, one
// for those behind it.
struct ModalMasks {
  std::uint32_t mAbove = 0;
  std::uint32_t mBelow = 0;
  bool mPastModal = false;

  std::uint32_t Flags() const { return mPastModal ? mAbove : mBelow; }
};

class WidgetContainer {
 public:
  using ChildList = std::list<Widget*, PooledAllocator<Widget*>>;

  ChildList mChildren;  // not owned
  WidgetManager* mManager = nullptr;
  WidgetContainer* mParent = nullptr;
  bool mIteratorMoved = false;
  ChildList::iterator mUpdateCursor;
  std::uint32_t mLastUpdateCount = 0;
  std::uint32_t mUpdateCount = 0;
  bool mDirty = false;
  int mX = 0;
  int mY = 0;
  int mWidth = 0;
  int mHeight = 0;
  bool mTranslucent = false;
  bool mClips = true;
  std::uint32_t mAddFlags = 0;
  std::uint32_t mRemoveFlags = 0;
  int mOverlayPriority = 0;
  int mZOrder = 0;

  WidgetContainer();
  WidgetContainer(const WidgetContainer&) = delete;
  WidgetContainer& operator=(const WidgetContainer&) = delete;
  virtual ~WidgetContainer();

  virtual Rect GetRect();
  virtual bool Intersects(WidgetContainer* other);
  virtual void AddWidget(Widget* widget);
  virtual void RemoveWidget(Widget* widget);
  virtual bool HasWidget(Widget* widget);
  virtual void ForgetWidget(Widget* widget);
  virtual void RemoveAllWidgets(bool deleteThem, bool recursive);
  virtual void SetFocus(Widget* widget);
  virtual bool IsBehind(Widget* a, Widget* b);
  virtual void InvalidateAll();
  virtual void BringToFront(Widget* widget);
  virtual void SendToBack(Widget* widget);
  virtual void PlaceBehind(Widget* widget, Widget* reference);
  virtual void PlaceInFront(Widget* widget, Widget* reference);
  virtual Point GetScreenPosition();
  virtual void InvalidateChild(Widget* child);
  virtual void Invalidate();
  virtual void InvalidateChildDeep(Widget* child);
  virtual void InvalidateDeep();
  virtual void OnAttached(WidgetManager* manager);
  virtual void OnDetached(WidgetManager* manager);
  virtual void Update();
  virtual void UpdateTree(ModalMasks& masks);
  virtual void UpdateFraction(float fraction);
  virtual void UpdateTreeFraction(ModalMasks& masks, float fraction);
  virtual void Draw(Graphics* g);
  virtual void DrawTree(ModalMasks& masks, Graphics* g);
  virtual void SystemColorsChangedTree();
  virtual void SystemColorsChanged();

  // The front-most child under (x, y) (this node's coordinates) that takes the mouse under
  // flags, with the point in its own coordinates; null when none.
  Widget* FindChildAt(int x, int y, std::uint32_t flags, bool& found, int* localX, int* localY);
  // Keeps the children in ascending z-order; start decides only among equal values.
  void InsertByPriority(Widget* widget, ChildList::iterator start);
  void NotifyRemoval(Widget* widget);

 protected:
  bool IsRoot() const;

 private:
  // Takes the child out of the list into holder without freeing its node, stepping the update
  // cursor past it first.
  void Unlink(ChildList::iterator it, ChildList& holder);
  void Reinsert(ChildList& holder, ChildList::iterator start);
  ChildList::iterator PriorityPosition(int zOrder, ChildList::iterator start);
  bool FindInOrder(Widget* a, Widget* b, bool& result);
  // The update walk once the node's own masks are in place.
  void UpdateNode(ModalMasks& masks);
  void UpdateTreeMasked(ModalMasks& masks);
  void UpdateChildren(ModalMasks& masks, WidgetManager* manager);
};

}  // namespace Wexo
