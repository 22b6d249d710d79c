/*
 * Does the plane geometry and packed-colour blending on plain floats, keeping no state between
 * calls. Lengths all come from one square root helper, and the zero-length cases are handled
 * separately from the divisions.
 */
#include "game/core/WorldMath.h"

#include <cmath>

#include "graphics/IntConvert.h"

namespace Wexo {

void Matrix3Set(Matrix3x3& m, float m00, float m01, float m02, float m10, float m11, float m12,
                float m20, float m21, float m22) {
  m.m[0][0] = m00;
  m.m[0][1] = m01;
  m.m[0][2] = m02;
  m.m[1][0] = m10;
  m.m[1][1] = m11;
  m.m[1][2] = m12;
  m.m[2][0] = m20;
  m.m[2][1] = m21;
  m.m[2][2] = m22;
}

float Sqrtf(float value) { return std::sqrt(value); }

float Vec2Length(FPoint v) { return Sqrtf(v.mX * v.mX + v.mY * v.mY); }

void Vec2DivideInPlace(FPoint& v, float divisor) {
  // A zero divisor shrinks the vector instead, so (3, 4) becomes (0.0003, 0.0004), not infinity.
  if (divisor == 0.0f) {
    v.mX *= 0.0001f;
    v.mY *= 0.0001f;
    return;
  }
  v.mX /= divisor;
  v.mY /= divisor;
}

// Projects p onto the line through a and b: for (0,0), (10,0) and p (12,-3), along is 12, distance
// -3 and the result 1, beyond b.
int PointToSegment(FPoint a, FPoint b, FPoint p, float& along, float& distance) {
  const FPoint u{b.mX - a.mX, b.mY - a.mY};
  const FPoint w{p.mX - a.mX, p.mY - a.mY};
  along = u.mX * w.mX + u.mY * w.mY;
  const float length = Vec2Length(u);
  if (length > 0.001f) along /= length;
  // Rounding can push the difference just below zero, whose root would be NaN.
  distance = Sqrtf(std::fabs(w.mX * w.mX + w.mY * w.mY - along * along));
  if (u.mX * w.mY - u.mY * w.mX < 0.0f) distance = -distance;
  if (along < 0.0f) return -1;
  if (along > length) return 1;
  return 0;
}

// t weighs a, not b: bytes 200 and 100 at 0.25 give 125.
std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float from = static_cast<float>((b >> shift) & 0xFF);
    const float to = static_cast<float>((a >> shift) & 0xFF);
    float value = from + (to - from) * t;
    // A cut fraction a little outside 0..1 (or not finite) must not leave the byte.
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 255.0f) value = 255.0f;
    result |= static_cast<std::uint32_t>(RoundHalfEven(value)) << shift;
  }
  return result;
}

void Vec2Normalize(FPoint& v) {
  const float length = Vec2Length(v);
  if (length == 0) return;
  v.mX /= length;
  v.mY /= length;
}

}  // namespace Wexo
