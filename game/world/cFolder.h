#pragma once
// A group of level objects that wake, sleep and move together; with way points as children it
// is also the polyline of a rope or ladder. It does not own its children: the level's object
// list does.

#include "game/core/PtrArray.h"
#include "game/world/cDynamic.h"

namespace Wexo {

class cFolder : public cDynamic {
 public:
  // Children sorted by insertion: append, centre x, centre y, link id.
  enum SortMode : std::uint8_t { kSortAppend = 0, kSortCenterX = 1, kSortCenterY = 2, kSortLinkId = 3 };

  // Its own copy of the prototype is kept out of the cell grids until Init says so again.
  cFolder();

  // Tags 47 and 48; the rest as cInstance.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Local box, then never filed into a cell grid.
  void Init() override;
  cFolder* AsFolder() override { return this; }
  bool HasContent() const override { return mChildren.Count() > 0; }
  // The first layer among the children.
  cLayer* GetLayer() const override;
  // Moves every child by the same offset, through the child's own SetPosition.
  void SetPosition(FPoint position) override;
  // True while any child is in its active area.
  bool IsInActiveArea() override;
  // Wakes the alive children, bringing into the level those not yet drawn.
  void Activate() override;
  // Passes the hit to every child with share 0; true.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;
  void DrawDebugBox(std::uint32_t color) override;
  void DrawDebugShape() override;

  // Inserts the child at its sort place (after equal keys) and becomes its parent.
  void AddChild(cInstance* child);
  // The distance along the rope of the nearest point to `point`; true when that point lies
  // within 1 pixel. A childless folder answers false with distance 0.
  bool ProjectOnRope(FPoint point, float& distance) const;
  // The point at `distance` along the rope: -1 before its start (distance becomes 0), 1 at or
  // beyond its end (distance becomes the length), 0 between. A childless folder gives its own
  // position, distance 0 and -1.
  int PointOnRope(float& distance, FPoint& point) const;

  std::uint8_t mTag47 = 0;
  std::uint8_t mSortMode = kSortAppend;
  PtrArray<cInstance> mChildren;
};

}  // namespace Wexo
