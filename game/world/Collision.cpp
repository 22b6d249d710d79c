#include "game/world/Collision.h"

#include <cmath>

#include "game/world/SegmentGrid.h"
#include "game/world/WorldMath.h"
#include "game/world/cInstance.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr float kParallelSpeed = 1e-7f;
// Height of the strip at the bottom of a box that lands on one-way surfaces.
constexpr float kFeetHeight = 8;
// Axes of the largest test: five mover edges, five obstacle edges and two directions.
constexpr int kMaxAxes = 12;

inline FPoint Add(FPoint a, FPoint b) { return {a.mX + b.mX, a.mY + b.mY}; }
inline FPoint Sub(FPoint a, FPoint b) { return {a.mX - b.mX, a.mY - b.mY}; }
inline FPoint Scale(FPoint a, float s) { return {a.mX * s, a.mY * s}; }
inline float Dot(FPoint a, FPoint b) { return a.mX * b.mX + a.mY * b.mY; }
inline FPoint Perp(FPoint d) { return {-d.mY, d.mX}; }

bool IsFinite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Runs the axes in order, stopping at the first that separates the shapes.
bool SweepAxes(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount,
               FPoint* axes, int axisCount, FPoint offset, FPoint velocity, FPoint& normal, float& t) {
  float times[kMaxAxes];
  const float limit = t;
  for (int i = 0; i < axisCount; ++i) {
    if (!SweptAxisTest(mover, moverCount, obstacle, obstacleCount, axes[i], offset, velocity, times[i], limit)) {
      return false;
    }
  }
  return ChooseContactAxis(times, axes, axisCount, normal, t);
}

// The segment-shaped tests turn the normal to the obstacle segment's solid side.
void OrientToSolidSide(FPoint& normal, FPoint direction) {
  if (Dot(normal, {direction.mY, -direction.mX}) < 0) normal = Scale(normal, -1);
}

bool SegmentAgainstSegmentAxes(const FPoint* mover, int moverCount, FPoint moverDirection,
                               const FPoint (&obstacle)[2], FPoint offset, FPoint velocity,
                               FPoint& normal, float& t) {
  const FPoint e = Sub(obstacle[1], obstacle[0]);
  FPoint axes[4] = {moverDirection, Perp(moverDirection), e, {-e.mY, e.mX}};
  if (!SweepAxes(mover, moverCount, obstacle, 2, axes, 4, offset, velocity, normal, t)) return false;
  OrientToSolidSide(normal, e);
  return true;
}

bool BoxesOverlap(FPoint minA, FPoint maxA, FPoint minB, FPoint maxB) {
  return minA.mX < maxB.mX && maxA.mX > minB.mX && minA.mY < maxB.mY && maxA.mY > minB.mY;
}

bool BoxesTouch(FPoint minA, FPoint maxA, FPoint minB, FPoint maxB) {
  return minA.mX <= maxB.mX && maxA.mX >= minB.mX && minA.mY <= maxB.mY && maxA.mY >= minB.mY;
}

void SegmentBox(const WallSegment& segment, FPoint& min, FPoint& max) {
  min = {std::fmin(segment.mX1, segment.mX2), std::fmin(segment.mY1, segment.mY2)};
  max = {std::fmax(segment.mX1, segment.mX2), std::fmax(segment.mY1, segment.mY2)};
}

// The box of a segment from a to b and of the same segment moved by the velocity.
void SweptSegmentBox(FPoint a, FPoint b, FPoint velocity, FPoint& min, FPoint& max) {
  const FPoint a2 = Add(a, velocity);
  const FPoint b2 = Add(b, velocity);
  min = {std::fmin(std::fmin(a.mX, b.mX), std::fmin(a2.mX, b2.mX)),
         std::fmin(std::fmin(a.mY, b.mY), std::fmin(a2.mY, b2.mY))};
  max = {std::fmax(std::fmax(a.mX, b.mX), std::fmax(a2.mX, b2.mX)),
         std::fmax(std::fmax(a.mY, b.mY), std::fmax(a2.mY, b2.mY))};
}

}  // namespace

void ContactList::Add(const Contact& contact) {
  if (mCount >= kCapacity || Contains(contact)) return;
  int at = mCount;
  for (int i = 0; i < mCount; ++i) {
    if (mContacts[i].mT > contact.mT) {
      at = i;
      break;
    }
  }
  for (int i = mCount; i > at; --i) mContacts[i] = mContacts[i - 1];
  mContacts[at] = contact;
  ++mCount;
}

bool ContactList::Contains(const Contact& contact) const {
  for (int i = 0; i < mCount; ++i) {
    if (contact.mObject != nullptr ? mContacts[i].mObject == contact.mObject
                                   : mContacts[i].mSegment == contact.mSegment) {
      return true;
    }
  }
  return false;
}

