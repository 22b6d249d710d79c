/*
 * Turns elapsed time into new particles. Start resets the emitter but keeps its owner system; each
 * Update then advances the clock, moves the emitter together with its position area, works out how
 * many particles are due and takes them from the owner system while it has free ones.
 * SpawnParticle fills in the base state, and Update adds offsets, directions and inherited
 * velocity on top. The order of the random draws across both methods is part of the result.
 */
#include "game/particles/ParticleEmitter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/MersenneTwister.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/Particle.h"
#include "game/particles/WrappingCounter.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

// How many particles a count asks for; a count that is not a number asks for none and a huge
// one is limited long before the particle array could hold it.
std::int64_t RoundedCount(double count) {
  constexpr double kLimit = 1e15;
  // The negated test also catches NaN, for which an ordered comparison is false; count != count
  // then tells it from a large negative count.
  if (!(count > -kLimit)) return count != count ? 0 : -static_cast<std::int64_t>(kLimit);
  if (count > kLimit) return static_cast<std::int64_t>(kLimit);
  return RoundHalfEven(count);
}

float ColorFactor(float base, float spread) {
  return std::clamp(base + spread * RandomFraction(), 0.0f, 1.0f);
}

}  // namespace

// Extra templates, offsets, directions, forces and colours must be set after this call, since it
// clears them.
void ParticleEmitter::Start(std::int32_t duration, const EmitterArea& positionArea,
                            const EmitterArea& velocityArea, float rate,
                            const EmitterTemplate* templ, std::int32_t life,
                            std::int32_t lifeSpread, std::int32_t startDelay) {
  if (templ == nullptr) return;
  FPoint centre = positionArea.Centre();
  mX = centre.mX;
  mY = centre.mY;
  mVX = 0;
  mVY = 0;
  mColorR = 1;
  mColorG = 1;
  mColorB = 1;
  mAge = 0;
  mDuration = duration;
  mActive = true;
  mStartDelay = startDelay;
  mRate = rate;
  mPositionArea = positionArea;
  mVelocityArea = velocityArea;
  mLife = life;
  mLifeSpread = lifeSpread;
  mTemplateCount = 1;
  mTemplates[0] = templ;
  std::fill(mTemplates + 1, mTemplates + kMaxTemplates, nullptr);
  mSpawned = 0;
  mForceX = 0;
  mForceY = 0;
  mDamping = 1;
  mSpawnOffsetX = 0;
  mSpawnOffsetY = 0;
  mColorSpreadR = 0;
  mColorSpreadG = 0;
  mColorSpreadB = 0;
  mOffsets = nullptr;
  mOffsetCount = 0;
  mDirections = nullptr;
  mDirectionCount = 0;
  mSpeedBase = 0;
  mSpeedSpread = 0;
  mRotationBase = 0;
  mRotationRange = kTwoPiF;
  mVelocityInheritance = 0;
  mOwnTemplate = nullptr;
}

void ParticleEmitter::AddTemplate(const EmitterTemplate* templ) {
  if (templ == nullptr || mTemplateCount < 0 || mTemplateCount >= kMaxTemplates) return;
  mTemplates[mTemplateCount++] = templ;
}

