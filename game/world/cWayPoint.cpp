/*
 * Gives a way point its place in the folder's child order and the straight distance to the next
 * child's centre. Init measures once, from the positions held at that moment.
 */
#include "game/world/cWayPoint.h"

#include "game/core/PropertyTags.h"
#include "game/core/WorldMath.h"
#include "game/world/cFolder.h"

namespace Wexo {

bool cWayPoint::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == WayPointTag::kLinkId) {
    TransferU32(read, text, stream, mLinkId);
    return true;
  }
  return cUnit::Transfer(tag, read, text, stream, type);
}

void cWayPoint::Init() {
  InitWithStartPosition();
  cFolder* folder = mParent != nullptr ? mParent->AsFolder() : nullptr;
  if (folder == nullptr) return;
  const PtrArray<cInstance>& children = folder->mChildren;
  int index = 0;
  while (index < children.Count() && children[index] != this) ++index;
  mIndex = index;
  // The last child has no successor and keeps its distance as it was. This also covers a search
  // that ran off the end.
  if (index + 1 >= children.Count()) return;
  const FPoint here = GetCenter();
  const FPoint next = children[index + 1]->GetCenter();
  FPoint delta;
  Vec2Set(delta, next.mX - here.mX, next.mY - here.mY);
  mDistanceToNext = Vec2Length(delta);
}

}  // namespace Wexo
