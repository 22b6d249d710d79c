/*
 * Handles a group of level objects as one and, where the children are way points, measures along
 * the line they form. AddChild fixes the order of the children, and ProjectOnRope and PointOnRope
 * walk that same order, so distance runs from the first child towards the last. The two are
 * counterparts: one turns a point into a distance, the other a distance into a point. Moves, hits
 * and waking are passed down to the children, while activity and layer are read back from them.
 */
#include "game/world/cFolder.h"

#include <limits>

#include "game/core/PropertyTags.h"
#include "game/core/WorldMath.h"
#include "game/world/cLevel.h"
#include "game/world/cWayPoint.h"

namespace Wexo {

namespace {

// A child's share of the rope: its distance to the next way point; other objects add nothing.
float SegmentLength(cInstance* child) {
  const cWayPoint* point = child->AsWayPoint();
  return point != nullptr ? point->mDistanceToNext : 0.0f;
}

// The unit direction from a to b, left as it is for a length of 0.0001 or less.
FPoint Direction(FPoint a, FPoint b, float length) {
  FPoint d{b.mX - a.mX, b.mY - a.mY};
  // Division by a zero or tiny length is skipped. The result has length 1 only if the caller's
  // length matches the distance from a to b.
  if (length > 0.0001f) {
    d.mX /= length;
    d.mY /= length;
  }
  return d;
}

}  // namespace

cFolder::cFolder() { mOwnProto.mFlags = static_cast<std::uint16_t>(mOwnProto.mFlags & ~kProtoUncelled); }

bool cFolder::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case FolderTag::kTag47: TransferU8(read, text, stream, mTag47); return true;
    case FolderTag::kSortMode: TransferU8(read, text, stream, mSortMode); return true;
    default: return cDynamic::Transfer(tag, read, text, stream, type);
  }
}

void cFolder::Init() {
  UpdateBounds();
  cProto* proto = mProto != nullptr ? mProto : &mOwnProto;
  proto->mFlags |= kProtoUncelled;
}

cLayer* cFolder::GetLayer() const {
  for (cInstance* child : mChildren) {
    if (cLayer* layer = child->GetLayer()) return layer;
  }
  return nullptr;
}

void cFolder::SetPosition(FPoint position) {
  // Taken before the folder's own position changes; afterwards it would be zero and the children
  // would stay behind. Moving from x 10 to 15 takes a child at 40 to 45.
  const FPoint offset{position.mX - mX, position.mY - mY};
  mX = position.mX;
  mY = position.mY;
  for (cInstance* child : mChildren) {
    const FPoint at = child->GetPosition();
    child->SetPosition({at.mX + offset.mX, at.mY + offset.mY});
  }
}

bool cFolder::IsInActiveArea() {
  for (cInstance* child : mChildren) {
    if (child->IsInActiveArea()) return true;
  }
  return false;
}

void cFolder::Activate() {
  for (int i = 0; i < mChildren.Count(); ++i) {
    cInstance* child = mChildren[i];
    if (!child->IsAlive()) continue;
    if (child->TypeId() >= kTypeScenery) {
      // Uncelled and drawn children are in their lists already; adding them again would
      // update and draw them twice.
      if ((child->ProtoFlags() & kProtoUncelled) == 0 && (child->mState & kStateDrawn) == 0 && mLevel != nullptr) {
        mLevel->AddObject(child);
        child->mState |= kStateDrawn;
      }
      // Children below kTypeScenery skip this test, so they are activated again on each call even
      // when awake.
      if (child->IsAwake()) continue;
    }
    child->mState |= kStateAwake;
    child->Activate();
  }
}

bool cFolder::Hit(float amount, cInstance* source, FPoint push, int /*share*/) {
  for (int i = 0; i < mChildren.Count(); ++i) mChildren[i]->Hit(amount, source, push, 0);
  return true;
}

void cFolder::DrawDebugBox(std::uint32_t color) {
  for (cInstance* child : mChildren) child->DrawDebugBox(color);
}

void cFolder::DrawDebugShape() {
  for (cInstance* child : mChildren) child->DrawDebugShape();
}

void cFolder::AddChild(cInstance* child) {
  int index = mChildren.Count();
  if (mSortMode == kSortLinkId) {
    const std::uint32_t key = child->GetLinkId();
    for (int i = 0; i < mChildren.Count(); ++i) {
      // Strictly greater, so a child with an equal key goes behind those present: 5 added to 2, 5,
      // 8 lands at index 2.
      if (mChildren[i]->GetLinkId() > key) {
        index = i;
        break;
      }
    }
  } else if (mSortMode == kSortCenterX || mSortMode == kSortCenterY) {
    const FPoint c = child->GetCenter();
    const float key = mSortMode == kSortCenterX ? c.mX : c.mY;
    for (int i = 0; i < mChildren.Count(); ++i) {
      const FPoint o = mChildren[i]->GetCenter();
      if ((mSortMode == kSortCenterX ? o.mX : o.mY) > key) {
        index = i;
        break;
      }
    }
  }
  if (mChildren.Insert(index, child) >= 0) child->mParent = this;
}

bool cFolder::ProjectOnRope(FPoint point, float& distance) const {
  distance = 0;
  const int count = mChildren.Count();
  if (count == 0) return false;
  if (count == 1) return true;
  float best = std::numeric_limits<float>::infinity();
  float start = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const FPoint a = mChildren[i]->GetCenter();
    const FPoint b = mChildren[i + 1]->GetCenter();
    const float length = SegmentLength(mChildren[i]);
    float along = 0;
    float side = 0;
    PointToSegment(a, b, point, along, side);
    const FPoint d = Direction(a, b, length);
    // Offset from the given point to the spot `along` this segment; comparing squares needs no
    // root and keeps the order.
    const float nx = a.mX + along * d.mX - point.mX;
    const float ny = a.mY + along * d.mY - point.mY;
    const float squared = nx * nx + ny * ny;
    if (squared < best) {
      best = squared;
      // start is the summed length of the segments before this one: 12 along the second, after a
      // first of 30, gives 42.
      distance = start + along;
    }
    start += length;
  }
  return best < 1.0f;
}

int cFolder::PointOnRope(float& distance, FPoint& point) const {
  const int count = mChildren.Count();
  if (count == 0) {
    point = GetPosition();
    distance = 0;
    return -1;
  }
  if (distance <= 0) {
    point = mChildren[0]->GetCenter();
    distance = 0;
    return -1;
  }
  float start = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const float length = SegmentLength(mChildren[i]);
    // Half-open, so a joint belongs to the segment that begins there and a zero-length segment
    // never matches. With lengths 30 and 50, distance 45 lies 15 along the second.
    if (start <= distance && distance < start + length) {
      const FPoint a = mChildren[i]->GetCenter();
      const FPoint d = Direction(a, mChildren[i + 1]->GetCenter(), length);
      point = {a.mX + (distance - start) * d.mX, a.mY + (distance - start) * d.mY};
      return 0;
    }
    start += length;
  }
  // start now holds the whole length: with 30 and 50, a distance of 100 is cut to 80.
  point = mChildren[count - 1]->GetCenter();
  distance = start;
  return 1;
}

}  // namespace Wexo
