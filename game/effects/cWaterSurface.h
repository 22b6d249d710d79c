#pragma once
// What the three water objects share: a wave mesh of their prototype's first image laid over a
// screen rectangle that follows the camera every tick. They never collide and answer always
// true to the activity test, so the level updates them wherever the camera is.

#include "game/effects/WaveMesh.h"
#include "game/world/cUnit.h"

namespace Wexo {

class cWaterSurface : public cUnit {
 public:
  // Local box, start place, then the mesh built over the current rectangle.
  void Init() override;
  // The rectangle and scroll read anew, then one mesh step.
  void Update() override;
  // The mesh on gLevelGraphics under its current mode, tint and colour.
  void Draw() override;
  bool IsInActiveArea() override { return true; }

  // The rectangle the mesh covers now (screen pixels).
  virtual void GetScreenRect(FPoint& position, FPoint& size) const = 0;

  // Where a world point of the object's layer lies on the screen now, with the given parallax:
  // the level's current camera and half view, and the screen offset of its last draw.
  FPoint ToScreenNow(FPoint world, FPoint parallax) const;

  WaveMesh mMesh;

 protected:
  cWaterSurface(WaveKind kind, int cellsX, int cellsY, bool scrollsWithCamera)
      : mKind(kind), mCellsX(cellsX), mCellsY(cellsY), mScrollsWithCamera(scrollsWithCamera) {
    // Water shows only over its own rectangle: a swing never carries it over the land or the sky.
    mMesh.KeepInside(true);
  }
  // The box (x0, y0) to (x1, y1) on the screen with the layer's parallax.
  void BoxScreenRect(FPoint& position, FPoint& size) const;

 private:
  // The camera's x in image pixels for the surfaces that scroll with it, else 0.
  FPoint CurrentScroll() const;

  WaveKind mKind;
  int mCellsX;
  int mCellsY;
  bool mScrollsWithCamera;
};

}  // namespace Wexo
