#include "game/world/cKinematic.h"

#include <algorithm>

#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr float kNoWeight = 0.001f;
// Faster than this along the normal, both bodies of a pair already separate.
constexpr float kSeparating = 0.001f;

bool Touches(const cKinematic* body, const cInstance& other) {
  return body != nullptr && other.IsAlive() && other.IsAwake() && (other.mCategory & body->mTouchMask) != 0;
}

bool Stops(const cKinematic* body, const cInstance& other) {
  return body != nullptr && (other.mCategory & body->mSolidMask) != 0;
}

}  // namespace

void cKinematic::CollideWorld() {
  if ((mTouchMask & (kCategorySolidWall | kCategoryOneWayWall)) == 0 || mLevel == nullptr) return;
  FPoint position{mX, mY};
  FPoint velocity = mVelocity;
  ContactList list;
  ContactProbe probe;
  probe.Init(*this, position, velocity, &list, mTouchMask);
  probe.Run(mLevel->mSegmentGrid);
  // Each contact is taken once, the earliest not yet taken first. A contact that a later probe
  // finds with an earlier time lands before the current position: going on by position would
  // take the current one again and never the new one, and a body sliding along a floor into a
  // wall (a hero thrown into a pool's corner) would pass through the wall.
  const void* taken[ContactList::kCapacity];
  int takenCount = 0;
  const auto key = [](const Contact& c) -> const void* {
    return c.mSegment != nullptr ? static_cast<const void*>(c.mSegment) : static_cast<const void*>(c.mObject);
  };
  while (takenCount < ContactList::kCapacity) {
    int i = 0;
    while (i < list.mCount && std::find(taken, taken + takenCount, key(list.mContacts[i])) != taken + takenCount) ++i;
    if (i == list.mCount) break;
    const Contact contact = list.mContacts[i];
    taken[takenCount++] = key(contact);
    if (contact.mT < 0) position = Vec2Add(position, Vec2Scale(contact.mNormal, -contact.mT));
    if (Vec2Dot(velocity, contact.mNormal) < 0) {
      if (contact.mT > 0) position = Vec2Add(position, Vec2Scale(velocity, contact.mT));
      FPoint change = velocity;
      ContactVelocityChange(change, contact.mNormal, mRestitution, mFriction);
      velocity = Vec2Add(velocity, change);
    }
    ApplyContact(contact, position, velocity);
    list.mCount = i + 1;
    probe.Init(*this, position, velocity, &list, mTouchMask);
    probe.Run(mLevel->mSegmentGrid);
  }
}

void cKinematic::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cKinematic::ApplyContact(const Contact& /*contact*/, FPoint position, FPoint velocity) {
  mX = position.mX;
  mY = position.mY;
  mVelocity = velocity;
}

void ResolveContactWithObject(const cKinematic& body, const cInstance& other, FPoint normal, float t,
                              FPoint relative, FPoint otherVelocity, FPoint& position, FPoint& velocity) {
  FPoint change = velocity;
  ContactVelocityChange(change, normal, body.mRestitution, body.mFriction);
  if (other.IsPlatform()) {
    position = Vec2Add(position, otherVelocity);
    position = Vec2Add(position, t < 0 ? Vec2Scale(normal, -t) : Vec2Scale(relative, t));
    velocity = Vec2Add(velocity, change);
    return;
  }
  // The change comes from the velocity before the push out of an overlap, so that the push
  // survives: taken the other way round the response would reverse it and the body would
  // sink deeper each tick.
  velocity = Vec2Add(relative, change);
  if (t < 0) velocity = Vec2Add(velocity, Vec2Scale(normal, -t));
}

void ResolveContactPair(const cKinematic& first, const cKinematic& second, FPoint normal, float t,
                        FPoint relative, FPoint& firstVelocity, FPoint& secondVelocity) {
  if (t < 0) {
    firstVelocity = Vec2Add(firstVelocity, Vec2Scale(normal, -t / 2));
    secondVelocity = Vec2Sub(secondVelocity, Vec2Scale(normal, -t / 2));
  }
  if (Vec2Dot(firstVelocity, normal) > kSeparating && -Vec2Dot(secondVelocity, normal) > kSeparating) return;
  FPoint change = relative;
  ContactVelocityChange(change, normal, (first.mRestitution + second.mRestitution) / 2,
                        (first.mFriction + second.mFriction) / 2);
  const float w1 = first.mWeight;
  const float w2 = second.mWeight;
  if (w1 > kNoWeight && w2 > kNoWeight) {
    firstVelocity = Vec2Add(firstVelocity, Vec2Scale(change, w2 / (w1 + w2)));
    secondVelocity = Vec2Sub(secondVelocity, Vec2Scale(change, w1 / (w1 + w2)));
  } else {
    firstVelocity = Vec2Add(firstVelocity, Vec2Scale(change, 0.5f));
    secondVelocity = Vec2Sub(secondVelocity, Vec2Scale(change, 0.5f));
  }
}

