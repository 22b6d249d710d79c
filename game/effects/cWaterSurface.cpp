/*
 * Fits a wave mesh to a screen rectangle. Init builds the mesh, and each Update hands it the
 * rectangle from the subclass's GetScreenRect together with the camera scroll. Draw just passes
 * the mesh the level's Graphics, so a camera move shows after the next Update.
 */
#include "game/effects/cWaterSurface.h"

#include "game/core/QuadDrawing.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"

namespace Wexo {

FPoint cWaterSurface::ToScreenNow(FPoint world, FPoint parallax) const {
  // Works on a copy, so the global transform stays as it is; without a level it is used unchanged.
  LevelDrawTransform transform = gLevelDrawTransform;
  if (mLevel != nullptr) {
    const FPoint screen{static_cast<float>(mLevel->mScreenWidth), static_cast<float>(mLevel->mScreenHeight)};
    transform.mCameraCenter = mLevel->mCameraCenter;
    transform.mScreenSize = screen;
    transform.mHalfScreenSize = {screen.mX / 2, screen.mY / 2};
  }
  return transform.ToScreen(world, parallax);
}

void cWaterSurface::BoxScreenRect(FPoint& position, FPoint& size) const {
  position = ToScreenNow({mX + mBoxX, mY + mBoxY}, Parallax());
  // The box size is taken as pixels without scaling.
  size = {mBoxW, mBoxH};
}

FPoint cWaterSurface::CurrentScroll() const {
  if (!mScrollsWithCamera || mLevel == nullptr) return {};
  return {mLevel->mCameraCenter.mX, 0};
}

void cWaterSurface::Init() {
  // Must come before GetScreenRect, which reads the position and box set up here.
  InitWithStartPosition();
  FPoint position;
  FPoint size;
  GetScreenRect(position, size);
  mMesh.Build(mKind, mCellsX, mCellsY, mProto != nullptr ? mProto->mImage : nullptr, position, size,
              CurrentScroll());
}

void cWaterSurface::Update() {
  FPoint position;
  FPoint size;
  GetScreenRect(position, size);
  mMesh.Update(CurrentScroll(), size, position);
}

void cWaterSurface::Draw() {
  if (gLevelGraphics != nullptr) mMesh.Draw(*gLevelGraphics);
}

}  // namespace Wexo
