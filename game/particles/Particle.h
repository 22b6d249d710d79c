#pragma once
// One slot of a particle system's array.

#include <cstdint>

namespace Wexo {

struct EmitterTemplate;

struct Particle {
  std::uint16_t mFlags = 0;  // the template's word while live; 0 when free
  float mX = 0;
  float mY = 0;
  float mVX = 0;
  float mVY = 0;
  float mAngle = 0;
  float mColorR = 1;
  float mColorG = 1;
  float mColorB = 1;
  std::int32_t mAge = 0;
  std::int32_t mLife = 1;
  const EmitterTemplate* mTemplate = nullptr;
  // Live list while live (oldest at the head); `mNext` chains the free slots while free.
  Particle* mNext = nullptr;
  Particle* mPrev = nullptr;
};

}  // namespace Wexo
