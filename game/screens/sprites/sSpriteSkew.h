#pragma once
// Layout type 3, subtype 10: a plant drawn as a quad of two textured triangles whose one edge
// wobbles: two cosine sways and a spring that mouse moves across the quad push.

#include <cstdint>

#include "game/screens/layout/sSprite.h"
#include "graphics/Point.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

struct sSpriteSkew : sSprite {
  enum Side { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

  // Absent keys: side "other" (no wobble), sways off.
  void LoadProperties() override;
  void Update(int updateCount) override;
  // Only while visible. Leaves draw mode, tint and colour as they are.
  void Draw(Graphics* g) override;
  // The main menu hands in every mouse move: a point inside the quad as drawn (edges
  // included) adds the movement to the push. Movements that are not finite are ignored.
  void Push(FPoint point, FPoint movement);

  // The quad as drawn, its moving edge displaced.
  void DisplacedQuad(TriangleVertex out[6]) const;

  int mSide = -1;
  float mSwayAmplitudeX = 0;
  float mSwayAmplitudeY = 0;
  int mSwayPeriodX = 0;
  int mSwayPeriodY = 0;
  std::int64_t mSwayClockX = 0;
  std::int64_t mSwayClockY = 0;
  float mSwayX = 0;
  float mSwayY = 0;
  TriangleVertex mQuad[6];
  float mPushX = 0;
  float mPushY = 0;
  float mSpringVelocityX = 0;
  float mSpringVelocityY = 0;
  float mSpringOffsetX = 0;
  float mSpringOffsetY = 0;
  float mRestoringX = 0;
  float mRestoringY = 0;
};

}  // namespace Wexo