void ProjectPoints(const FPoint* points, int count, FPoint axis, float& min, float& max) {
  min = max = Dot(points[0], axis);
  for (int i = 1; i < count; ++i) {
    const float d = Dot(points[i], axis);
    if (d < min) min = d;
    if (d > max) max = d;
  }
}

bool SweptAxisTest(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount,
                   FPoint axis, FPoint offset, FPoint velocity, float& t, float limit) {
  float minA = 0;
  float maxA = 0;
  float minB = 0;
  float maxB = 0;
  ProjectPoints(mover, moverCount, axis, minA, maxA);
  ProjectPoints(obstacle, obstacleCount, axis, minB, maxB);
  const float shift = Dot(offset, axis);
  minA += shift;
  maxA += shift;
  const float g1 = minA - maxB;
  const float g2 = minB - maxA;
  if (g1 <= 0 && g2 <= 0) {
    t = g1 > g2 ? g1 : g2;
    return true;
  }
  const float s = Dot(velocity, axis);
  // Also refuses a NaN speed, which fails every comparison.
  if (!(std::fabs(s) >= kParallelSpeed)) return false;
  const float t1 = -g1 / s;
  const float t2 = g2 / s;
  const float entry = t1 < t2 ? t1 : t2;
  const float exit = t1 < t2 ? t2 : t1;
  t = entry > 0 ? entry : exit;
  return !(t < 0 || t > limit) && !std::isnan(t);
}

bool ChooseContactAxis(float* times, FPoint* axes, int count, FPoint& normal, float& t) {
  t = 0;
  int chosen = -1;
  for (int i = 0; i < count; ++i) {
    if (times[i] > 0 && (chosen < 0 || times[i] > times[chosen])) chosen = i;
  }
  if (chosen >= 0) {
    t = times[chosen];
    normal = axes[chosen];
    Vec2SetLength(normal, 1);
    return true;
  }
  if (count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    const float length = Vec2Length(axes[i]);
    if (length != 0) {
      axes[i] = Scale(axes[i], 1 / length);
      times[i] /= length;
    }
  }
  chosen = 0;
  for (int i = 1; i < count; ++i) {
    if (times[i] > times[chosen] || (times[i] == times[chosen] && axes[i].mX != 0 && axes[i].mY != 0)) {
      chosen = i;
    }
  }
  t = times[chosen];
  normal = axes[chosen];
  return true;
}

bool SweptSegmentVsSegment(const FPoint (&mover)[2], const FPoint (&obstacle)[2], FPoint offset,
                           FPoint velocity, FPoint& normal, float& t) {
  return SegmentAgainstSegmentAxes(mover, 2, Sub(mover[1], mover[0]), obstacle, offset, velocity, normal, t);
}

bool SweptSegmentVsPolygon(const FPoint (&mover)[4], const FPoint (&obstacle)[2], FPoint offset,
                           FPoint velocity, FPoint& normal, float& t) {
  return SegmentAgainstSegmentAxes(mover, 4, Sub(mover[1], mover[0]), obstacle, offset, velocity, normal, t);
}

bool SweptPolygonVsPolygon(const FPoint* mover, int moverCount, const FPoint* obstacle,
                           int obstacleCount, FPoint offset, FPoint velocity, FPoint& normal, float& t) {
  if (obstacleCount < 2 || moverCount < 1 || moverCount > 5 || obstacleCount > 5) return false;
  FPoint axes[kMaxAxes];
  int count = 0;
  auto edges = [&](const FPoint* points, int n) {
    FPoint previous = points[n - 1];
    for (int i = 0; i < n; ++i) {
      axes[count++] = Perp(Sub(points[i], previous));
      previous = points[i];
    }
  };
  edges(mover, moverCount);
  edges(obstacle, obstacleCount);
  if (obstacleCount == 2) axes[count++] = Sub(obstacle[1], obstacle[0]);
  if (moverCount == 2) axes[count++] = Sub(mover[1], mover[0]);
  if (!SweepAxes(mover, moverCount, obstacle, obstacleCount, axes, count, offset, velocity, normal, t)) {
    return false;
  }
  FPoint moverCentre;
  FPoint obstacleCentre;
  for (int i = 0; i < moverCount; ++i) moverCentre = Add(moverCentre, mover[i]);
  for (int i = 0; i < obstacleCount; ++i) obstacleCentre = Add(obstacleCentre, obstacle[i]);
  moverCentre = Scale(moverCentre, 1.0f / static_cast<float>(moverCount));
  obstacleCentre = Scale(obstacleCentre, 1.0f / static_cast<float>(obstacleCount));
  if (Dot(Sub(Add(offset, moverCentre), obstacleCentre), normal) < 0) normal = Scale(normal, -1);
  return true;
}

