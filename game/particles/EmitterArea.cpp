/*
 * Describes shapes from which random positions are drawn, and moves them. The setters store a
 * shape in the mP array, whose slots change meaning with mKind: 4 and 5 are scales for a ring but
 * angles for a radial area. RandomPoint, Move and Centre branch on mKind, whereas RandomRadial
 * reads the radial slots without checking it, so it needs an area filled by SetRadial.
 */
#include "game/particles/EmitterArea.h"

#include <algorithm>
#include <cmath>

#include "base/MersenneTwister.h"
#include "graphics/Trig.h"

namespace Wexo {

// From 0 to 0.9999 in steps of 0.0001; 1 is not reached.
float RandomFraction() { return static_cast<float>(GlobalRandom() % 10000) / 10000.0f; }

namespace {

EmitterArea Cleared(std::int32_t kind) {
  EmitterArea area;
  area.mKind = kind;
  return area;
}

}  // namespace

EmitterArea& EmitterArea::SetPoint(float x, float y) {
  *this = Cleared(kAreaPoint);
  mP[0] = x;
  mP[1] = y;
  return *this;
}

EmitterArea& EmitterArea::SetRect(float x1, float y1, float x2, float y2) {
  *this = Cleared(kAreaRectangle);
  // Sorted so that the two corners may be given in either order.
  mP[0] = std::min(x1, x2);
  mP[1] = std::min(y1, y2);
  mP[2] = std::max(x1, x2);
  mP[3] = std::max(y1, y2);
  return *this;
}

EmitterArea& EmitterArea::SetRing(float cx, float cy, float r1, float r2, float scaleX,
                                  float scaleY) {
  *this = Cleared(kAreaRing);
  mP[0] = cx;
  mP[1] = cy;
  mP[4] = scaleX;
  mP[5] = scaleY;
  mP[8] = std::max(r1, r2);
  mP[9] = std::min(r1, r2);
  return *this;
}

EmitterArea& EmitterArea::SetRadial(float cx, float cy, float r1, float r2, float speed1,
                                    float speed2, float angle1, float angle2) {
  *this = Cleared(kAreaRadial);
  mP[0] = cx;
  mP[1] = cy;
  mP[4] = std::min(angle1, angle2);
  mP[5] = std::max(angle1, angle2);
  mP[6] = std::min(speed1, speed2);
  mP[7] = std::max(speed1, speed2);
  mP[8] = std::max(r1, r2);
  mP[9] = std::min(r1, r2);
  return *this;
}

FPoint EmitterArea::RandomPoint() const {
  switch (mKind) {
    case kAreaPoint:
      return {mP[0], mP[1]};
    case kAreaSegment:
    case kAreaTrail: {
      // Slots 2 and 3 hold an extent here, not a second corner as in a rectangle.
      float u = RandomFraction();
      return {mP[0] + u * mP[2], mP[1] + u * mP[3]};
    }
    case kAreaRectangle: {
      float u1 = RandomFraction();
      float u2 = RandomFraction();
      return {mP[0] + (mP[2] - mP[0]) * u1, mP[1] + (mP[3] - mP[1]) * u2};
    }
    case kAreaTriangle:
    case kAreaParallelogram: {
      float a = RandomFraction();
      float b = RandomFraction();
      // Folds the far half of the parallelogram back onto the triangle: a 0.8 and b 0.6 become 0.2
      // and 0.4.
      if (mKind == kAreaTriangle && a + b >= 1) {
        a = 1 - a;
        b = 1 - b;
      }
      return {mP[0] + a * mP[4] + b * mP[6], mP[1] + a * mP[5] + b * mP[7]};
    }
    case kAreaRing: {
      float dx = RandomFraction() - 0.5f;
      float dy = RandomFraction() - 0.5f;
      float length = std::sqrt(dx * dx + dy * dy);
      // Corners of the square weigh more than a uniform angle would; tiny draws stay as drawn.
      if (length > 0.001f) {
        dx /= length;
        dy /= length;
      }
      float outer = mP[8];
      float inner = mP[9];
      float radius = outer == inner ? outer : inner + (outer - inner) * RandomFraction();
      return {mP[0] + dx * radius * mP[4], mP[1] + dy * radius * mP[5]};
    }
    default:
      return {0, 0};
  }
}

float EmitterArea::RandomRadial(FPoint& position, FPoint& velocity) const {
  float angle = mP[4] + (mP[5] - mP[4]) * RandomFraction();
  float speed = mP[6] + (mP[7] - mP[6]) * RandomFraction();
  // Slot 8 holds the larger radius, so a fraction of 0 gives the outer edge.
  float radius = mP[8] + (mP[9] - mP[8]) * RandomFraction();
  float c = Cosf(angle);
  float s = Sinf(angle);
  position = {mP[0] + c * radius, mP[1] - s * radius};
  // The speed is added to the caller's velocity, while the position is overwritten; a caller that
  // wants the radial speed alone must pass a zero velocity.
  velocity.mX += c * speed;
  velocity.mY += -s * speed;
  return angle;
}

void EmitterArea::Move(float dx, float dy) {
  if (mKind < kAreaPoint || mKind > kAreaTrail) return;
  if (mKind == kAreaRectangle) {
    mP[2] += dx;
    mP[3] += dy;
  } else if (mKind == kAreaTrail) {
    // The extent points back to where the trail was, so RandomPoint spreads points over the last
    // step: moved by (4, 0) from (10, 0), the base x is 14 and the x extent -4.
    mP[2] = -dx;
    mP[3] = -dy;
  }
  mP[0] += dx;
  mP[1] += dy;
}

FPoint EmitterArea::Centre() const {
  if (mKind == kAreaRectangle) return {(mP[0] + mP[2]) * 0.5f, (mP[1] + mP[3]) * 0.5f};
  if (mKind < kAreaPoint || mKind > kAreaTrail) return {0, 0};
  return {mP[0], mP[1]};
}

}  // namespace Wexo
