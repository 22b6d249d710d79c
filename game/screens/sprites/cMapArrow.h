#pragma once
// Layout type 3, subtype 13: a map arrow that fades out over 70 updates while bit 0 of its
// state is set and back in while it is clear; a negative size mirrors it in place. Its screen
// lights it (`mLight`) while the pointer scrolls the map its way, and presses it, 2 px right
// and down and unlit, while a button is held there.

#include <cstdint>

#include "game/screens/layout/sSprite.h"

namespace Wexo {

struct cMapArrow : sSprite {
  static constexpr int kFullLevel = 70;
  static constexpr int kPressShift = 2;

  void LoadProperties() override;
  void Update(int updateCount) override;
  // Leaves tinting on and the draw mode normal.
  void Draw(Graphics* g) override;

  std::uint8_t mState = 0;
  int mLevel = kFullLevel;
  bool mPressed = false;
};

}  // namespace Wexo
