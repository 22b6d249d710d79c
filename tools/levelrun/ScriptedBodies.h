#pragma once
// Stand-ins that move in a running level until the real hero and enemies land: a hero driven
// by its left and right key slots under gravity, and a body that walks between walls.

#include <cstdint>

#include "game/world/CreateObject.h"
#include "game/world/cHero.h"
#include "game/world/cKinematic.h"

namespace Wexo {

class ScriptedHero : public cHero {
 public:
  static constexpr float kGravity = 0.6f;
  static constexpr float kRunSpeed = 3;

  ScriptedHero();
  // Slot 0 runs left, slot 1 right; gravity pulls.
  void Update() override;
  // The hero never leaves the active area.
  bool IsInActiveArea() override { return true; }
};

class ScriptedBody : public cKinematic {
 public:
  ScriptedBody();
  // Gravity, and the walking speed kept while nothing turns it.
  void Update() override;
  // A wall or a body met from the side turns it round.
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;

  float mWalkSpeed = 1;
  float mGravity = ScriptedHero::kGravity;
};

// Registers the stand-ins for the hero (1001) and the warrior (1107); RestoreScriptedBodies
// puts back the makers that were there before.
void RegisterScriptedBodies();
void RestoreScriptedBodies();

}  // namespace Wexo
