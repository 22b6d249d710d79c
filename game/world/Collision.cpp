/*
 * Finds when and along which normal moving boxes and segments meet other shapes within one tick.
 * The sweep builds candidate axes, projects both shapes on them, gives up at the first axis that
 * separates them for the whole motion, and otherwise takes the deciding axis as the contact
 * normal. Two paths lead into it. A ContactProbe is set up with Init, then Run feeds nearby wall
 * segments through the test and gathers the hits in a caller's ContactList. ProbeMove instead
 * sweeps one segment against walls and units and keeps just the earliest contact; SweepVertical
 * builds on it to place a unit.
 */
#include "game/world/Collision.h"

#include <cmath>

#include "game/core/WorldMath.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cInstance.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

// Slowest speed along an axis that can still close a gap. It is compared with a dot product over
// an unnormalised axis, so it scales with the axis length, and it keeps the divisions in AxisTest
// away from zero.
constexpr float kParallelSpeed = 1e-7f;
// Height of the strip at the bottom of a box that lands on one-way surfaces.
constexpr float kFeetHeight = 8;
// Axes of the largest test: five mover edges, five obstacle edges and two directions.
constexpr int kMaxAxes = 12;

// A quarter turn of an edge, which gives the edge's normal without scaling it.
inline FPoint Perp(FPoint d) { return {-d.mY, d.mX}; }

bool IsFinite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Shape sizes as template arguments where the caller knows them (0: given at run time), so the
// projections of the common box and segment shapes unroll.
template <int kCount>
inline void Project(const FPoint* points, int count, FPoint axis, float& min, float& max) {
  const int n = kCount > 0 ? kCount : count;
  min = max = Vec2Dot(points[0], axis);
  for (int i = 1; i < n; ++i) {
    const float d = Vec2Dot(points[i], axis);
    if (d < min) min = d;
    if (d > max) max = d;
  }
}

// Writes to t either a time or an overlap. With the mover spanning 0..10, the obstacle 14..20 and
// a speed of 8 along the axis, g1 is -20 and g2 is 4, so t1 is 2.5, t2 is 0.5 and the shapes meet
// at 0.5. False means this axis keeps them apart within the limit.
template <int kMover, int kObstacle>
inline bool AxisTest(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount, FPoint axis,
                     FPoint offset, FPoint velocity, float& t, float limit) {
  float minA = 0;
  float maxA = 0;
  float minB = 0;
  float maxB = 0;
  Project<kMover>(mover, moverCount, axis, minA, maxA);
  Project<kObstacle>(obstacle, obstacleCount, axis, minB, maxB);
  const float shift = Vec2Dot(offset, axis);
  minA += shift;
  maxA += shift;
  const float g1 = minA - maxB;
  const float g2 = minB - maxA;
  // Already overlapping on this axis: the gap nearer to zero is the smaller way out. It is
  // measured in units of the axis length, so ChooseAxis has to divide by that length before
  // comparing depths.
  if (g1 <= 0 && g2 <= 0) {
    t = g1 > g2 ? g1 : g2;
    return true;
  }
  const float s = Vec2Dot(velocity, axis);
  // Also refuses a NaN speed, which fails every comparison.
  if (!(std::fabs(s) >= kParallelSpeed)) return false;
  const float t1 = -g1 / s;
  const float t2 = g2 / s;
  const float entry = t1 < t2 ? t1 : t2;
  const float exit = t1 < t2 ? t2 : t1;
  // For separated shapes both times have the same sign. Moving away makes both negative, as with
  // speed -8 in the example above, where exit is -0.5 and the next line refuses it.
  t = entry > 0 ? entry : exit;
  return !(t < 0 || t > limit) && !std::isnan(t);
}

inline void SetLength(FPoint& v, float length) {
  const float current = Vec2Length(v);
  // A zero vector has no direction to keep, and scaling it would divide by zero.
  if (current == 0) {
    v = {0, 0};
    return;
  }
  v = Vec2Scale(v, length / current);
}

