#pragma once
// A cannon the hero climbs into: the barrel swings over the upper half-circle like a damped
// pendulum toward a target angle, recoils when it fires, and fires stones at most every 200 ms.
// The hero inside steers it; the cannon has no input of its own.

#include <cstdint>

#include "game/world/HeroViews.h"
#include "game/world/cUnit.h"

namespace Wexo {

class Image;

class cCannon : public cUnit, public CannonView {
 public:
  static constexpr std::int16_t kTypeId = kTypeCannon;
  static constexpr std::uint16_t kCategory = 0x8;
  static constexpr std::int32_t kReloadMs = 200;
  static constexpr const char* kGunImage = "DATA\\OBJECTS\\OTHER\\gun.tga";
  static constexpr const char* kStoneImage = "DATA\\OBJECTS\\OTHER\\stone1.tga";

  cCannon() = default;

  void Init() override;
  // The gun (recoiled along the barrel), then the stand over it.
  void Draw() override;
  void Update() override;

  float BarrelAngle() const override { return mBarrelAngle; }
  void AddAngularSpeed(float delta) override { mAngularSpeed += delta; }
  void SetHeld(bool held) override { mHeld = held ? 1 : 0; }
  void SetTargetAngle(float angle) override { mTargetAngle = angle; }
  void Fire() override;

  // Not owned; null when it could not be had: then only the stand is drawn and stones start
  // at the position.
  Image* mGunImage = nullptr;
  // Radians: 0 right, pi / 2 up.
  float mBarrelAngle = 0;
  std::int32_t mReload = 0;
  float mAngularSpeed = 0;
  float mTargetAngle = 0;
  std::uint8_t mHeld = 0;
};

}  // namespace Wexo
