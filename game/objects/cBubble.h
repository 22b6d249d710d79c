#pragma once
// A single big air bubble of the map: it grows in, pulses and wobbles, rises ever faster with
// five dust specks circling it, and knocks out the fish or bird it touches.

#include <cstdint>

#include "game/world/cUnit.h"

namespace Wexo {

// One dust speck circling a bubble.
struct BubbleSpeck {
  // A random tint between blue and red and a random turn, from the game's generator.
  BubbleSpeck();
  // Place on the ellipse of radii 32 sx and 32 sy at `angle` radians, colour scaled by
  // intensity / 256, size 64 sx by 64 sy; the turn advances a little.
  void Update(int intensity, float sx, float sy, float angle);
  // Turned about its middle at the bubble's position plus its offset.
  void Draw(FPoint bubble) const;

  FPoint mOffset;
  float mWidth = 0;
  float mHeight = 0;
  std::uint32_t mColor = 0;
  std::uint32_t mBaseColor = 0;
  // Passed to the drawing as degrees, although it grows by radian-sized steps.
  float mAngle = 0;
  Image* mImage = nullptr;
  FPoint mParallax{1, 1};
};

class cBubble : public cUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeBubble;
  static constexpr std::uint16_t kCategory = 0x400;
  static constexpr int kSpecks = 5;

  cBubble();

  void Init() override;
  void Draw() override;
  void Update() override;
  void Move() override;
  // A fish or bird is hit once and the bubble is gone.
  void OnTouch(cInstance* other) override;
  bool IsInActiveArea() override { return true; }

  std::int32_t mWobbleTicks = 0;
  BubbleSpeck mSpecks[kSpecks];
  float mPhase = 0;
  Image* mDustImage = nullptr;
  Image* mGlowImage = nullptr;
  FPoint mScale;
  std::uint32_t mAge = 0;
  std::uint32_t mGrowTime = 2000;
};

}  // namespace Wexo