// Needs one filled time per axis, and may change both arrays. Without any axis it returns false
// with t set to 0.
template <int kCount = 0>
inline bool ChooseAxis(float* times, FPoint* axes, int count, FPoint& normal, float& t) {
  if constexpr (kCount > 0) count = kCount;
  t = 0;
  int chosen = -1;
  for (int i = 0; i < count; ++i) {
    // Shapes meet only once they overlap on every axis, so the last axis to close decides: times
    // -3, 0.25 and 0.6 give 0.6. Times are free of the axis length, so no normalising is needed
    // here. On a tie the earlier axis stays.
    if (times[i] > 0 && (chosen < 0 || times[i] > times[chosen])) chosen = i;
  }
  if (chosen >= 0) {
    t = times[chosen];
    normal = axes[chosen];
    SetLength(normal, 1);
    return true;
  }
  if (count <= 0) return false;
  // No positive time means that the shapes overlap from the start. Dividing by the length turns
  // each value into pixels: -30 on the axis (0, 10) becomes a depth of 3.
  for (int i = 0; i < count; ++i) {
    const float length = Vec2Length(axes[i]);
    if (length != 0) {
      axes[i] = Vec2Scale(axes[i], 1 / length);
      times[i] /= length;
    }
  }
  chosen = 0;
  for (int i = 1; i < count; ++i) {
    // The largest value is the shallowest overlap, hence the shortest push. On equal depths a
    // slanted axis replaces the current choice, so a slope wins over a side of an upright box.
    if (times[i] > times[chosen] || (times[i] == times[chosen] && axes[i].mX != 0 && axes[i].mY != 0)) {
      chosen = i;
    }
  }
  t = times[chosen];
  normal = axes[chosen];
  return true;
}

// Runs the axes in order, stopping at the first that separates the shapes.
template <int kMover = 0, int kObstacle = 0>
bool SweepAxes(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount,
               FPoint* axes, int axisCount, FPoint offset, FPoint velocity, FPoint& normal, float& t) {
  float times[kMaxAxes];
  // Copied first, because t carries the limit in and the result out. A miss leaves the caller's t
  // and normal as they were.
  const float limit = t;
  // A box against a segment has 4 + 2 edge axes and the segment's direction.
  if constexpr (kMover == 4 && kObstacle == 2) axisCount = 7;
  for (int i = 0; i < axisCount; ++i) {
    if (!AxisTest<kMover, kObstacle>(mover, moverCount, obstacle, obstacleCount, axes[i], offset, velocity,
                                     times[i], limit)) {
      return false;
    }
  }
  return ChooseAxis<(kMover == 4 && kObstacle == 2) ? 7 : 0>(times, axes, axisCount, normal, t);
}

// The segment-shaped tests turn the normal to the obstacle segment's solid side.
void OrientToSolidSide(FPoint& normal, FPoint direction) {
  // The solid side of a direction (dx, dy) is (dy, -dx). A floor running left to right, (10, 0),
  // gives (0, -10), which is up since y grows downwards, so a normal of (0, 1) is flipped to (0,
  // -1).
  if (Vec2Dot(normal, {direction.mY, -direction.mX}) < 0) normal = Vec2Scale(normal, -1);
}

// Four axes are enough for a segment and also for a rectangle, whose one edge and its
// perpendicular cover both pairs of sides. The segment directions themselves matter for collinear
// segments, which no perpendicular can separate.
bool SegmentAgainstSegmentAxes(const FPoint* mover, int moverCount, FPoint moverDirection,
                               const FPoint (&obstacle)[2], FPoint offset, FPoint velocity,
                               FPoint& normal, float& t) {
  const FPoint e = Vec2Sub(obstacle[1], obstacle[0]);
  FPoint axes[4] = {moverDirection, Perp(moverDirection), e, {-e.mY, e.mX}};
  if (!SweepAxes(mover, moverCount, obstacle, 2, axes, 4, offset, velocity, normal, t)) return false;
  OrientToSolidSide(normal, e);
  return true;
}

// Strict comparisons: a wall that merely lies on the border is left out. A floor at y 100 does not
// overlap a box whose swept bottom is exactly 100.
bool BoxesOverlap(FPoint minA, FPoint maxA, FPoint minB, FPoint maxB) {
  return minA.mX < maxB.mX && maxA.mX > minB.mX && minA.mY < maxB.mY && maxA.mY > minB.mY;
}

// Borders count here, because a horizontal probe moving horizontally sweeps a box of zero height
// that could not overlap anything strictly.
bool BoxesTouch(FPoint minA, FPoint maxA, FPoint minB, FPoint maxB) {
  return minA.mX <= maxB.mX && maxA.mX >= minB.mX && minA.mY <= maxB.mY && maxA.mY >= minB.mY;
}

