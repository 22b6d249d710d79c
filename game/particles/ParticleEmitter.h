#pragma once
// A source of particles: started with a duration, a rate, where particles appear and which
// velocity they get, and up to five templates. It lives in a system's array or embedded in a
// level object; either way it spawns into its owner system.

#include <cstdint>

#include "game/core/Angles.h"
#include "game/particles/EmitterArea.h"
#include "graphics/Point.h"

namespace Wexo {

class cParticleSystem;
struct EmitterTemplate;
struct Particle;

class ParticleEmitter {
 public:
  static constexpr int kMaxTemplates = 5;

  // Both areas have one type, so the names carry the order: the position area first.
  // Duration 0 is one burst of `rate` particles, a negative duration runs for ever. A null
  // template leaves the emitter as it was. The owner system is not touched.
  void Start(std::int32_t duration, const EmitterArea& positionArea,
             const EmitterArea& velocityArea, float rate, const EmitterTemplate* templ,
             std::int32_t life, std::int32_t lifeSpread, std::int32_t startDelay);
  // One 10 ms tick. It does not test `mActive`: owners step finished embedded emitters again
  // to fire another burst.
  void Update();
  // A sixth template, and a null one, are ignored.
  void AddTemplate(const EmitterTemplate* templ);

  float mX = 0;
  float mY = 0;
  float mVX = 0;
  float mVY = 0;
  float mColorR = 1;
  float mColorG = 1;
  float mColorB = 1;
  // Below 0 restarts the emission on the next tick.
  std::int32_t mAge = 0;
  std::int32_t mDuration = 0;
  bool mActive = false;
  std::int32_t mStartDelay = 0;
  float mRate = 0;
  EmitterArea mPositionArea;
  EmitterArea mVelocityArea;
  std::int32_t mLife = 1;
  std::int32_t mLifeSpread = 0;
  std::int32_t mTemplateCount = 0;
  const EmitterTemplate* mTemplates[kMaxTemplates] = {};
  std::int32_t mSpawned = 0;
  cParticleSystem* mOwnerSystem = nullptr;
  float mForceX = 0;
  float mForceY = 0;
  float mDamping = 1;
  float mSpawnOffsetX = 0;
  float mSpawnOffsetY = 0;
  float mColorSpreadR = 0;
  float mColorSpreadG = 0;
  float mColorSpreadB = 0;
  // Not owned. A list with a count not above 0 counts as not set.
  const FPoint* mOffsets = nullptr;
  std::int32_t mOffsetCount = 0;
  const FPoint* mDirections = nullptr;
  std::int32_t mDirectionCount = 0;
  float mSpeedBase = 0;
  float mSpeedSpread = 0;
  float mRotationBase = 0;
  float mRotationRange = kTwoPiF;
  float mVelocityInheritance = 0;
  // When set, the emitter itself is drawn with it by its array's system.
  const EmitterTemplate* mOwnTemplate = nullptr;

 private:
  void SpawnParticle(Particle& particle, const EmitterTemplate* templ, float colorR,
                     float colorG, float colorB);
};

}  // namespace Wexo
