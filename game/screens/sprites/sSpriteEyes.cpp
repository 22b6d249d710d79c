/*
 * Runs a two-state timer: LoadProperties starts with closed eyes and a hide delay, Update counts
 * down and flips mShown, and Draw only looks at that flag. Each flip draws a fresh delay from the
 * settings of the state being entered.
 */
#include "game/screens/sprites/sSpriteEyes.h"

#include <cstdint>

#include "game/core/GameRandom.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

// noise x r / 32768 + base for the next draw r, held to the int range.
int RandomDelay(int base, int noise) {
  // Multiplied in 64 bits, since noise x r can pass the int range. Base 500, noise 1000 and r
  // 16384 give 500 + 500 = 1000.
  const std::int64_t delay = static_cast<std::int64_t>(noise) * gGameRandom.Next() / 32768 + base;
  if (delay > INT32_MAX) return INT32_MAX;
  return delay < INT32_MIN ? INT32_MIN : static_cast<int>(delay);
}

}  // namespace

void sSpriteEyes::LoadProperties() {
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intHideBaseDelay") {
      mHideBase = LayoutInt(p.value);
    } else if (p.key == "_intHideNoiseDelay") {
      mHideNoise = LayoutInt(p.value);
    } else if (p.key == "_intShowBaseDelay") {
      mShowBase = LayoutInt(p.value);
    } else if (p.key == "_intShowNoiseDelay") {
      mShowNoise = LayoutInt(p.value);
    }
  }
  mTimer = RandomDelay(mHideBase, mHideNoise);
  mShown = 0;
}

void sSpriteEyes::Update(int) {
  if (mTimer > 0) {
    // An update counts as 10 ms. A delay of 25 goes 15, 5, -5, and the fourth update flips.
    mTimer -= 10;
    return;
  }
  if (mShown != 0) {
    mShown = 0;
    mTimer = RandomDelay(mHideBase, mHideNoise);
  } else {
    mShown = 1;
    mTimer = RandomDelay(mShowBase, mShowNoise);
  }
}

void sSpriteEyes::Draw(Graphics* g) {
  if (mShown != 0 && mImage != nullptr) g->DrawImage(mImage, mX, mY);
}

}  // namespace Wexo