void SegmentBox(const WallSegment& segment, FPoint& min, FPoint& max) {
  min = {std::fmin(segment.mX1, segment.mX2), std::fmin(segment.mY1, segment.mY2)};
  max = {std::fmax(segment.mX1, segment.mX2), std::fmax(segment.mY1, segment.mY2)};
}

// The box of a segment from a to b and of the same segment moved by the velocity.
void SweptSegmentBox(FPoint a, FPoint b, FPoint velocity, FPoint& min, FPoint& max) {
  const FPoint a2 = Vec2Add(a, velocity);
  const FPoint b2 = Vec2Add(b, velocity);
  min = {std::fmin(std::fmin(a.mX, b.mX), std::fmin(a2.mX, b2.mX)),
         std::fmin(std::fmin(a.mY, b.mY), std::fmin(a2.mY, b2.mY))};
  max = {std::fmax(std::fmax(a.mX, b.mX), std::fmax(a2.mX, b2.mX)),
         std::fmax(std::fmax(a.mY, b.mY), std::fmax(a2.mY, b2.mY))};
}

}  // namespace

// Keeps the array sorted by time. The strict comparison leaves equal times in order of arrival:
// adding 0.4 to 0.1, 0.4, 0.6 puts it at index 2.
void ContactList::Add(const Contact& contact) {
  if (mCount >= kCapacity || Contains(contact)) return;
  int at = mCount;
  for (int i = 0; i < mCount; ++i) {
    if (mContacts[i].mT > contact.mT) {
      at = i;
      break;
    }
  }
  // Shifts from the back so that no entry is overwritten before it has been moved. The capacity
  // check above guarantees room for the extra one.
  for (int i = mCount; i > at; --i) mContacts[i] = mContacts[i - 1];
  mContacts[at] = contact;
  ++mCount;
}

bool ContactList::Contains(const Contact& contact) const {
  for (int i = 0; i < mCount; ++i) {
    // Identity is the object if there is one, otherwise the segment; times and normals play no
    // part.
    if (contact.mObject != nullptr ? mContacts[i].mObject == contact.mObject
                                   : mContacts[i].mSegment == contact.mSegment) {
      return true;
    }
  }
  return false;
}

void ProjectPoints(const FPoint* points, int count, FPoint axis, float& min, float& max) {
  Project<0>(points, count, axis, min, max);
}

bool SweptAxisTest(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount,
                   FPoint axis, FPoint offset, FPoint velocity, float& t, float limit) {
  return AxisTest<0, 0>(mover, moverCount, obstacle, obstacleCount, axis, offset, velocity, t, limit);
}

bool ChooseContactAxis(float* times, FPoint* axes, int count, FPoint& normal, float& t) {
  return ChooseAxis(times, axes, count, normal, t);
}

bool SweptSegmentVsSegment(const FPoint (&mover)[2], const FPoint (&obstacle)[2], FPoint offset,
                           FPoint velocity, FPoint& normal, float& t) {
  return SegmentAgainstSegmentAxes(mover, 2, Vec2Sub(mover[1], mover[0]), obstacle, offset, velocity, normal, t);
}

// Takes its mover axes from the edge between points 0 and 1 alone, so the four points must form a
// rectangle in outline order.
bool SweptSegmentVsPolygon(const FPoint (&mover)[4], const FPoint (&obstacle)[2], FPoint offset,
                           FPoint velocity, FPoint& normal, float& t) {
  return SegmentAgainstSegmentAxes(mover, 4, Vec2Sub(mover[1], mover[0]), obstacle, offset, velocity, normal, t);
}

