#pragma once
// Fish, sharks and their flying relatives: they keep to a band around home and bob on a sine
// path, swim to the band's ends and wait, turn, snap and charge at the hero, and leap up or
// down while tilting along their path.

#include <cstdint>

#include "game/enemies/cEnemyPreset.h"
#include "game/enemies/cEnemyUnit.h"
#include "game/world/SoundTable.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

enum FishAnimation : int {
  kFishIdle = 0,
  kFishSwim = 1,
  kFishTurn = 2,
  kFishAttack = 3,
  kFishSleep = 4,
  kFishAnimationCount = 5,
};

enum FishState : std::int32_t {
  kFishAsleep = 0,
  kFishIdling = 1,
  kFishDelayed = 2,
  kFishWaiting = 3,
  kFishSwimming = 4,
  kFishRising = 5,
  kFishFalling = 6,
  kFishKnockedOut = 7,
};

class cFishPreset : public cEnemyPreset {
 public:
  void Read(const char* name, const char* iniPath) override;
  bool Has(int animation) const { return mAnims[animation].mImage != nullptr; }

  sAnimDesc mAnims[kFishAnimationCount]{};
  char mStunSound[32] = {};
  char mAttackSound[32] = {};
  char mJumpSound[32] = {};
  char mFlySound[32] = {};
  float mMoveDampX = 0;
  float mDelayDampX = 0;
  float mVelocityX = 0;
  float mVelocityY = 0;
  float mMaxVelocityX = 0;
  float mMaxVelocityY = 0;
  float mBoostX = 0;
  float mMaxBoostX = 0;
  float mDampY = 0;
  float mAttackDist = 0;
  float mImpulseJumpX = 0;
  float mImpulseJumpY = 0;
  float mJumpDampX = 0;
  float mJumpDampY = 0;
  float mStartJump = 0;
  float mFinishJump = 0;
  std::uint8_t mCanJumpAttack = 0;
  std::uint8_t mCanJumpRotate = 0;
  std::int16_t mDeltaJumpAttack = 0;
  std::uint8_t mDamageOnContact = 0;
  std::uint8_t mDamageOnJump = 0;
  std::uint8_t mTerrainExpl = 0;
};

cFishPreset* GetFishPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath);

// The preset name and INI file of a kind 0-4; null for any other kind.
const char* FishPresetName(int kind);
const char* FishIniPath(int kind);

class cFishWarrior : public cEnemyUnit {
 public:
  // Degrees the tilt turns at most per tick.
  static constexpr float kTiltStep = 5.0f;

  cFishWarrior() = default;
  ~cFishWarrior() override;

  // Tag 139 the kind, 140 the wait, 141 the period, 142 the boost reach, 67 the jump power,
  // 146 the jump height.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;
  void Deactivate() override;
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;
  void Reset() override;
  bool IsWaterTarget() const override { return mKind == 0 || mKind == 1 || mKind == 3; }
  void OnFreeze() override;
  void OnSleep() override;
  void LoadPreset(const char* name, const char* iniPath) override;

  bool CanSwim() const;
  bool JumpsOnItsOwn() const;
  bool CanJumpAttack() const;
  bool IsNearHome() const;
  void SetIdle(bool forced);
  void SetSwim(bool forced);
  void SetWait(bool forced);
  void SetSleep();
  void Turn();
  void StartJump();
  void ResumeState();
  void FollowDepth();
  // The current animation is the turn and it has not ended yet.
  bool IsTurning() const;

  std::uint8_t mKind = 0;
  std::uint16_t mWait = 0;
  std::uint16_t mPeriod = 0;
  std::uint16_t mBoostReach = 0;
  std::int16_t mJumpHeight = 0;
  std::uint16_t mJumpPower = 100;
  std::int32_t mFishState = kFishAsleep;
  std::uint32_t mTimer = 0;
  float mMinX = 0;
  float mMaxX = 0;
  float mDirection = 0;
  bool mResync = false;
  std::uint32_t mPhase = 0;
  float mLeapStartY = 0;
  float mTilt = 0;
  LoopedSound mFlySound;
  cFishPreset* mFishPreset = nullptr;

 private:
  bool Has(int animation) const { return mFishPreset != nullptr && mFishPreset->Has(animation); }
  int IdleOrSwim() const { return Has(kFishIdle) ? kFishIdle : kFishSwim; }
  int SwimOrIdle() const { return Has(kFishSwim) ? kFishSwim : kFishIdle; }
  void DropOut();
  void StepTilt();
  void StepState(bool cycled);
  float Amplitude() const;
  void Bob();
};

}  // namespace Wexo
