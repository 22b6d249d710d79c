#pragma once
// Where an emitter's particles appear, or which velocity they get: a kind and ten floats whose
// meaning depends on the kind. Sampling draws from GlobalRandom, so the order of the draws is
// part of every effect's look and of demo replays.

#include <cstdint>

#include "graphics/Point.h"

namespace Wexo {

enum EmitterAreaKind : std::int32_t {
  kAreaPoint = 0,          // p1, p2: the point
  kAreaSegment = 1,        // p1, p2: start; p3, p4: vector
  kAreaRectangle = 2,      // p1, p2: min corner; p3, p4: max corner
  kAreaTriangle = 3,       // p1, p2: corner; p5, p6 and p7, p8: the two edge vectors
  kAreaParallelogram = 4,  // as the triangle
  kAreaRing = 5,           // p1, p2: centre; p5, p6: x and y scale; p9, p10: outer, inner radius
  kAreaRadial = 6,         // p1, p2: centre; p5, p6: angles; p7, p8: speeds; p9, p10: radius max, min
  kAreaTrail = 7,          // p1, p2: current point; p3, p4: step back (minus the last move)
};

// A uniform fraction 0 to 0.9999 in steps of 1/10000, from one GlobalRandom draw.
float RandomFraction();

struct EmitterArea {
  std::int32_t mKind = kAreaPoint;
  float mP[10] = {};

  EmitterArea& SetPoint(float x, float y);
  EmitterArea& SetRect(float x1, float y1, float x2, float y2);
  // The larger radius becomes the outer one.
  EmitterArea& SetRing(float cx, float cy, float r1, float r2, float scaleX, float scaleY);
  // Each pair is sorted to minimum and maximum.
  EmitterArea& SetRadial(float cx, float cy, float r1, float r2, float speed1, float speed2,
                         float angle1, float angle2);

  // Kinds above 7 give (0, 0); a radial area, sampled as a plain point, also gives (0, 0).
  FPoint RandomPoint() const;
  // Radial areas: the spawn point into `position`, the outward velocity added to `velocity`;
  // returns the ray's angle (radians, counter-clockwise on the screen).
  float RandomRadial(FPoint& position, FPoint& velocity) const;
  void Move(float dx, float dy);
  FPoint Centre() const;
};

}  // namespace Wexo
