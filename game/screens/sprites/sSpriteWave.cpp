/*
 * Hands one wave mesh the sprite's rectangle at load and again on every update, so later changes
 * of position or size reach it; the scroll stays zero.
 */
#include "game/screens/sprites/sSpriteWave.h"

#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

constexpr FPoint kNoScroll{0, 0};

}  // namespace

void sSpriteWave::LoadProperties() {
  mMesh.Build(WaveKind::kWave, 5, 1, mImage, LayoutPosition(*this), LayoutSize(*this), kNoScroll);
}

void sSpriteWave::Update(int) { mMesh.Update(kNoScroll, LayoutSize(*this), LayoutPosition(*this)); }

void sSpriteWave::Draw(Graphics* g) {
  g->SetTintImages(true);
  g->SetColor(mColor);
  mMesh.Draw(*g);
  g->SetTintImages(false);
}

}  // namespace Wexo
