#pragma once
// A 2D image transform that stays in a cheap simple form (translate, then rotate or scale
// about the origin, then translate) while it can, so the drawing context can pick a plain,
// flipped, stretched or rotated paint; it falls back to a full matrix once the steps no
// longer fit, and stays there until Reset.

#include "graphics/Matrix3x3.h"

namespace Wexo {

class ImageTransform {
 public:
  // The matrix is rebuilt lazily from the simple fields, also by const readers.
  mutable Matrix3x3 mMatrix;
  mutable bool mMatrixDirty = true;
  bool mComplex = false;
  bool mRotated = false;
  bool mScaled = false;
  float mTransX1 = 0;
  float mTransY1 = 0;
  float mTransX2 = 0;
  float mTransY2 = 0;
  float mScaleX = 1;
  float mScaleY = 1;
  float mRot = 0;

  ImageTransform() { Reset(); }

  void Reset();
  void Translate(float tx, float ty);
  void Rotate(float angle);
  void Scale(float sx, float sy);
  void SwitchToMatrixForm();
  void UpdateMatrix() const;
  const Matrix3x3& GetMatrix() const;
};

}  // namespace Wexo
