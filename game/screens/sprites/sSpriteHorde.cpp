/*
 * Collects the school's settings from the layout keys, builds the swarm from them once and then
 * only forwards to it. Updates go through even while hidden, so the fish swim on unseen.
 */
#include "game/screens/sprites/sSpriteHorde.h"

#include <cstdint>

#include "game/screens/layout/LayoutFile.h"
#include "game/screens/sprites/LayoutKeys.h"

namespace Wexo {

void sSpriteHorde::LoadProperties() {
  // Without keys the school is one squad with both fish limits at 10, at scale 1.
  int fewest = 10;
  int most = 10;
  int squads = 1;
  float scale = 1.0f;
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intNumFish0") {
      fewest = LayoutCount(p.value, kMaxFishPerSquad);
    } else if (p.key == "_intNumFish1") {
      most = LayoutCount(p.value, kMaxFishPerSquad);
    } else if (p.key == "_intNumSquad") {
      squads = LayoutCount(p.value, kMaxSquads);
    } else if (p.key == "_floatScale") {
      scale = LayoutFloat(p.value);
    } else if (p.key == "_keyImgGlossItem") {
      mGlossImage = GetLayoutImage(p.value);
    }
  }
  // Clamped before the narrowing to 8 bits, which would wrap: 256 would become 0 and 300 would
  // become 44.
  const int alpha = mColor.mAlpha < 0 ? 0 : (mColor.mAlpha > 255 ? 255 : mColor.mAlpha);
  const FPoint min{static_cast<float>(mX), static_cast<float>(mY)};
  // Added in 64 bits so that position plus size cannot overflow an int.
  const FPoint max{static_cast<float>(static_cast<std::int64_t>(mX) + mWidth),
                   static_cast<float>(static_cast<std::int64_t>(mY) + mHeight)};
  mSwarm.Build(min, max, static_cast<std::uint32_t>(squads), fewest, most,
               static_cast<std::uint8_t>(alpha), scale, mImage, mGlossImage);
}

void sSpriteHorde::Update(int) { mSwarm.Update(); }

void sSpriteHorde::Draw(Graphics* g) {
  if (mVisible) mSwarm.Draw(g, 0, 0);
}

}  // namespace Wexo