void BoxPolygonOf(const cInstance& object, FPoint (&points)[4]) {
  FPoint polygon[5];
  object.GetPolygon(polygon);
  for (int i = 0; i < 4; ++i) points[i] = polygon[i];
}

void FeetPolygonOf(const cInstance& object, FPoint (&points)[4]) {
  FPoint offset;
  FPoint size;
  object.GetBox(offset, size);
  const float bottom = offset.mY + size.mY;
  points[0] = {offset.mX, bottom - kFeetHeight};
  points[1] = {offset.mX, bottom};
  points[2] = {offset.mX + size.mX, bottom};
  points[3] = {offset.mX + size.mX, bottom - kFeetHeight};
}

void TopEdgeOf(const cInstance& object, FPoint (&points)[2]) {
  FPoint offset;
  FPoint size;
  object.GetBox(offset, size);
  points[0] = offset;
  points[1] = {offset.mX + size.mX, offset.mY};
}

void SweptBoxOf(const cInstance& object, FPoint position, FPoint velocity, FPoint& min, FPoint& max) {
  FPoint offset;
  FPoint size;
  object.GetBox(offset, size);
  min = Add(position, offset);
  max = Add(min, size);
  if (velocity.mX > 0) {
    max.mX += velocity.mX;
  } else {
    min.mX += velocity.mX;
  }
  if (velocity.mY > 0) {
    max.mY += velocity.mY;
  } else {
    min.mY += velocity.mY;
  }
}

void ContactProbe::Init(const cInstance& body, FPoint position, FPoint velocity, ContactList* list,
                        std::uint16_t touchMask) {
  BoxPolygonOf(body, mBox);
  FeetPolygonOf(body, mFeet);
  mPosition = position;
  mVelocity = velocity;
  FPoint min;
  FPoint max;
  SweptBoxOf(body, position, velocity, min, max);
  mLeft = min.mX;
  mTop = min.mY;
  mRight = max.mX;
  mBottom = max.mY;
  mList = list;
  mTouchMask = touchMask;
}

void ContactProbe::Run(SegmentGrid& grid) {
  if (!IsFinite(mLeft, mTop, mRight, mBottom)) return;
  grid.QueryBox(mLeft, mTop, mRight, mBottom, [this](WallSegment& segment) { ProbeSegmentByCategory(*this, segment); });
}

void ProbeSegmentByCategory(ContactProbe& probe, WallSegment& segment) {
  const bool solid = (segment.mFlags & kSegmentSolid) != 0;
  if ((probe.mTouchMask & (solid ? kCategorySolidWall : kCategoryOneWayWall)) == 0) return;
  FPoint min;
  FPoint max;
  SegmentBox(segment, min, max);
  if (!BoxesOverlap(min, max, {probe.mLeft, probe.mTop}, {probe.mRight, probe.mBottom})) return;
  const FPoint obstacle[2] = {{0, 0}, {segment.mX2 - segment.mX1, segment.mY2 - segment.mY1}};
  const FPoint offset = Sub(probe.mPosition, {segment.mX1, segment.mY1});
  FPoint normal;
  float t = 1;
  bool hit = false;
  if (solid) {
    hit = SweptPolygonVsPolygon(probe.mBox, 4, obstacle, 2, offset, probe.mVelocity, normal, t);
  } else if (probe.mVelocity.mY > kRisingSpeed) {
    hit = SweptSegmentVsPolygon(probe.mFeet, obstacle, offset, probe.mVelocity, normal, t);
  }
  if (hit) probe.mList->Add({normal, t, nullptr, &segment});
}

bool ProbeMove(FPoint a, FPoint b, FPoint velocity, std::uint16_t mask, const cInstance* ignored,
               bool skipOneWay, cLevel& level, bool anyDirection, Contact& contact) {
  contact = Contact{};
  contact.mT = 1.01f;
  if ((mask & (kCategorySolidWall | kCategoryOneWayWall)) != 0) {
    FPoint min;
    FPoint max;
    SweptSegmentBox(a, b, velocity, min, max);
    if (IsFinite(min.mX, min.mY, max.mX, max.mY)) {
      level.mSegmentGrid.QueryBox(min.mX, min.mY, max.mX, max.mY, [&](WallSegment& segment) {
        ProbeSurface(a, b, velocity, skipOneWay, anyDirection, segment, contact);
      });
    }
  }
  ProbeUnits(a, b, velocity, mask, ignored, skipOneWay, level, anyDirection, contact);
  return contact.mSegment != nullptr || contact.mObject != nullptr;
}

