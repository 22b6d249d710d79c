#pragma once
// What the hero reads of objects whose classes come later and depend on the hero. The hero
// tests an object's type id first and then looks for the view with dynamic_cast; an object
// without it (a plain object of a hostile map) gets no reaction.

#include <cstdint>

namespace Wexo {

class cInstance;

// Projectile flag word.
constexpr std::uint32_t kProjectileKicked = 0x10;
constexpr std::uint32_t kProjectileKickable = 0x200;

class BarrelView {
 public:
  virtual ~BarrelView() = default;
  // A kick already pushes it.
  virtual bool IsRolling() const = 0;
  virtual void Kick(cInstance* kicker) = 0;
};

class ProjectileView {
 public:
  virtual ~ProjectileView() = default;
  // The object the projectile passes through, and the one that launched it; null when none.
  virtual cInstance* IgnoredObject() const = 0;
  virtual cInstance* Owner() const = 0;
  virtual std::uint32_t Flags() const = 0;
  virtual void SetFlags(std::uint32_t flags) = 0;
  virtual float AccelerationY() const = 0;
  // Share of the speed kept when it bounces off the ground.
  virtual void SetBounceFactor(float factor) = 0;
};

// Rope point flags.
constexpr std::uint16_t kRopeRigid = 0x1;
constexpr std::uint16_t kRopeSwinging = 0x2;

// A point of a rope or ladder chain; its folder, index and distance come through the shared
// operations.
class RopePointView {
 public:
  virtual ~RopePointView() = default;
  virtual std::uint16_t RopeFlags() const = 0;
  // dy / dx of a taut chain's line; 1 on swinging chains.
  virtual float Slope() const = 0;
  // Set for a tick in which the hero places the point itself: the chain leaves it there.
  virtual void SetHeld(bool held) = 0;
};

// A jump pad; only a turning one (turn rate not 0) carries the hero.
class TurningPadView {
 public:
  virtual ~TurningPadView() = default;
  // Hundredths of a degree per tick.
  virtual float TurnRate() const = 0;
  // Throws the hero along the pad's current angle.
  virtual void Launch(cInstance* hero) = 0;
};

// A cannon the hero sits in; angles in radians, 0 right, growing counter-clockwise.
class CannonView {
 public:
  virtual ~CannonView() = default;
  virtual float BarrelAngle() const = 0;
  virtual void AddAngularSpeed(float delta) = 0;
  // While held the barrel is not pulled towards its target angle.
  virtual void SetHeld(bool held) = 0;
  virtual void SetTargetAngle(float angle) = 0;
  // One stone when the reload allows it, otherwise nothing.
  virtual void Fire() = 0;
};

// The views of the three held kinds, or null: a wrong type id, a missing view, or a pad that
// does not turn.
RopePointView* AsRopePoint(cInstance* object);
TurningPadView* AsTurningPad(cInstance* object);
CannonView* AsCannon(cInstance* object);

class SpikeView {
 public:
  virtual ~SpikeView() = default;
  // 1: the kind that boots walk over.
  virtual int SpikeKind() const = 0;
};

}  // namespace Wexo