namespace {

// Shape sizes 0 are given at run time; the box against a segment, the wall probe's pair, is
// instantiated with its sizes so that its loops unroll.
template <int kMover, int kObstacle>
bool SweepPolygons(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount, FPoint offset,
                   FPoint velocity, FPoint& normal, float& t) {
  const int n = kMover > 0 ? kMover : moverCount;
  const int m = kObstacle > 0 ? kObstacle : obstacleCount;
  FPoint axes[kMaxAxes];
  int count = 0;
  // Starting from the last point includes the closing edge. A two-point shape yields the same line
  // twice, in opposite directions, which is harmless.
  FPoint previous = mover[n - 1];
  for (int i = 0; i < n; ++i) {
    axes[count++] = Perp(Vec2Sub(mover[i], previous));
    previous = mover[i];
  }
  previous = obstacle[m - 1];
  for (int i = 0; i < m; ++i) {
    axes[count++] = Perp(Vec2Sub(obstacle[i], previous));
    previous = obstacle[i];
  }
  // A segment has no end edges, so its own direction is added as an axis. With a box against a
  // segment this makes 4 + 2 + 1 = 7, the count SweepAxes assumes for that pair.
  if (m == 2) axes[count++] = Vec2Sub(obstacle[1], obstacle[0]);
  if (n == 2) axes[count++] = Vec2Sub(mover[1], mover[0]);
  if (!SweepAxes<kMover, kObstacle>(mover, n, obstacle, m, axes, count, offset, velocity, normal, t)) return false;
  FPoint moverCentre;
  FPoint obstacleCentre;
  for (int i = 0; i < n; ++i) moverCentre = Vec2Add(moverCentre, mover[i]);
  for (int i = 0; i < m; ++i) obstacleCentre = Vec2Add(obstacleCentre, obstacle[i]);
  moverCentre = Vec2Scale(moverCentre, 1.0f / static_cast<float>(n));
  obstacleCentre = Vec2Scale(obstacleCentre, 1.0f / static_cast<float>(m));
  // Compares the centres at the start of the motion, in the obstacle's frame. The sums were
  // averaged first because the shapes may differ in their number of points.
  if (Vec2Dot(Vec2Sub(Vec2Add(offset, moverCentre), obstacleCentre), normal) < 0) normal = Vec2Scale(normal, -1);
  return true;
}

}  // namespace

bool SweptPolygonVsPolygon(const FPoint* mover, int moverCount, const FPoint* obstacle,
                           int obstacleCount, FPoint offset, FPoint velocity, FPoint& normal, float& t) {
  // These bounds keep the axes within kMaxAxes, as five edges on each side make ten.
  if (obstacleCount < 2 || moverCount < 1 || moverCount > 5 || obstacleCount > 5) return false;
  if (moverCount == 4 && obstacleCount == 2) {
    return SweepPolygons<4, 2>(mover, 4, obstacle, 2, offset, velocity, normal, t);
  }
  return SweepPolygons<0, 0>(mover, moverCount, obstacle, obstacleCount, offset, velocity, normal, t);
}

void BoxPolygonOf(const cInstance& object, FPoint (&points)[4]) {
  FPoint polygon[5];
  object.GetPolygon(polygon);
  for (int i = 0; i < 4; ++i) points[i] = polygon[i];
}

// Lists the corners starting down the left side, so the first edge is vertical as
// SweptSegmentVsPolygon needs. A box offset of -40 and height of 60 puts the bottom at 20 and the
// strip at 12 to 20.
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

// Runs left to right, which makes OrientToSolidSide turn its normal upwards.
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
  min = Vec2Add(position, offset);
  max = Vec2Add(min, size);
  // Stretches only the leading side: x from 100 to 120 with a speed of -5 becomes 95 to 120. A NaN
  // speed falls into the else branch and spoils min, which the finite check in Run then catches.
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

// Copies the shapes and motion, but keeps only a pointer to the list, which must outlive Run. The
// list is not cleared, so new contacts join those already in it.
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

