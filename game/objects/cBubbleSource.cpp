/*
 * Sets up three particle emitters at one mouth inside the vent's box and then only ticks them. The
 * mouth is a world position fixed in Init, so the emitters do not follow a vent that is moved
 * later.
 */
#include "game/objects/cBubbleSource.h"

#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr float kRate = 20;
constexpr std::int32_t kLife = 700;
constexpr std::int32_t kLifeSpread = 500;
// How far inside the box the bubbles leave.
constexpr float kMouthInset = 16;
constexpr float kMouthRadius = 24;

}  // namespace

void cBubbleSource::Init() {
  InitWithStartPosition();
  mCategory = kCategory;
  const bool down = (ProtoFlags() & kProtoFlipY) != 0;
  const float speed = down ? 1.7f : -0.7f;
  // Measured from the edge the stream starts at: with a bound 64 high, a downward stream begins 16
  // below the top edge and an upward one 48 below it.
  const float mouthY = down ? mY + mBoundY + kMouthInset : mY + mBoundY + mBoundH - kMouthInset;
  EmitterArea position;
  position.SetRing(mX + mBoundX + mBoundW / 2, mouthY, 0, kMouthRadius, 1, 1);
  static constexpr int kSlots[kEmitters] = {BubbleBigTemplate, BubbleSmallTemplate, BubbleBigTemplate};
  static constexpr float kScaleX[kEmitters] = {0.5f, 0.5f, 1.0f};
  // Without a level the emitters are still started, but with a null owner system.
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  for (int k = 0; k < kEmitters; ++k) {
    EmitterArea velocity;
    velocity.SetRing(0, speed, 0, 0.5f, kScaleX[k], 1);
    mEmitters[k].Start(-1, position, velocity, kRate, EmitterTemplateTable[kSlots[k]], kLife, kLifeSpread, 0);
    mEmitters[k].mOwnerSystem = particles;
  }
}

void cBubbleSource::Update() {
  for (ParticleEmitter& emitter : mEmitters) emitter.Update();
}

}  // namespace Wexo
