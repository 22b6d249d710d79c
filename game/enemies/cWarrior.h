#pragma once
// The walking warrior (nine kinds of animals, each tuned by its kind's preset): it patrols
// between its bounds, idles, sleeps at home and wakes when it sees the hero, runs at the hero,
// attacks with a strike and a spin, throws arrows and stones, and falls out of the level with
// its coins when knocked out.

#include <cstdint>

#include "game/enemies/cEnemyUnit.h"
#include "game/world/LevelViews.h"
#include "game/world/SoundTable.h"

namespace Wexo {

class cWarriorPreset;

// Warrior states.
enum WarriorState : std::int32_t {
  kWarriorSleeping = 0,
  kWarriorFallingAsleep = 1,
  kWarriorWaking = 2,
  kWarriorIdling = 3,
  kWarriorWalking = 4,
  kWarriorRunning = 5,
  kWarriorAttackIntroState = 6,
  kWarriorHitPrefixState = 7,
  kWarriorHitStartState = 8,
  kWarriorHitProcessState = 9,
  kWarriorHitPostfixState = 10,
  kWarriorHitDelayState = 11,
  kWarriorAttackOutroState = 12,
  kWarriorThrowInState = 13,
  kWarriorThrowOutState = 14,
  kWarriorThrowDelayState = 15,
  kWarriorKnockedOut = 16,
};

// The kind of a map value (tag 145) with no preset of its own; see cWarrior::Init.
constexpr int kWarriorKindCount = 9;
constexpr int kWarriorHedgehog = 6;

// The preset name and INI file of a kind 0-8; null for any other kind.
const char* WarriorPresetName(int kind);
const char* WarriorIniPath(int kind);

class cWarrior : public cEnemyUnit, public WarriorDropView {
 public:
  cWarrior() = default;
  ~cWarrior() override;

  // Tag 145 the kind, 140 the idle time.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  void Deactivate() override;
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;
  void Reset() override;
  void OnSleep() override;
  void OnWake() override;
  void LoadPreset(const char* name, const char* iniPath) override;

  std::int32_t DropMinimum() const override;
  std::int32_t DropDelta() const override;

  // Perception.
  bool SeesHero(float distance);
  bool CanAttack(bool anySide, bool attacking);
  bool CanThrow(bool anySide, bool throwing);
  bool CanRun(bool anySide, bool running, bool checkWay);
  bool CanThrowAtAll() const;
  bool CanSleep() const;
  bool IsAtHome() const;
  float MaxSpeed() const;
  // An idle animation index at random, -1 when the preset has none.
  int PickIdleAnimation();

  // Transitions.
  void WakeUp();
  void FallAsleep();
  void EnterSleep();
  void EnterIdle(bool skipRun);
  void StartWalk();
  void StartRun();
  void StartAttack();
  void StartHit();
  void HitStart();
  void HitProcess();
  void HitPostfix();
  void HitDelay();
  void EndAttack();
  void StartThrow();
  void ThrowNow();
  void AfterThrow();
  // Bit 4 skips the attack, bit 2 the throw, bit 1 the run. True when one was started.
  bool ReactToHero(bool anySide, int skipMask, bool checkWay);
  void ResumePatrol();

  // Movement.
  void WalkStep();
  void RunStep();
  void HitMove();
  void StrikeHero();
  // The target bound becomes the farther one (the nearer when the way there is blocked).
  void ChoosePatrolDirection(float lookAhead);
  void Throw();
  // A stone thrown from `position` at `velocity`: a launched stone that ignores the warrior.
  virtual void ThrowStone(FPoint position, FPoint velocity);

  void SetFacing(int facing);
  void FaceHero();

  std::uint8_t mKind = 0;
  std::int32_t mWarriorState = kWarriorIdling;
  PeriodicSound mStepSound;
  PeriodicSound mRunSound;
  // The hedgehog's attack loop; no entry for the other kinds.
  LoopedSound mHedgehogLoop;
  std::uint32_t mIdleTime = 0;
  std::uint32_t mStateTimer = 0;
  std::int32_t mFacing = -1;
  bool mFirstIdle = false;
  bool mMapFlipped = false;
  float mLeftBound = 0;
  float mRightBound = 0;
  std::uint8_t mRapidThrowsLeft = 0;
  // 0 the left bound, 1 the right one.
  std::int32_t mTargetBound = 0;
  bool mSkipRun = false;
  std::uint32_t mAttackTime = 0;
  std::uint32_t mHitStartTime = 0;
  cWarriorPreset* mWarriorPreset = nullptr;

 private:
  bool Has(int animation) const;
  bool IsHedgehog() const { return mKind == kWarriorHedgehog; }
  // A random idle animation; none plays on when the preset has no idle animation.
  void PlayIdle(bool loop, bool force);
  void IdleDamping();
  void TurnAndIdle();
  void EndOfHitDelay();
  void SetState(std::int32_t state) { mWarriorState = state; }
  void UpdateDanger();
  // Set while a hit delay without its animation goes straight into the next hit, so that a
  // preset whose hit has no animation of its own cannot start hits without end.
  bool mChainingHit = false;
};

}  // namespace Wexo