namespace {

// The box and the segment overlap by nothing along every separating axis: they share one point,
// an end of the segment on the box's outline.
bool TouchAtOnePoint(const FPoint (&box)[4], const FPoint (&segment)[2], FPoint offset) {
  constexpr float kTouch = 1e-3f;
  FPoint axes[4] = {Perp(Vec2Sub(box[1], box[0])), Perp(Vec2Sub(box[2], box[1])), Vec2Sub(segment[1], segment[0]),
                    Perp(Vec2Sub(segment[1], segment[0]))};
  for (FPoint& axis : axes) {
    const float length = Vec2Length(axis);
    // Written as a negation so that a NaN length is refused together with a zero one.
    if (!(length > 0)) return false;
    axis = Vec2Scale(axis, 1 / length);
    float minA = 0, maxA = 0, minB = 0, maxB = 0;
    Project<4>(box, 4, axis, minA, maxA);
    Project<2>(segment, 2, axis, minB, maxB);
    const float shift = Vec2Dot(offset, axis);
    // Positive is an overlap and negative a gap, in pixels because the axis has unit length.
    // Either one beyond the tolerance rules out a single shared point.
    const float depth = std::fmin(maxA + shift, maxB) - std::fmax(minA + shift, minB);
    if (std::fabs(depth) > kTouch) return false;
  }
  return true;
}

// A box rising past the corner of a step exactly as high as the box touches the step's top
// only at that corner, from behind: the top is the step's floor, not a ceiling, and taking it
// as one would take the jump away from a hero pressed against the step.
bool CornerUnderFloor(const ContactProbe& probe, const FPoint (&segment)[2], FPoint offset, FPoint normal, float t) {
  if (!(t <= 0) || !(probe.mVelocity.mY <= kRisingSpeed)) return false;
  // The segment's solid side, as in OrientToSolidSide. A negative y marks a floor, and a normal
  // pointing against it means that the box is behind that floor.
  const FPoint front{segment[1].mY - segment[0].mY, segment[0].mX - segment[1].mX};
  if (!(front.mY < 0) || !(Vec2Dot(normal, front) < 0)) return false;
  return TouchAtOnePoint(probe.mBox, segment, offset);
}

}  // namespace

void ProbeSegmentByCategory(ContactProbe& probe, WallSegment& segment) {
  const bool solid = (segment.mFlags & kSegmentSolid) != 0;
  if ((probe.mTouchMask & (solid ? kCategorySolidWall : kCategoryOneWayWall)) == 0) return;
  FPoint min;
  FPoint max;
  SegmentBox(segment, min, max);
  if (!BoxesOverlap(min, max, {probe.mLeft, probe.mTop}, {probe.mRight, probe.mBottom})) return;
  // The segment is expressed relative to its first end, and the offset carries the body's position
  // relative to that same end.
  const FPoint obstacle[2] = {{0, 0}, {segment.mX2 - segment.mX1, segment.mY2 - segment.mY1}};
  const FPoint offset = Vec2Sub(probe.mPosition, {segment.mX1, segment.mY1});
  FPoint normal;
  float t = 1;
  bool hit = false;
  // The normal against a solid wall follows the centres, so the wall pushes back on whichever side
  // the body is. A one-way wall takes its normal from the segment's own direction.
  if (solid) {
    hit = SweptPolygonVsPolygon(probe.mBox, 4, obstacle, 2, offset, probe.mVelocity, normal, t) &&
          !CornerUnderFloor(probe, obstacle, offset, normal, t);
  } else if (probe.mVelocity.mY > kRisingSpeed) {
    hit = SweptSegmentVsPolygon(probe.mFeet, obstacle, offset, probe.mVelocity, normal, t);
  }
  if (hit) probe.mList->Add({normal, t, nullptr, &segment});
}

bool ProbeMove(FPoint a, FPoint b, FPoint velocity, std::uint16_t mask, const cInstance* ignored,
               bool skipOneWay, cLevel& level, bool anyDirection, Contact& contact) {
  contact = Contact{};
  // Just past the sweep limit of 1, so that a hit at exactly 1 still passes the strict comparison
  // with the best time so far.
  contact.mT = 1.01f;
  // Either wall bit opens the query to both kinds of segment; ProbeSurface then drops one-way ones
  // by skipOneWay and by speed.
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
  // Runs after the walls on the same contact, so a unit replaces a wall only when it is strictly
  // earlier.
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
  const FPoint mover[2] = {{0, 0}, Vec2Sub(b, a)};
  const FPoint obstacle[2] = {{0, 0}, {segment.mX2 - segment.mX1, segment.mY2 - segment.mY1}};
  FPoint normal;
  float t = 1;
  if (!SweptSegmentVsSegment(mover, obstacle, Vec2Sub(a, {segment.mX1, segment.mY1}), velocity, normal, t)) return;
  // A normal against the velocity means an approach from the solid side. Falling at (0, 5) accepts
  // a floor normal of (0, -1) and rejects (0, 1), unless anyDirection lifts the condition.
  if (t < contact.mT && (Vec2Dot(normal, velocity) < 0 || anyDirection)) contact = {normal, t, nullptr, &segment};
}