void ProbeSurface(FPoint a, FPoint b, FPoint velocity, bool skipOneWay, bool anyDirection,
                  WallSegment& segment, Contact& contact) {
  if ((segment.mFlags & kSegmentSolid) == 0 && (skipOneWay || velocity.mY <= kRisingSpeed)) return;
  FPoint min;
  FPoint max;
  SweptSegmentBox(a, b, velocity, min, max);
  FPoint segmentMin;
  FPoint segmentMax;
  SegmentBox(segment, segmentMin, segmentMax);
  if (!BoxesTouch(segmentMin, segmentMax, min, max)) return;
  const FPoint mover[2] = {{0, 0}, Sub(b, a)};
  const FPoint obstacle[2] = {{0, 0}, {segment.mX2 - segment.mX1, segment.mY2 - segment.mY1}};
  FPoint normal;
  float t = 1;
  if (!SweptSegmentVsSegment(mover, obstacle, Sub(a, {segment.mX1, segment.mY1}), velocity, normal, t)) return;
  if (t < contact.mT && (Dot(normal, velocity) < 0 || anyDirection)) contact = {normal, t, nullptr, &segment};
}

void ProbeUnits(FPoint a, FPoint b, FPoint velocity, std::uint16_t mask, const cInstance* ignored,
                bool skipOneWay, cLevel& level, bool anyDirection, Contact& contact) {
  FPoint min;
  FPoint max;
  SweptSegmentBox(a, b, velocity, min, max);
  const FPoint mover[2] = {{0, 0}, Sub(b, a)};
  for (cInstance* unit : level.mUpdateList) {
    if (unit == nullptr || unit == ignored || !unit->IsAlive() || (unit->mCategory & mask) == 0) continue;
    const bool wholeBox = (unit->ProtoFlags() & kProtoCollides) != 0;
    if (skipOneWay && wholeBox) continue;
    const FPoint position = unit->GetPosition();
    const FPoint unitVelocity = unit->GetVelocity();
    FPoint unitMin;
    FPoint unitMax;
    SweptBoxOf(*unit, position, unitVelocity, unitMin, unitMax);
    if (!BoxesTouch(unitMin, unitMax, min, max)) continue;
    const FPoint offset = Sub(a, position);
    const FPoint relative = Sub(velocity, unitVelocity);
    FPoint normal;
    float t = 1;
    if (wholeBox) {
      FPoint box[4];
      BoxPolygonOf(*unit, box);
      if (SweptPolygonVsPolygon(mover, 2, box, 4, offset, relative, normal, t) && t < contact.mT &&
          Dot(normal, velocity) < 0) {
        contact = {normal, t, unit, nullptr};
      }
    } else if (velocity.mY > kRisingSpeed) {
      FPoint top[2];
      TopEdgeOf(*unit, top);
      if (SweptSegmentVsSegment(mover, top, offset, relative, normal, t) && t < contact.mT &&
          (Dot(normal, velocity) < 0 || anyDirection)) {
        contact = {normal, t, unit, nullptr};
      }
    }
  }
}

void SweepVertical(cInstance& unit, std::uint16_t mask, float dy) {
  if (unit.mLevel == nullptr) return;
  FPoint offset;
  FPoint size;
  unit.GetBox(offset, size);
  const FPoint position = unit.GetPosition();
  const float h = size.mY;
  const float left = position.mX + offset.mX;
  const float right = left + size.mX;
  Contact contact;
  if (dy > 0) {
    const float top = position.mY + offset.mY;
    if (ProbeMove({left, top}, {right, top}, {0, h + dy}, mask, &unit, false, *unit.mLevel, false, contact)) {
      unit.mY += (h + dy) * contact.mT - h;
    }
  } else {
    const float bottom = position.mY + offset.mY + h;
    if (ProbeMove({left, bottom}, {right, bottom}, {0, dy - h}, mask, &unit, false, *unit.mLevel, false, contact)) {
      unit.mY += h + (dy - h) * contact.mT;
    }
  }
}

void ContactVelocityChange(FPoint& velocity, FPoint normal, float restitution, float friction) {
  const FPoint vn = Scale(normal, Dot(velocity, normal));
  const FPoint vt = Sub(velocity, vn);
  velocity = Sub(Scale(vn, -(1 + restitution)), Scale(vt, friction));
}

void PushOut(FPoint& point, FPoint normal, float t) { point = Sub(point, Scale(normal, t)); }

void SplitPush(FPoint& first, FPoint& second, FPoint normal, float t) {
  first = Sub(first, Scale(normal, t / 2));
  second = Add(second, Scale(normal, t / 2));
}

void Vec2SetLength(FPoint& v, float length) {
  const float current = Vec2Length(v);
  if (current == 0) {
    v = {0, 0};
    return;
  }
  v = Scale(v, length / current);
}

}  // namespace Wexo
