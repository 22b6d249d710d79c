#pragma once
// The bomb bird and its three relatives (a bird, a flying fish, a flying shark): it crosses the
// view in passes on a sine path, drops its bomb on a hero below it, waits and flies again, and
// hovers or drops out of the sky under the freeze and sleep power-ups.

#include <cstdint>

#include "game/enemies/cEnemyPreset.h"
#include "game/enemies/cEnemyUnit.h"
#include "game/world/SoundTable.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

struct TextureCacheEntry;

enum BirdAnimation : int { kBirdFlyEmpty = 0, kBirdFlyBomb = 1, kBirdSleep = 2, kBirdAnimationCount = 3 };
enum BirdState : std::int32_t { kBirdCarrying = 0, kBirdEmpty = 1, kBirdKnockedOut = 2 };

class cBirdPreset : public cEnemyPreset {
 public:
  void Read(const char* name, const char* iniPath) override;
  bool Has(int animation) const { return mAnims[animation].mImage != nullptr; }
  // Null when the preset names no bomb or it did not load.
  Image* BombImage() const;

  sAnimDesc mAnims[kBirdAnimationCount]{};
  float mStartVelocity = 0;
  float mStartAccel = 0;
  float mIdleDamp = 0;
  TextureCacheEntry* mBomb = nullptr;
  char mStunSound[32] = {};
  char mAttackSound[32] = {};
  char mFlySound[32] = {};
};

cBirdPreset* GetBirdPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath);

// The preset name and INI file of a kind 0-3; null for any other kind.
const char* BirdPresetName(int kind);
const char* BirdIniPath(int kind);

class cBombBird : public cEnemyUnit {
 public:
  // How long the freeze and sleep power-ups last, and the time at each end over which a
  // hovering bird's bobbing eases out and in, ms.
  static constexpr std::int32_t kPowerUpLength = 10000;
  static constexpr std::int32_t kEaseTime = 500;

  cBombBird() = default;
  ~cBombBird() override;

  // Tag 139 the kind, 140 the wait, 141 the period.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  // In a pass the box where the bird is, else the box at its start place.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  bool IsInActiveArea() override;
  void Deactivate() override;
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;
  void Reset() override;
  bool IsWaterTarget() const override { return mKind != 3; }
  void OnFreeze() override;
  void OnSleep() override;
  void LoadPreset(const char* name, const char* iniPath) override;

  void StartPass();
  bool IsHeroBelow() const;
  void DropBomb();
  void SetEmpty();
  bool IsPastViewEdge() const;
  // The bobbing's slow-down while hovering: 1 at the power-up's ends, 0 in its middle.
  static float EaseFactor(std::int32_t timeLeft);

  std::uint8_t mKind = 0;
  std::int32_t mBirdState = kBirdCarrying;
  bool mInPass = false;
  bool mHasBomb = false;
  float mDirection = 0;
  std::uint16_t mPeriod = 0;
  std::uint16_t mWait = 0;
  std::uint32_t mPhase = 0;
  std::uint32_t mTimer = 0;
  LoopedSound mFlySound;
  cBirdPreset* mBirdPreset = nullptr;

 private:
  bool Has(int animation) const { return mBirdPreset != nullptr && mBirdPreset->Has(animation); }
  // Falls out of the level without a stun sound or a count.
  void DropOut();
  // The target height of the sine path at the current phase.
  float PathY() const;
  void SetPhase(std::uint32_t phase);
};

}  // namespace Wexo
