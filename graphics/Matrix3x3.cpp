/*
 * Builds 2D transforms by composing small step matrices and applies them to points or
 * three-component vectors. Each builder starts from an identity step, fills in its own cells and
 * multiplies it in front of the current matrix. Order therefore matters: Translate(5, 0) then
 * Scale(2, 2) takes (1, 0) to (12, 0).
 */
#include "graphics/Matrix3x3.h"

#include "graphics/Trig.h"

namespace Wexo {

void Matrix3x3::LoadIdentity() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = (r == c) ? 1.0f : 0.0f;
}

Matrix3x3 Matrix3x3::Multiply(const Matrix3x3& left, const Matrix3x3& right) {
  // A separate result keeps both operands intact while cells are computed, so builders can assign
  // it over their own operand.
  Matrix3x3 result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += left.m[r][k] * right.m[k][c];
      result.m[r][c] = sum;
    }
  }
  return result;
}

void Matrix3x3::Translate(float tx, float ty) {
  Matrix3x3 step;
  step.m[0][2] = tx;
  step.m[1][2] = ty;
  *this = Multiply(step, *this);
}

void Matrix3x3::Rotate(float angle) {
  const float c = Cosf(angle);
  const float s = Sinf(angle);
  Matrix3x3 step;
  step.m[0][0] = c;
  step.m[0][1] = s;
  step.m[1][0] = -s;
  step.m[1][1] = c;
  *this = Multiply(step, *this);
}

void Matrix3x3::Scale(float sx, float sy) {
  Matrix3x3 step;
  step.m[0][0] = sx;
  step.m[1][1] = sy;
  *this = Multiply(step, *this);
}

FPoint Matrix3x3::TransformPoint(const FPoint& p) const {
  return FPoint{m[0][0] * p.mX + m[0][1] * p.mY + m[0][2],
                m[1][0] * p.mX + m[1][1] * p.mY + m[1][2]};
}

// Translation is weighted by mZ, so a vector with mZ 0 ignores it.
Vector3 Matrix3x3::TransformVector3(const Vector3& v) const {
  return Vector3{m[0][0] * v.mX + m[0][1] * v.mY + m[0][2] * v.mZ,
                 m[1][0] * v.mX + m[1][1] * v.mY + m[1][2] * v.mZ,
                 m[2][0] * v.mX + m[2][1] * v.mY + m[2][2] * v.mZ};
}

// Exact comparison without tolerance; a matrix holding NaN is unequal even to itself.
bool Matrix3x3::operator==(const Matrix3x3& other) const {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (m[r][c] != other.m[r][c]) return false;
  return true;
}

}  // namespace Wexo
