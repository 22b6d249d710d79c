#pragma once
// A smooth path through a list of points: the uniform cubic interpolating spline of tension 1/2.
// Between points i and i + 1, with t in [0, 1] and P0..P3 the points i - 1 to i + 2 (indices
// clamped to the list),
//   P(t) = P0 (-t/2 + t^2 - t^3/2) + P1 (1 - 5t^2/2 + 3t^3/2) + P2 (t/2 + 2t^2 - 3t^3/2) + P3 (t^3/2 - t^2/2),
// which passes through every point.

#include <cstdint>
#include <memory>

#include "graphics/Point.h"

namespace Wexo {

class SplinePath {
 public:
  // Room for `count` points; the points already held are dropped.
  void Reserve(std::uint32_t count);
  // Appends a point; false when the room is full.
  bool Add(FPoint point);
  // Ready to evaluate the points held: no segment selected.
  void Init();
  // The spline parameter of progress e in [0, 1]: e x (count - 1), clamped to 0..count.
  float ParamAt(float e) const;
  // Segment floor(s) and its fraction; the control points are reloaded only when the segment
  // changes.
  void SelectSegment(float s);
  // The point of the selected segment at its fraction.
  FPoint PointAt() const;
  // ParamAt, SelectSegment and PointAt; (0, 0) without points.
  FPoint Evaluate(float e);

  std::uint32_t Count() const { return mCount; }
  FPoint Point(std::uint32_t index) const { return mPoints[index]; }

 private:
  std::uint32_t mCapacity = 0;
  std::unique_ptr<FPoint[]> mPoints;
  std::uint32_t mCount = 0;
  FPoint mControl[4];
  float mEnd = 0;
  float mFraction = 0;
  float mParamOffset = 0;
  std::int32_t mSegment = -1;
};

}  // namespace Wexo
