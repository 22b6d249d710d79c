#pragma once
// Layout type 3, subtype 5: one particle template and one endless emitter described by the
// node's keys, spawning into the particle host it names. The sprite's image is the particle
// image, its colour the particles' colour and its rectangle where they appear.

#include <string>

#include "game/particles/EmitterTemplate.h"
#include "game/particles/ParticleEmitter.h"
#include "game/screens/layout/sSprite.h"

namespace Wexo {

class cParticleSystem;

struct cEmitterInterface : sSprite {
  // Builds the template, starts the emitter and looks the host up once.
  void LoadProperties() override;
  // Hidden: nothing at all, so the emitter neither ages nor builds a backlog. Without a host
  // yet, the update only looks for it, so a host later in the file is found on the first
  // update and feeds from the second.
  void Update(int updateCount) override;
  void Draw(Graphics*) override {}

  // The first object of the owner list with the owner name, when it is a particle host.
  void FindOwner();

  std::string mOwnerName;
  cParticleSystem* mOwnerSystem = nullptr;  // not owned
  EmitterTemplate mTemplate;
  ParticleEmitter mEmitter;
};

}  // namespace Wexo
