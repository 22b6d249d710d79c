#pragma once
// A particle system: fixed arrays of particles and emitters, allocated by Init, and the
// list of live particles, oldest first. Each 10 ms tick moves and frees the live particles,
// then lets the active emitters of the array spawn; drawing interpolates each particle's
// template keyframes over its age.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "game/particles/Particle.h"
#include "game/particles/ParticleEmitter.h"

namespace Wexo {

class Graphics;

class cParticleSystem {
 public:
  cParticleSystem() = default;
  cParticleSystem(const cParticleSystem&) = delete;
  cParticleSystem& operator=(const cParticleSystem&) = delete;
  virtual ~cParticleSystem();

  // A negative count takes 0. Every emitter inactive and owned by this system, every particle
  // free, draw offset 0, live list empty: the same state again when called a second time.
  void Init(int emitterCount, int particleCount);
  virtual void Update();
  // Every live particle oldest first, then the array emitters with an own template; ends with
  // draw mode normal and tinting off.
  void Draw(Graphics* g) const;
  // Back to the state after Init (the draw offset is kept).
  void Clear();
  // The first inactive emitter; when all are active, the first one; null without emitters.
  ParticleEmitter* FindFreeEmitter();

  bool HasFreeParticle() const { return mFreeHead != nullptr; }
  // A free particle appended at the tail of the live list, flags still 0; null when none.
  Particle* TakeFreeParticle();

  int GetParticleCount() const { return mParticleCount; }
  int GetEmitterCount() const { return mEmitterCount; }
  const Particle* GetParticle(int index) const { return &mParticles[index]; }
  ParticleEmitter* GetEmitter(int index) {
    TouchEmitter(index);
    return &mEmitters[index];
  }
  const Particle* GetLiveHead() const { return mLiveHead; }
  const Particle* GetLiveTail() const { return mLiveTail; }
  int GetLiveCount() const { return mLiveCount; }

  float mDrawOffsetX = 0;
  float mDrawOffsetY = 0;

 private:
  void Unlink(Particle& particle);
  void ResetLists();
  void TouchEmitter(int index) { mTouchedEmitters = std::max(mTouchedEmitters, index + 1); }

  int mParticleCount = 0;
  std::unique_ptr<Particle[]> mParticles;
  int mEmitterCount = 0;
  std::unique_ptr<ParticleEmitter[]> mEmitters;
  Particle* mLiveHead = nullptr;
  Particle* mLiveTail = nullptr;
  Particle* mFreeHead = nullptr;
  int mLiveCount = 0;
  // Slots below these counts may have changed since Init; the ones above still hold what Init
  // left there (every particle is handed out by TakeFreeParticle, every emitter by
  // FindFreeEmitter or GetEmitter), so the next Init of the same size restores only these.
  int mTouchedParticles = 0;
  int mTouchedEmitters = 0;
};

}  // namespace Wexo
