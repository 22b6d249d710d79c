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

bool Touches(const cKinematic& body, const cInstance& other) {
  return other.IsAlive() && other.IsAwake() && (other.mCategory & body.mTouchMask) != 0;
}

bool Touches(const cKinematic* body, const cInstance& other) { return body != nullptr && Touches(*body, other); }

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

namespace {

// The earlier unit of the pairs, carried from pair to pair: the responses change its position
// and velocity, and its swept box holds until a pair hits.
struct PairUnit {
  cInstance* unit = nullptr;
  cKinematic* body = nullptr;
  FPoint position;
  FPoint velocity;
  bool whole = false;
  FPoint box[4];
  FPoint feet[4];
  FPoint top[2];
  bool sweptKnown = false;
  FPoint sweptMin;
  FPoint sweptMax;
};

// Whether an entry of the update list takes part in the pairs: a unit that is there and alive.
// A dead one stays in the list, unseen, while it may come back; an entry is empty once its unit
// left the list, until the list is compacted.
bool TakesPart(const cInstance* unit) { return unit != nullptr && unit->IsAlive(); }

void CollidePair(PairUnit& a, cInstance* b, cKinematic* kb, ContactList& touches) {
  FPoint positionB = b->GetPosition();
  FPoint velocityB = b->GetVelocity();
  if (!a.sweptKnown) {
    SweptBoxOf(*a.unit, a.position, a.velocity, a.sweptMin, a.sweptMax);
    a.sweptKnown = true;
  }
  FPoint minB;
  FPoint maxB;
  SweptBoxOf(*b, positionB, velocityB, minB, maxB);
  if (!(a.sweptMin.mX < maxB.mX && a.sweptMax.mX > minB.mX && a.sweptMin.mY < maxB.mY && a.sweptMax.mY > minB.mY)) {
    return;
  }
  const FPoint offset = Vec2Sub(a.position, positionB);
  const FPoint relative = Vec2Sub(a.velocity, velocityB);
  const bool wholeB = (b->ProtoFlags() & kProtoCollides) != 0;
  FPoint normal;
  float t = 1;
  bool hit = false;
  if (a.whole && wholeB) {
    FPoint boxB[4];
    BoxPolygonOf(*b, boxB);
    hit = SweptPolygonVsPolygon(a.box, 4, boxB, 4, offset, relative, normal, t);
  } else if (a.whole) {
    if (a.velocity.mY > kRisingSpeed) {
      FPoint topB[2];
      TopEdgeOf(*b, topB);
      hit = SweptSegmentVsPolygon(a.feet, topB, offset, relative, normal, t);
    }
  } else if (wholeB) {
    if (velocityB.mY > kRisingSpeed) {
      FPoint feetB[4];
      FeetPolygonOf(*b, feetB);
      hit = SweptSegmentVsPolygon(feetB, a.top, Vec2Scale(offset, -1), Vec2Scale(relative, -1), normal, t);
      normal = Vec2Scale(normal, -1);
    }
  }
  if (!hit) return;
  // A response moves a, and either ApplyContact may change a's box.
  a.sweptKnown = false;
  cInstance* const unitA = a.unit;
  cKinematic* const ka = a.body;
  const bool aSide = Stops(ka, *b);
  const bool bSide = Stops(kb, *unitA);
  if (aSide && bSide) {
    ResolveContactPair(*ka, *kb, normal, t, relative, a.velocity, velocityB);
    unitA->ApplyContact({normal, t, b, nullptr}, a.position, a.velocity);
    b->ApplyContact({Vec2Scale(normal, -1), t, unitA, nullptr}, positionB, velocityB);
  } else if (aSide) {
    ResolveContactWithObject(*ka, *b, normal, t, relative, velocityB, a.position, a.velocity);
    unitA->ApplyContact({normal, t, b, nullptr}, a.position, a.velocity);
  } else if (bSide) {
    ResolveContactWithObject(*kb, *unitA, Vec2Scale(normal, -1), t, Vec2Scale(relative, -1), a.velocity, positionB,
                             velocityB);
    b->ApplyContact({Vec2Scale(normal, -1), t, unitA, nullptr}, positionB, velocityB);
  }
  touches.Add({normal, t, b, nullptr});
}

}  // namespace

void cLevel::CollideUnits() {
  const int count = mUpdateList.Count();
  // Whether an entry is kinematic is a matter of its class, and nothing in this phase changes
  // the list, so each entry is asked once. Two units of which neither is kinematic never touch:
  // a unit that is not kinematic meets only the kinematic units after it.
  mPairBodies.resize(static_cast<std::size_t>(count));
  mPairBodyIndices.clear();
  for (int j = 0; j < count; ++j) {
    cInstance* unit = mUpdateList[j];
    cKinematic* body = unit != nullptr ? unit->AsKinematic() : nullptr;
    mPairBodies[static_cast<std::size_t>(j)] = body;
    if (body != nullptr) mPairBodyIndices.push_back(j);
  }
  const std::size_t bodyCount = mPairBodyIndices.size();
  std::size_t laterBodies = 0;
  ContactList touches;
  for (int i = 0; i < count; ++i) {
    while (laterBodies < bodyCount && mPairBodyIndices[laterBodies] <= i) ++laterBodies;
    cInstance* a = mUpdateList[i];
    // A dead object takes no part: a broken boulder left in the list, unseen, would otherwise
    // still stand in the hero's way from its own side of the pair.
    if (!TakesPart(a)) continue;
    cKinematic* ka = mPairBodies[static_cast<std::size_t>(i)];
    if (ka == nullptr && laterBodies == bodyCount) continue;
    touches.Clear();
    PairUnit pa;
    pa.unit = a;
    pa.body = ka;
    pa.position = a->GetPosition();
    pa.velocity = a->GetVelocity();
    pa.whole = (a->ProtoFlags() & kProtoCollides) != 0;
    BoxPolygonOf(*a, pa.box);
    FeetPolygonOf(*a, pa.feet);
    TopEdgeOf(*a, pa.top);
    if (ka != nullptr) {
      for (int j = i + 1; j < count; ++j) {
        cInstance* b = mUpdateList[j];
        if (!TakesPart(b)) continue;
        cKinematic* kb = mPairBodies[static_cast<std::size_t>(j)];
        if (!Touches(ka, *b) && !Touches(kb, *a)) continue;
        CollidePair(pa, b, kb, touches);
      }
    } else {
      for (std::size_t k = laterBodies; k < bodyCount; ++k) {
        const int j = mPairBodyIndices[k];
        cInstance* b = mUpdateList[j];
        // The entry held a body when the phase began; a touch since that took it out of the
        // list would have left the entry empty.
        if (!TakesPart(b)) continue;
        cKinematic* kb = mPairBodies[static_cast<std::size_t>(j)];
        if (!Touches(*kb, *a)) continue;
        CollidePair(pa, b, kb, touches);
      }
    }
    for (int k = 0; k < touches.mCount; ++k) {
      cInstance* other = touches.mContacts[k].mObject;
      other->OnTouch(a);
      a->OnTouch(other);
    }
  }
}

}  // namespace Wexo