void ProbeUnits(FPoint a, FPoint b, FPoint velocity, std::uint16_t mask, const cInstance* ignored,
                bool skipOneWay, cLevel& level, bool anyDirection, Contact& contact) {
  FPoint min;
  FPoint max;
  SweptSegmentBox(a, b, velocity, min, max);
  const FPoint mover[2] = {{0, 0}, Vec2Sub(b, a)};
  for (cInstance* unit : level.mUpdateList) {
    if (unit == nullptr || unit == ignored || !unit->IsAlive() || (unit->mCategory & mask) == 0) continue;
    // Units with this flag are obstacles over their whole box; the others offer just their top
    // edge, to a probe that is not rising.
    const bool wholeBox = (unit->ProtoFlags() & kProtoCollides) != 0;
    if (skipOneWay && wholeBox) continue;
    const FPoint position = unit->GetPosition();
    const FPoint unitVelocity = unit->GetVelocity();
    FPoint unitMin;
    FPoint unitMax;
    SweptBoxOf(*unit, position, unitVelocity, unitMin, unitMax);
    if (!BoxesTouch(unitMin, unitMax, min, max)) continue;
    const FPoint offset = Vec2Sub(a, position);
    // Sweeping in the unit's frame accounts for both motions: a probe at 6 chasing a unit at 2
    // closes in at 4. The direction checks below still use the probe's own velocity.
    const FPoint relative = Vec2Sub(velocity, unitVelocity);
    FPoint normal;
    float t = 1;
    if (wholeBox) {
      FPoint box[4];
      BoxPolygonOf(*unit, box);
      if (SweptPolygonVsPolygon(mover, 2, box, 4, offset, relative, normal, t) && t < contact.mT &&
          Vec2Dot(normal, velocity) < 0) {
        contact = {normal, t, unit, nullptr};
      }
    } else if (velocity.mY > kRisingSpeed) {
      FPoint top[2];
      TopEdgeOf(*unit, top);
      if (SweptSegmentVsSegment(mover, top, offset, relative, normal, t) && t < contact.mT &&
          (Vec2Dot(normal, velocity) < 0 || anyDirection)) {
        contact = {normal, t, unit, nullptr};
      }
    }
  }
}

// Sweeps the far edge through the box's own height as well as dy, so that a surface already inside
// the box is found too. The unit itself is ignored by the probe.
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
      // Takes the box height off the distance travelled. With h 40, dy 10 and a floor 45 below the
      // top, the time is 0.9 and the unit moves 50 * 0.9 - 40 = 5 down. A floor 30 below the top
      // gives -10, which lifts it.
      unit.mY += (h + dy) * contact.mT - h;
    }
  } else {
    const float bottom = position.mY + offset.mY + h;
    if (ProbeMove({left, bottom}, {right, bottom}, {0, dy - h}, mask, &unit, false, *unit.mLevel, false, contact)) {
      // The mirrored case: h 40, dy -10 and a ceiling 44 above the bottom give a time of 0.88 and
      // a move of 40 - 44 = -4.
      unit.mY += h + (dy - h) * contact.mT;
    }
  }
}

// Splits the velocity along a unit normal and yields a change to be added, not the new velocity.
// For (3, 4), normal (0, -1), restitution 0 and friction 0.1 it gives (-0.3, -4), leaving (2.7, 0)
// after the addition.
void ContactVelocityChange(FPoint& velocity, FPoint normal, float restitution, float friction) {
  const FPoint vn = Vec2Scale(normal, Vec2Dot(velocity, normal));
  const FPoint vt = Vec2Sub(velocity, vn);
  velocity = Vec2Sub(Vec2Scale(vn, -(1 + restitution)), Vec2Scale(vt, friction));
}

// Meant for overlaps, where t is a negative depth: -3 with the normal (0, -1) moves the point 3
// up. A positive t is a fraction of the tick, not a distance.
void PushOut(FPoint& point, FPoint normal, float t) { point = Vec2Sub(point, Vec2Scale(normal, t)); }

// Shares the depth equally: with t at -4, first moves 2 along the normal and second 2 against it.
// The normal therefore has to point from second towards first.
void SplitPush(FPoint& first, FPoint& second, FPoint normal, float t) {
  first = Vec2Sub(first, Vec2Scale(normal, t / 2));
  second = Vec2Add(second, Vec2Scale(normal, t / 2));
}

void Vec2SetLength(FPoint& v, float length) { SetLength(v, length); }

}  // namespace Wexo
