#pragma once
// The look and physics shared by particles: an image whose rows are animation cels, forces,
// floor line, wobble and three keyframes (start, centre, finish) interpolated over a
// particle's life.

#include <cstdint>

namespace Wexo {

class Image;

// Flag bits of a template; a particle carries a copy of the word.
constexpr std::uint16_t kParticleLive = 0x0001;
constexpr std::uint16_t kParticleAdditive = 0x0002;
constexpr std::uint16_t kParticleScaled = 0x0004;
constexpr std::uint16_t kParticleRotated = 0x0008;
constexpr std::uint16_t kParticleTinted = 0x0010;
constexpr std::uint16_t kParticleRadialAngle = 0x0020;
constexpr std::uint16_t kParticleFloorBounce = 0x0040;
constexpr std::uint16_t kParticleWobble = 0x0080;
constexpr std::uint16_t kParticleMatrix = 0x0200;
constexpr std::uint16_t kParticleDiesAbove = 0x0800;
constexpr std::uint16_t kParticleDiesBelow = 0x1000;

struct ParticleKeyframe {
  float mScale = 1;
  float mRotation = 0;  // radians
  float mR = 255;
  float mG = 255;
  float mB = 255;
  float mA = 255;
};

struct EmitterTemplate {
  std::uint16_t mFlags = 0;
  float mDamping = 1;
  float mForceX = 0;
  float mForceY = 0;
  // 0 < c <= 1: where in the cycle the centre keyframe is reached.
  float mCentre = 1;
  std::int32_t mRepeat = 1;
  float mStretchX = 0;
  float mStretchY = 0;
  ParticleKeyframe mStart;
  ParticleKeyframe mCentreKey;
  ParticleKeyframe mFinish;
  Image* mImage = nullptr;  // not owned
  float mFloorY = 0;
  std::int32_t mWobblePeriod = 0;
  float mWobbleAmplitude = 0;

  // Keyframes back to scale 1, rotation 0, colour and alpha 255; stretch, floor and wobble 0.
  // A centre parameter not above 0 (or not a number) is stored as the smallest positive
  // float, so the interpolation never divides by zero.
  void Init(Image* image, float forceX, float forceY, std::uint16_t flags, float damping,
            float centre, std::int32_t repeat);
};

}  // namespace Wexo