void cLevel::CollideUnits() {
  ContactList touches;
  const int count = mUpdateList.Count();
  for (int i = 0; i < count; ++i) {
    cInstance* a = mUpdateList[i];
    // A dead object takes no part: a broken boulder left in the list, unseen, would otherwise
    // still stand in the hero's way from its own side of the pair.
    if (a == nullptr || !a->IsAlive()) continue;
    touches.Clear();
    cKinematic* ka = a->AsKinematic();
    FPoint positionA = a->GetPosition();
    FPoint velocityA = a->GetVelocity();
    const bool wholeA = (a->ProtoFlags() & kProtoCollides) != 0;
    FPoint boxA[4];
    FPoint feetA[4];
    FPoint topA[2];
    BoxPolygonOf(*a, boxA);
    FeetPolygonOf(*a, feetA);
    TopEdgeOf(*a, topA);
    for (int j = i + 1; j < count; ++j) {
      cInstance* b = mUpdateList[j];
      if (b == nullptr || !b->IsAlive()) continue;
      cKinematic* kb = b->AsKinematic();
      if (!Touches(ka, *b) && !Touches(kb, *a)) continue;
      FPoint positionB = b->GetPosition();
      FPoint velocityB = b->GetVelocity();
      FPoint minA;
      FPoint maxA;
      FPoint minB;
      FPoint maxB;
      SweptBoxOf(*a, positionA, velocityA, minA, maxA);
      SweptBoxOf(*b, positionB, velocityB, minB, maxB);
      if (!(minA.mX < maxB.mX && maxA.mX > minB.mX && minA.mY < maxB.mY && maxA.mY > minB.mY)) continue;
      const FPoint offset = Vec2Sub(positionA, positionB);
      const FPoint relative = Vec2Sub(velocityA, velocityB);
      const bool wholeB = (b->ProtoFlags() & kProtoCollides) != 0;
      FPoint normal;
      float t = 1;
      bool hit = false;
      if (wholeA && wholeB) {
        FPoint boxB[4];
        BoxPolygonOf(*b, boxB);
        hit = SweptPolygonVsPolygon(boxA, 4, boxB, 4, offset, relative, normal, t);
      } else if (wholeA) {
        if (velocityA.mY > kRisingSpeed) {
          FPoint topB[2];
          TopEdgeOf(*b, topB);
          hit = SweptSegmentVsPolygon(feetA, topB, offset, relative, normal, t);
        }
      } else if (wholeB) {
        if (velocityB.mY > kRisingSpeed) {
          FPoint feetB[4];
          FeetPolygonOf(*b, feetB);
          hit = SweptSegmentVsPolygon(feetB, topA, Vec2Scale(offset, -1), Vec2Scale(relative, -1), normal, t);
          normal = Vec2Scale(normal, -1);
        }
      }
      if (!hit) continue;
      const bool aSide = Stops(ka, *b);
      const bool bSide = Stops(kb, *a);
      if (aSide && bSide) {
        ResolveContactPair(*ka, *kb, normal, t, relative, velocityA, velocityB);
        a->ApplyContact({normal, t, b, nullptr}, positionA, velocityA);
        b->ApplyContact({Vec2Scale(normal, -1), t, a, nullptr}, positionB, velocityB);
      } else if (aSide) {
        ResolveContactWithObject(*ka, *b, normal, t, relative, velocityB, positionA, velocityA);
        a->ApplyContact({normal, t, b, nullptr}, positionA, velocityA);
      } else if (bSide) {
        ResolveContactWithObject(*kb, *a, Vec2Scale(normal, -1), t, Vec2Scale(relative, -1), velocityA, positionB,
                                 velocityB);
        b->ApplyContact({Vec2Scale(normal, -1), t, a, nullptr}, positionB, velocityB);
      }
      touches.Add({normal, t, b, nullptr});
    }
    for (int k = 0; k < touches.mCount; ++k) {
      cInstance* other = touches.mContacts[k].mObject;
      other->OnTouch(a);
      a->OnTouch(other);
    }
  }
}

}  // namespace Wexo
