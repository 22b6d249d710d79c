#include "game/effects/Explosions.h"

namespace Wexo {

namespace {
ExplosionObserver gExplosionObserver = nullptr;
}  // namespace

ExplosionObserver SetExplosionObserver(ExplosionObserver observer) {
  ExplosionObserver previous = gExplosionObserver;
  gExplosionObserver = observer;
  return previous;
}

void SpawnExplosion(int kind, cInstance* object, cParticleSystem* system) {
  if (gExplosionObserver != nullptr) gExplosionObserver(kind, object, system);
}

}  // namespace Wexo
