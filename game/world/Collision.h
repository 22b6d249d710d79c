#pragma once
// Swept collision of small convex shapes (segments and four-corner boxes) over one tick's
// motion: the separating-axis tests, the time-ordered contact list, the wall probe of moving
// bodies, the look-ahead probe along a segment and the contact responses. Times are fractions
// of the tick's motion; a negative time is an overlap whose depth in pixels is -t. Nothing here
// allocates: lists are fixed arrays and shapes hold at most five points.

#include <cstdint>

#include "graphics/Point.h"

namespace Wexo {

class cInstance;
class cLevel;
class SegmentGrid;
struct WallSegment;

// Segment categories as the touch masks name them.
constexpr std::uint16_t kCategorySolidWall = 0x20;
constexpr std::uint16_t kCategoryOneWayWall = 0x40;
// Below this vertical speed a body counts as rising and passes one-way surfaces.
constexpr float kRisingSpeed = -0.0001f;

struct Contact {
  // Unit length, from the obstacle towards the mover.
  FPoint mNormal;
  float mT = 0;
  // Exactly one of the two is set.
  cInstance* mObject = nullptr;
  WallSegment* mSegment = nullptr;
};

struct ContactList {
  static constexpr int kCapacity = 64;

  // Inserts after every contact of equal or smaller time. A full list, or one that already
  // holds the same object (or, for a wall contact, the same segment), keeps its contents even
  // when the new contact is earlier.
  void Add(const Contact& contact);
  bool Contains(const Contact& contact) const;
  void Clear() { mCount = 0; }

  Contact mContacts[kCapacity];
  int mCount = 0;
};

// Minimum and maximum of the points' dot products with the axis.
void ProjectPoints(const FPoint* points, int count, FPoint axis, float& min, float& max);
// One separating axis of a swept pair; the axis need not be of unit length.
bool SweptAxisTest(const FPoint* mover, int moverCount, const FPoint* obstacle, int obstacleCount,
                   FPoint axis, FPoint offset, FPoint velocity, float& t, float limit);
// Picks the contact axis among per-axis times: the latest positive one, else the axis of
// least overlap (times turned into pixel depths). The axes may be rescaled in place.
bool ChooseContactAxis(float* times, FPoint* axes, int count, FPoint& normal, float& t);

// The incoming t is the limit; on a hit t and the normal are overwritten. Shapes are points
// relative to their own origins; offset is the mover's origin minus the obstacle's.
// Segment against segment: the normal points to the obstacle segment's solid side.
bool SweptSegmentVsSegment(const FPoint (&mover)[2], const FPoint (&obstacle)[2], FPoint offset,
                           FPoint velocity, FPoint& normal, float& t);
// A four-point mover against a segment, oriented as above.
bool SweptSegmentVsPolygon(const FPoint (&mover)[4], const FPoint (&obstacle)[2], FPoint offset,
                           FPoint velocity, FPoint& normal, float& t);
// Shapes of up to five points (the obstacle of at least two): the normal points from the
// obstacle's centroid towards the mover's.
bool SweptPolygonVsPolygon(const FPoint* mover, int moverCount, const FPoint* obstacle,
                           int obstacleCount, FPoint offset, FPoint velocity, FPoint& normal, float& t);

// A body prepared for the wall probe: its shapes, motion and the swept box of this tick.
struct ContactProbe {
  void Init(const cInstance& body, FPoint position, FPoint velocity, ContactList* list,
            std::uint16_t touchMask);
  // Every wall segment under the swept box goes to ProbeSegmentByCategory; a box that is not
  // finite reaches no cell.
  void Run(SegmentGrid& grid);

  FPoint mBox[4];
  FPoint mFeet[4];
  FPoint mPosition;
  FPoint mVelocity;
  float mLeft = 0;
  float mTop = 0;
  float mRight = 0;
  float mBottom = 0;
  ContactList* mList = nullptr;
  std::uint16_t mTouchMask = 0;
};

// Solid walls against the whole box, one-way walls against the feet strip while not rising.
void ProbeSegmentByCategory(ContactProbe& probe, WallSegment& segment);

// The look-ahead probe: the segment from a to b swept by `velocity`, against the level's walls
// (when the mask names a wall category) and its updated units. The contact starts at t 1.01;
// true when it found a segment or a unit.
bool ProbeMove(FPoint a, FPoint b, FPoint velocity, std::uint16_t mask, const cInstance* ignored,
               bool skipOneWay, cLevel& level, bool anyDirection, Contact& contact);
void ProbeSurface(FPoint a, FPoint b, FPoint velocity, bool skipOneWay, bool anyDirection,
                  WallSegment& segment, Contact& contact);
void ProbeUnits(FPoint a, FPoint b, FPoint velocity, std::uint16_t mask, const cInstance* ignored,
                bool skipOneWay, cLevel& level, bool anyDirection, Contact& contact);
// Sets a unit down: dy > 0 puts the bottom of its box on the surface found within dy below
// it, dy <= 0 its top against the surface found above. Nothing without a hit.
void SweepVertical(cInstance& unit, std::uint16_t mask, float dy);

// The velocity change of a contact, written in place of the velocity.
void ContactVelocityChange(FPoint& velocity, FPoint normal, float restitution, float friction);
void PushOut(FPoint& point, FPoint normal, float t);
void SplitPush(FPoint& first, FPoint& second, FPoint normal, float t);
// A vector of length 0 stays (0, 0).
void Vec2SetLength(FPoint& v, float length);

// The box polygon of an object (four corners relative to its position), its feet strip (the
// bottom 8 pixels of its box) and its top edge.
void BoxPolygonOf(const cInstance& object, FPoint (&points)[4]);
void FeetPolygonOf(const cInstance& object, FPoint (&points)[4]);
void TopEdgeOf(const cInstance& object, FPoint (&points)[2]);
// Position plus box, stretched by the velocity.
void SweptBoxOf(const cInstance& object, FPoint position, FPoint velocity, FPoint& min, FPoint& max);

}  // namespace Wexo
