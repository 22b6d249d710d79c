#pragma once
// The small vector, matrix and colour steps of the level world's geometry, collision and
// drawing. Pairs of floats are FPoints, matrices the drawing code's Matrix3x3.

#include <cstdint>

#include "graphics/Matrix3x3.h"
#include "graphics/Point.h"

namespace Wexo {

inline void Vec2Set(FPoint& v, float x, float y) {
  v.mX = x;
  v.mY = y;
}

inline FPoint Vec2Add(FPoint a, FPoint b) { return {a.mX + b.mX, a.mY + b.mY}; }
inline FPoint Vec2Sub(FPoint a, FPoint b) { return {a.mX - b.mX, a.mY - b.mY}; }
inline FPoint Vec2Scale(FPoint v, float s) { return {v.mX * s, v.mY * s}; }
inline float Vec2Dot(FPoint a, FPoint b) { return a.mX * b.mX + a.mY * b.mY; }

// Fills the matrix row by row.
void Matrix3Set(Matrix3x3& m, float m00, float m01, float m02, float m10, float m11, float m12,
                float m20, float m21, float m22);

// The first two rows applied to the point: (m00 x + m01 y + m02, m10 x + m11 y + m12).
inline FPoint TransformPoint(const Matrix3x3& m, FPoint p) { return m.TransformPoint(p); }

float Sqrtf(float value);
float Vec2Length(FPoint v);

// Divides both halves by `divisor`; a divisor of exactly 0 scales the pair by 0.0001 instead,
// so a zero-length direction stays finite.
void Vec2DivideInPlace(FPoint& v, float divisor);
// Divides the pair by its length; a zero pair stays as it is.
void Vec2Normalize(FPoint& v);

// Where P lies against the segment from A to B: -1 before A, 1 beyond B, else 0. `along` is
// the distance of P's projection from A (the raw dot product when the segment is shorter than
// 0.001); `distance` is P's distance from the segment's line, negative on the side where
// u.x w.y - u.y w.x < 0 (u = B - A, w = P - A).
int PointToSegment(FPoint a, FPoint b, FPoint p, float& along, float& distance);

// Each byte of two colour words as b + (a - b) t, rounded to nearest (ties to even) and held
// to 0..255, so t = 0 gives b and t = 1 gives a.
std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t);

}  // namespace Wexo
