#pragma once
// The level context: the state of one level being played and the interface through which its
// objects report events and ask for the state of play. The level play and world-map screens
// derive from it and override the events they show.

#include <cstdint>
#include <string>

#include "game/core/PtrArray.h"
#include "game/world/BonusKind.h"
#include "game/world/ViewFollower.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "game/world/cPreset.h"
#include "graphics/Point.h"

namespace Wexo {

class cInstance;

class cContext {
 public:
  static constexpr std::int32_t kInitialSeed = 125423;

  cContext();
  // Deletes the presets, the level and the place array.
  virtual ~cContext();
  cContext(const cContext&) = delete;
  cContext& operator=(const cContext&) = delete;

  // Clears camera held and resets the hero.
  virtual void Restart();
  virtual void SetScore(std::int32_t value, std::int32_t ignored);
  // A drop below 1 is game over, any other drop a lost life; never below 0.
  virtual void SetLives(std::int32_t value, std::int32_t ignored);
  // Clamped to 0 and the maximum.
  virtual void SetArmor(float value, std::int32_t ignored);
  virtual void SetOxygen(float value, std::int32_t ignored);
  // How long a freeze or a sleep power-up lasts, and a pair of boots (ms).
  static constexpr std::uint32_t kFreezeMs = 10000;
  static constexpr std::uint32_t kBootsMs = 15000;
  virtual bool IsBootsActive() { return false; }
  virtual bool IsFreezeActive() { return false; }
  virtual bool IsSleepActive() { return false; }
  virtual void OnExitTouched(cInstance* gate) { mExitGate = gate; }
  virtual void OnLostLife() {}
  virtual void OnWin() {}
  virtual void OnGameOver() {}
  virtual void OnTimeout() {}
  virtual void OnGatherEnd() {}
  virtual void OnSecret() { ++mSecretsFound; }
  virtual void ShowTutorial(const char* /*message*/) {}
  virtual bool IsTutorialShown() { return false; }
  // A coin was taken: it counts, adds its kind's score and its kind's effect.
  virtual void OnBonus(cInstance* coin);
  virtual bool IsLevelOver() { return false; }
  virtual void ShowTextAt(FPoint /*point*/, const char* /*text*/, FPoint /*parallax*/) {}
  virtual std::int32_t GetFreezeTimeLeft() { return 0; }
  virtual std::int32_t GetSleepTimeLeft() { return 0; }
  virtual bool IsStoryPlaying() { return false; }

  // Drops the presets and the old level, makes a new empty one and reads the bonus kinds.
  void NewLevel();
  // Reads the map, finds the hero, counts the level's totals, wakes the objects and places
  // the camera. False when the reader refused the level (cLevel::Load), which is then empty;
  // `refused` names the file at fault. `use` as cLevel::Load takes it.
  bool LoadLevel(const char* mapPath, std::string* refused = nullptr, cLevel::LoadFor use = cLevel::LoadFor::kAny);
  // One tick: the camera, moving coins, the level's update.
  void UpdateLevel();
  // Slots outside 0 to 8 and a level without hero change nothing.
  void SetHeroKey(int slot, bool down, std::uint32_t time);
  // A key found held that went down while the screen took no input: held, no new press
  // (cHeroControls::HoldKey).
  void HoldHeroKey(int slot, std::uint32_t time);
  void HeroMouse(int mode, std::int16_t x, std::int16_t y);
  bool AllCoinsCollected() const;
  bool IsExitReached() const;
  void AddArmor(float amount);
  void BonusSparkle(FPoint point);
  void CountLevelTotals();
  void ClearPresets();
  // The hero's box centre.
  FPoint HeroCentre() const;

  // The shared preset of the name, read from the file on first use and put at the front of
  // the list.
  template <typename T>
  T* GetPreset(const char* name, const char* iniPath) {
    if (cPreset* found = FindPreset(mPresets, name)) return dynamic_cast<T*>(found);
    T* preset = new T();
    preset->Read(name, iniPath);
    if (mPresets.Insert(0, preset) < 0) {
      delete preset;
      return nullptr;
    }
    return preset;
  }

  std::uint32_t mGameTime = 0;
  // Owned.
  cLevel* mLevel = nullptr;
  ViewFollower mFollower;
  // Separate from the program's generator; never reset.
  std::int32_t mRandomSeed = kInitialSeed;
  // The first object of type 1001; not owned.
  cHero* mHero = nullptr;
  // Set when the hero touches an exit gate; not owned.
  cInstance* mExitGate = nullptr;
  std::int32_t mScore = 0;
  std::int32_t mLives = 0;
  // What a level starts the hero with: its armour, the most it holds, and the air of a full
  // breath (the swimming hero uses 10 a tick: 40 seconds under water).
  static constexpr float kStartArmor = 4.0f;
  static constexpr float kArmorMax = 5.0f;
  static constexpr float kOxygenMax = 40000.0f;
  float mArmor = 0;
  float mArmorMax = 0;
  float mOxygen = 0;
  float mOxygenMax = 0;
  std::int32_t mPlaceIndex = 0;
  std::int32_t mMovingCoinsAlive = 0;
  std::int32_t mCoinsCollected = 0;
  std::int32_t mStaticCoinTotal = 0;
  // Static coins in coin order; not owned.
  PtrArray<cInstance> mCoinPlaces;
  BonusKind mBonusKinds[kBonusKindCount];
  std::int32_t mLuckyStarsCollected = 0;
  std::int32_t mLuckyStarsTotal = 0;
  std::int32_t mScreenCounter = 0;
  std::int32_t mMonstersKnockedOut = 0;
  std::int32_t mMonsterTotal = 0;
  std::int32_t mSecretsFound = 0;
  std::int32_t mSecretTotal = 0;
  std::int32_t mCoinScoreTotal = 0;
  std::int32_t mWarriorDropMin = 0;
  std::int32_t mWarriorDropMax = 0;
  std::int32_t mBoxDropMin = 0;
  std::int32_t mBoxDropMax = 0;
  // The screens' pause flag too: while set the camera does not follow the hero.
  std::uint8_t mCameraHeld = 0;
  std::uint8_t mNoDrop = 0;
  std::uint8_t mProfileByte = 0;
  // Owned.
  PtrArray<cPreset> mPresets;
  // Set by the level play screen after NewLevel, which leaves them alone.
  std::uint8_t mBonusLevel = 0;
  std::uint8_t mTrack = 0;
  std::int32_t mMaxStars = 0;
  std::int32_t mStarsFoundBefore = 0;
};

// The running level play screen's context, set by that screen; null while none runs.
extern cContext* gRunningLevel;
// The pointer's latest screen position, kept by the game's message handling; each tick hands
// it to the hero's mouse steering.
extern Point gStoredPointerPosition;

}  // namespace Wexo
