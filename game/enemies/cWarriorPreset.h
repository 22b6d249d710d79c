#pragma once
// The shared tuning of one kind of walking warrior, read from the kind's INI file: its 18
// animations, its [param] values, its sound names and its two step sounds.

#include <cstdint>

#include "game/enemies/cEnemyPreset.h"
#include "game/world/SoundTable.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

// Indexes of the warrior's animation table.
enum WarriorAnimation : int {
  kWarriorIdle0 = 0,
  kWarriorIdle3 = 3,
  kWarriorMove = 4,
  kWarriorRun = 5,
  kWarriorAttackIntro = 6,
  kWarriorHitPrefix = 7,
  kWarriorHitStart = 8,
  kWarriorHitProcess = 9,
  kWarriorHitPostfix = 10,
  kWarriorHitDelay = 11,
  kWarriorAttackOutro = 12,
  kWarriorThrowIn = 13,
  kWarriorThrowOut = 14,
  kWarriorThrowDelay = 15,
  kWarriorSleep = 16,
  kWarriorSleepOut = 17,
  kWarriorAnimationCount = 18,
};

class cWarriorPreset : public cEnemyPreset {
 public:
  void Read(const char* name, const char* iniPath) override;
  // The animation has an image.
  bool Has(int index) const { return mAnims[index].mImage != nullptr; }

  sAnimDesc mAnims[kWarriorAnimationCount];
  float mAccel = 0;
  float mMaxVelocity = 0;
  float mDamp = 0;
  float mRunDist = 0;
  float mRunAccel = 0;
  float mMaxRunVelocity = 0;
  float mRunDamp = 0;
  float mAttackDist = 0;
  float mAttackDelta = 0;
  float mAttackAccel = 0;
  float mMaxAttackVelocity = 0;
  float mAttackDamp = 0;
  // Degrees per second.
  float mAttackRotate = 0;
  float mAttackImpX = 0;
  float mAttackImpY = 0;
  std::int32_t mAttackImpTime = 0;
  // 1 stone, 2 arrow.
  std::int32_t mThrowId = 0;
  float mThrowDist = 0;
  float mGravity = 0;
  float mWatchDist = 0;
  float mDamagePower = 0;
  float mHitDist = 0;
  float mIdleDamp = 0;
  std::uint8_t mDamageOnContact = 0;
  std::uint8_t mThrowRapid = 0;
  std::int32_t mThrowDelay = 0;
  std::int32_t mHitDelay = 0;
  std::uint8_t mDamageOnAttack = 0;
  char mStunSound[32] = {};
  char mFireSound[32] = {};
  char mAttackSound[32] = {};
  char mSleepSound[32] = {};
  PeriodicSound mStepSound;
  // The hedgehog's looped attack sound instead of running steps.
  PeriodicSound mRunSound;
};

cWarriorPreset* GetWarriorPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath);

}  // namespace Wexo
