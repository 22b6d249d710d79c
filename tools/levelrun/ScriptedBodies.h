#pragma once
// A stand-in that moves in a running level until the real enemies land: a body that walks
// between walls.

#include <cstdint>

#include "game/world/CreateObject.h"
#include "game/world/cKinematic.h"

namespace Wexo {

class ScriptedBody : public cKinematic {
 public:
  ScriptedBody();
  // Gravity, and the walking speed kept while nothing turns it.
  void Update() override;
  // A wall or a body met from the side turns it round.
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;

  float mWalkSpeed = 1;
  float mGravity = 0.6f;
};

// Registers the stand-in for the warrior (1107); RestoreScriptedBodies puts back the maker that
// was there before.
void RegisterScriptedBodies();
void RestoreScriptedBodies();

}  // namespace Wexo
