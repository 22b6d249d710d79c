#pragma once
// A 3 x 3 float matrix, row-major, acting on column vectors (x, y, 1). The builders multiply
// the new step in front, so steps act on a point in the order they were applied.

#include "graphics/Point.h"

namespace Wexo {

struct Vector3 {
  float mX = 0;
  float mY = 0;
  float mZ = 0;
};

class Matrix3x3 {
 public:
  float m[3][3];

  Matrix3x3() { LoadIdentity(); }
  Matrix3x3(const Matrix3x3&) = default;
  Matrix3x3& operator=(const Matrix3x3&) = default;

  void LoadIdentity();
  // Copies the nine floats.
  Matrix3x3& Assign(const Matrix3x3& other) { return *this = other; }

  // left x right, each partial sum kept in float.
  static Matrix3x3 Multiply(const Matrix3x3& left, const Matrix3x3& right);

  void Translate(float tx, float ty);
  // y grows downwards, so a positive angle turns (1, 0) towards negative y.
  void Rotate(float angle);
  void Scale(float sx, float sy);

  FPoint TransformPoint(const FPoint& p) const;
  Vector3 TransformVector3(const Vector3& v) const;

  bool operator==(const Matrix3x3& other) const;
};

}  // namespace Wexo
