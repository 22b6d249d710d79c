/*
 * Gathers translate, rotate and scale steps in plain fields, or in a matrix once mComplex is set.
 * In the simple form the fields hold the state and the matrix is a cache, rebuilt on reading when
 * dirty. In the complex form each step changes the matrix directly and the fields are no longer
 * read.
 */
#include "graphics/ImageTransform.h"

namespace Wexo {

void ImageTransform::Reset() {
  mMatrixDirty = true;
  mComplex = false;
  mRotated = false;
  mScaled = false;
  mTransX1 = mTransY1 = 0;
  mTransX2 = mTransY2 = 0;
  mScaleX = mScaleY = 1;
  mRot = 0;
}

void ImageTransform::Translate(float tx, float ty) {
  if (mComplex) {
    mMatrix.Translate(tx, ty);
    return;
  }
  mMatrixDirty = true;
  if (mRotated || mScaled) {
    mTransX2 += tx;
    mTransY2 += ty;
  } else {
    mTransX1 += tx;
    mTransY1 += ty;
  }
}

void ImageTransform::Rotate(float angle) {
  if (mComplex) {
    mMatrix.Rotate(angle);
    return;
  }
  if (mScaled) {
    SwitchToMatrixForm();
    mMatrix.Rotate(angle);
    return;
  }
  mRot += angle;
  mRotated = true;
  mMatrixDirty = true;
}

void ImageTransform::Scale(float sx, float sy) {
  if (mComplex) {
    mMatrix.Scale(sx, sy);
    return;
  }
  // A mirror may enter the simple form only as an exact flip of the current x scale, so that
  // a plain left-right flip keeps its cheap paint.
  const bool mirrorOk = sx >= 0 || sx * mScaleX == -1.0f;
  // With x scale 1, a factor of -1 stays simple but -2 goes to the matrix.
  if (!mRotated && mTransX1 == 0 && mTransY1 == 0 && mirrorOk && sy >= 0) {
    mScaleX *= sx;
    mScaleY *= sy;
    mScaled = true;
    mMatrixDirty = true;
    return;
  }
  SwitchToMatrixForm();
  mMatrix.Scale(sx, sy);
}

void ImageTransform::SwitchToMatrixForm() {
  if (mComplex) return;
  mComplex = true;
  // Folds the fields into the matrix now, before the caller applies its new step on top.
  UpdateMatrix();
}

void ImageTransform::UpdateMatrix() const {
  if (!mMatrixDirty) return;
  mMatrixDirty = false;
  mMatrix.LoadIdentity();
  mMatrix.m[0][2] = mTransX1;
  mMatrix.m[1][2] = mTransY1;
  // The diagonal leaves the first translation unscaled; Scale enters this form only when that
  // translation is zero.
  if (mScaled) {
    mMatrix.m[0][0] = mScaleX;
    mMatrix.m[1][1] = mScaleY;
  } else if (mRotated) {
    mMatrix.Rotate(mRot);
  }
  if (mTransX2 != 0 || mTransY2 != 0) mMatrix.Translate(mTransX2, mTransY2);
}

const Matrix3x3& ImageTransform::GetMatrix() const {
  UpdateMatrix();
  return mMatrix;
}

}  // namespace Wexo
