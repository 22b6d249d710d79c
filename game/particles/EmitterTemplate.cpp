/*
 * Puts a template into a known state: the parameters are stored and the keyframes, stretch, floor
 * and wobble go back to defaults, so a caller has to write those fields after Init, not before.
 */
#include "game/particles/EmitterTemplate.h"

#include <limits>

namespace Wexo {

void EmitterTemplate::Init(Image* image, float forceX, float forceY, std::uint16_t flags,
                           float damping, float centre, std::int32_t repeat) {
  mImage = image;
  mForceX = forceX;
  mForceY = forceY;
  mFlags = flags;
  mDamping = damping;
  // Written so that NaN also takes the limit.
  mCentre = centre > 0 ? centre : std::numeric_limits<float>::denorm_min();
  mRepeat = repeat;
  mStart = ParticleKeyframe{};
  mCentreKey = ParticleKeyframe{};
  mFinish = ParticleKeyframe{};
  mStretchX = 0;
  mStretchY = 0;
  mFloorY = 0;
  mWobblePeriod = 0;
  mWobbleAmplitude = 0;
}

}  // namespace Wexo
