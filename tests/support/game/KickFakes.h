#pragma once
// Test doubles of what the hero kicks: a barrel that records who kicked it, and a projectile
// whose flags, fall and bounce the test sets and reads.

#include <cstdint>

#include "game/world/HeroViews.h"
#include "game/world/cKinematic.h"

namespace Wexo::testing {

class FakeBarrel : public cKinematic, public BarrelView {
 public:
  bool IsRolling() const override { return rolling; }
  void Kick(cInstance* kicker) override { kickedBy = kicker; }
  bool rolling = false;
  cInstance* kickedBy = nullptr;
};

class FakeProjectile : public cKinematic, public ProjectileView {
 public:
  cInstance* IgnoredObject() const override { return ignored; }
  cInstance* Owner() const override { return owner; }
  std::uint32_t Flags() const override { return flags; }
  void SetFlags(std::uint32_t f) override { flags = f; }
  float AccelerationY() const override { return accelerationY; }
  void SetBounceFactor(float factor) override { bounce = factor; }
  cInstance* ignored = nullptr;
  cInstance* owner = nullptr;
  std::uint32_t flags = kProjectileKickable;
  float accelerationY = 2;
  float bounce = 0;
};

}  // namespace Wexo::testing
