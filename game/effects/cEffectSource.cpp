/*
 * Starts a flame and a smoke emitter around the object's centre and steps them. Init fills emitter
 * slots from a small table and Update runs just the filled ones, so a source that is off or has no
 * particle system does nothing.
 */
#include "game/effects/cEffectSource.h"

#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr int kFlameTemplate = 65;
constexpr int kSmokeTemplate = 66;

struct SourceEmitter {
  float mOuterRadius;
  float mRise;
  float mRate;
  int mTemplate;
  std::int32_t mLife;
};

// Flames low and quick, smoke wider, slower to die and rising faster.
constexpr SourceEmitter kSourceEmitters[] = {
    {32, -1.5f, 50, kFlameTemplate, 500},
    {64, -2, 20, kSmokeTemplate, 1000},
};

}  // namespace

bool cEffectSource::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == 145) {
    TransferU8(read, text, stream, mOff);
    return true;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

void cEffectSource::Init() {
  cInstance::Init();
  cParticleSystem* system = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (mOff != 0 || system == nullptr) return;
  const FPoint centre = GetCenter();
  for (const SourceEmitter& source : kSourceEmitters) {
    EmitterArea position;
    position.SetRing(centre.mX, centre.mY, source.mOuterRadius, 0, 1, 0.3f);
    EmitterArea velocity;
    velocity.mKind = kAreaSegment;
    // The other velocity values keep their defaults, so the rise is all that sets the two velocity
    // areas apart.
    velocity.mP[3] = source.mRise;
    // The count is not reset here, so Init is to run once per object: each run takes two of the
    // three slots.
    ParticleEmitter& emitter = mEmitters[mEmitterCount++];
    emitter.Start(-1, position, velocity, source.mRate, EmitterTemplateTable[source.mTemplate], source.mLife,
                  source.mLife, 0);
    emitter.mOwnerSystem = system;
  }
}

void cEffectSource::Update() {
  for (int k = 0; k < mEmitterCount; ++k) mEmitters[k].Update();
}

}  // namespace Wexo
