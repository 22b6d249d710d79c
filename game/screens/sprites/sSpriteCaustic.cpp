/*
 * Feeds two wave meshes the same picture, position and grid, the second with its size negated, and
 * adds both onto the screen so that overlapping light sums up. Position and size are passed again
 * on every update, so later changes to the sprite reach both meshes.
 */
#include "game/screens/sprites/sSpriteCaustic.h"

#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

constexpr int kCells = 5;
constexpr FPoint kNoScroll{0, 0};

FPoint Mirrored(FPoint size) { return FPoint{-size.mX, -size.mY}; }

}  // namespace

void sSpriteCaustic::LoadProperties() {
  mMeshA.Build(WaveKind::kCaustic, kCells, kCells, mImage, LayoutPosition(*this), LayoutSize(*this), kNoScroll);
  mMeshB.Build(WaveKind::kCaustic, kCells, kCells, mImage, LayoutPosition(*this), Mirrored(LayoutSize(*this)), kNoScroll);
}

void sSpriteCaustic::Update(int) {
  // Each mesh must get the sign of size it was built with, or the mirrored copy would flip.
  mMeshA.Update(kNoScroll, LayoutSize(*this), LayoutPosition(*this));
  mMeshB.Update(kNoScroll, Mirrored(LayoutSize(*this)), LayoutPosition(*this));
}

void sSpriteCaustic::Draw(Graphics* g) {
  g->SetDrawMode(1);
  g->SetTintImages(true);
  g->SetColor(mColor);
  mMeshA.Draw(*g);
  mMeshB.Draw(*g);
  g->SetTintImages(false);
  g->SetDrawMode(0);
}

}  // namespace Wexo
