#pragma once
// A hazard that launches a moving part (an acid drop, a cone, a volcano's shot, an icicle, a
// bullet, a cactus needle): it grows the part, holds it armed, triggers by time or by the hero's
// nearness, shakes it, launches it with gravity, fuse, sounds, blasts and a trail, and re-arms
// after a delay, in bursts, or never.

#include <cstdint>

#include "game/world/cUnit.h"

namespace Wexo {

class cBullet;

enum TrapPhase : std::int32_t {
  kTrapPause = 0,
  kTrapRearmWait = 1,
  kTrapGrowing = 2,
  kTrapArmed = 3,
  kTrapShaking = 4,
  kTrapLaunched = 5,
  kTrapFinished = 6,
};

// Kinds 0-7 name their trap.ini section; a kind above reads no sounds and has no extras.
constexpr int kTrapKindCount = 8;
constexpr int kTrapIcicle = 4;

class cTrap : public cUnit {
 public:
  cTrap();

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Armed with a full-grown part.
  void Init() override;
  void Forget(cInstance* object) override;
  void Update() override;
  // Takes over the part created since the last move; the trap itself stays put.
  void Move() override;
  // The own box widened by the trigger ranges.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  void Deactivate() override;

  void ReadKindSounds(const char* section);
  void CreatePart();
  bool IsTriggered() const;
  void Rearm();
  void Launch();

  char mShakeSound[32] = {};
  char mChargeSound[32] = {};
  char mFallSound[32] = {};
  char mLandSound[32] = {};
  char mStartSound[32] = {};
  std::uint8_t mKind = 0;
  std::int32_t mPhase = kTrapArmed;
  std::uint32_t mTimer = 0;
  std::int16_t mTriggerRangeX = 0;
  std::int16_t mTriggerRangeY = 0;
  std::int16_t mShakeX = 0;
  std::int16_t mShakeY = 0;
  std::uint8_t mSpin = 0;
  std::uint8_t mBounce = 0;
  std::uint8_t mKeepPart = 0;
  std::uint8_t mKickable = 0;
  std::int32_t mRearmDelay = -1;
  std::int32_t mGrowTime = -1;
  std::int32_t mShakeTime = 2000;
  std::int32_t mTriggerTime = -1;
  std::int16_t mLaunchX = 0;
  std::int16_t mLaunchY = 0;
  std::int16_t mRandomX = 0;
  std::int16_t mRandomY = 0;
  std::int16_t mAccelX = 0;
  std::int16_t mAccelY = 0;
  std::int16_t mMaxSpeed = 0;
  std::int32_t mFuse = -1;
  std::uint16_t mBurstCount = 0;
  std::uint16_t mBurstLeft = 0;
  std::uint32_t mPauseTime = 0;
  // Spawned objects owned by the level.
  cBullet* mNewPart = nullptr;
  cBullet* mCurrentPart = nullptr;

 private:
  FPoint BoxCentre() const;
  // The wait of phases 0 and 1: a new part that grows or is armed at once.
  void EndWait(std::uint32_t wait);
  // Re-arms when the delay is above 0, else finishes.
  void PartGone();
};

}  // namespace Wexo