void ParticleEmitter::Update() {
  if (mAge < 0) {
    mAge = 0;
    mSpawned = 0;
  }
  mAge = AddWrapping(mAge, 10);
  // In 64 bits, so that no start delay can overflow the subtraction.
  const std::int64_t elapsed = static_cast<std::int64_t>(mAge) - mStartDelay;
  if (elapsed < 0) return;

  // The move uses the old velocity; this tick's damping and force show in the next move.
  mX += mVX;
  mY += mVY;
  mPositionArea.Move(mVX, mVY);
  mVX = mVX * mDamping + mForceX;
  mVY = mVY * mDamping + mForceY;

  // In double: a float count of a long-running rate emitter loses whole particles.
  std::int64_t wanted = mDuration == 0
                            ? RoundedCount(mRate)
                            : RoundedCount(static_cast<double>(mRate) *
                                           static_cast<double>(elapsed) / 1000.0) -
                                  mSpawned;
  const int templateCount = std::clamp(mTemplateCount, 1, kMaxTemplates);
  const bool offsets = mOffsets != nullptr && mOffsetCount > 0;
  const bool directions = mDirections != nullptr && mDirectionCount > 0;
  std::int32_t spawned = 0;
  // Rate 30 at elapsed 20 gives 0.6, rounded to 1; at elapsed 30 it gives 0.9, again 1, less the
  // one already spawned, so none is due. Particles that found no free slot stay owed to a rate
  // emitter, because only real spawns are counted.
  for (; wanted > 0 && mOwnerSystem != nullptr && mOwnerSystem->HasFreeParticle(); --wanted) {
    const float r = ColorFactor(mColorR, mColorSpreadR);
    const float g = ColorFactor(mColorG, mColorSpreadG);
    const float b = ColorFactor(mColorB, mColorSpreadB);
    const EmitterTemplate* templ = mTemplates[GlobalRandomBelow(templateCount)];
    // Tested before a slot is taken, so the system does not lose a free particle.
    if (templ == nullptr) break;
    Particle& particle = *mOwnerSystem->TakeFreeParticle();
    SpawnParticle(particle, templ, r, g, b);
    int offsetIndex = -1;
    if (offsets) {
      offsetIndex = GlobalRandomBelow(mOffsetCount);
      particle.mX += mOffsets[offsetIndex].mX;
      particle.mY += mOffsets[offsetIndex].mY;
    }
    if (directions) {
      // Lists of equal length are paired, offset 3 with direction 3, without another draw.
      const int k = offsets && mOffsetCount == mDirectionCount ? offsetIndex
                                                               : GlobalRandomBelow(mDirectionCount);
      const float speed = mSpeedBase + mSpeedSpread * RandomFraction();
      particle.mVX += mDirections[k].mX * speed;
      particle.mVY += mDirections[k].mY * speed;
    }
    particle.mX += mSpawnOffsetX;
    particle.mY += mSpawnOffsetY;
    // The emitter's velocity already includes this tick's damping and force.
    particle.mVX += mVX * mVelocityInheritance;
    particle.mVY += mVY * mVelocityInheritance;
    ++spawned;
  }
  mSpawned = AddWrapping(mSpawned, spawned);

  // Duration 0 ends on the first tick that reaches the delay; a negative duration does not end
  // here.
  if (mDuration >= 0 && elapsed >= mDuration) mActive = false;
}

void ParticleEmitter::SpawnParticle(Particle& particle, const EmitterTemplate* templ,
                                    float colorR, float colorG, float colorB) {
  particle.mTemplate = templ;
  // A live particle is never mistaken for a free one, whatever flag word its template has.
  particle.mFlags = templ->mFlags | kParticleLive;
  particle.mAge = 0;
  std::int64_t life = mLife;
  // Life 100 with spread 5 gives 100 to 104; a spread below 1 makes no draw.
  if (mLifeSpread >= 1) life += GlobalRandomBelow(mLifeSpread);
  // Life is a divisor when drawing: a shorter one is drawn once at age 0 and dies on the first
  // tick, as no life at all would.
  particle.mLife = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(life, 1, std::numeric_limits<std::int32_t>::max()));
  particle.mColorR = colorR;
  particle.mColorG = colorG;
  particle.mColorB = colorB;

  // Drawn before the position, also for a radial area, where RandomRadial adds the outward
  // velocity to it.
  FPoint velocity = mVelocityArea.RandomPoint();
  FPoint position;
  if (mPositionArea.mKind == kAreaRadial) {
    const float angle = mPositionArea.RandomRadial(position, velocity);
    if (templ->mFlags & kParticleRadialAngle) {
      particle.mX = position.mX;
      particle.mY = position.mY;
      particle.mVX = velocity.mX;
      particle.mVY = velocity.mY;
      particle.mAngle = angle;
      // The ray's angle replaces the random rotation, so the draw at the end is skipped.
      return;
    }
  } else {
    position = mPositionArea.RandomPoint();
  }
  particle.mX = position.mX;
  particle.mY = position.mY;
  particle.mVX = velocity.mX;
  particle.mVY = velocity.mY;
  particle.mAngle = mRotationBase + mRotationRange * RandomFraction();
}

}  // namespace Wexo
