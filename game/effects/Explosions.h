#pragma once
// The blasts of barrels, stones, mines, fish and projectiles: each kind starts a fixed set of
// emitters at a level object in a particle system.

namespace Wexo {

class cInstance;
class cParticleSystem;

// The kind is taken as an unsigned byte; kinds 1-10 start emitters, others nothing, as does a
// null object or system.
void SpawnExplosion(int kind, cInstance* object, cParticleSystem* system);

// Tests watch every call, whatever its kind; null stops watching. Returns the previous one.
using ExplosionObserver = void (*)(int kind, cInstance* object, cParticleSystem* system);
ExplosionObserver SetExplosionObserver(ExplosionObserver observer);

}  // namespace Wexo
