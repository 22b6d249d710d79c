/*
 * Holds the state of a game in progress: the level, its hero, the score, lives and armor, and the
 * counts of what the level contains. NewLevel drops the old level and resets the counts, LoadLevel
 * fills the new one and derives the hero, coin places and totals from its objects, and UpdateLevel
 * then runs once a tick. OnBonus turns a collected coin into score, lives or armor through the
 * setters, which keep the ranges. mHero and the coin places point at the level's objects and have
 * to be renewed with it.
 */
#include "game/world/cContext.h"

#include <algorithm>
#include <cstring>

#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/LevelViews.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

cContext* gRunningLevel = nullptr;
Point gStoredPointerPosition;

namespace {

constexpr int kExitGatePassed = 3;
// The camera leads the hero by this much at a full look factor.
constexpr float kLookAhead = 120;
constexpr std::int32_t kMovingCoinFadeInTicks = 25;
constexpr std::int32_t kBoxDropMin = 5;
constexpr std::int32_t kBoxDropMax = 10;

// Guards the index into mBonusKinds; the -1 that stands for an object without a bonus kind fails
// here.
bool IsKind(int kind) { return kind >= 0 && kind < kBonusKindCount; }

// The level totals come from preset and bonus files, whose numbers are any 32-bit values: sums
// and products wrap as 32-bit numbers do.
std::int32_t WrappedAdd(std::int32_t a, std::int32_t b) {
  // The sum is made unsigned because signed overflow is undefined: 2147483647 + 1 comes out as
  // -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrappedMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

int KindOf(const cInstance* object) {
  const auto* view = dynamic_cast<const BonusView*>(object);
  return view != nullptr ? view->BonusKindNumber() : -1;
}

}  // namespace

// The level's half of the moving-coin places: every static coin, by coin order, stable.
void cLevel::PrepareMovingCoins(PtrArray<cInstance>& places) {
  auto orderOf = [](const cInstance* coin) {
    const auto* view = dynamic_cast<const BonusView*>(coin);
    return view != nullptr ? view->CoinOrder() : 0;
  };
  for (cInstance* object : mObjects) {
    if (object == nullptr || object->TypeId() != kTypeStaticCoin) continue;
    // Insertion from the back, passing strictly greater orders so that equal ones keep their
    // sequence: orders 3, 1, 3 become 1, 3, 3 with the first 3 still ahead of the second.
    int at = places.Count();
    while (at > 0 && orderOf(places[at - 1]) > orderOf(object)) --at;
    if (places.Insert(at, object) < 0) return;
  }
}

cContext::cContext() = default;

cContext::~cContext() {
  ClearPresets();
  delete mLevel;
  // The places are coins from the level's object list, so the array is freed without deleting
  // them.
  mCoinPlaces.Free();
}

void cContext::Restart() {
  mCameraHeld = 0;
  if (mHero != nullptr) mHero->Reset();
}

void cContext::SetScore(std::int32_t value, std::int32_t /*ignored*/) { mScore = value; }

// The handler runs before mLives changes and so still finds the old count. Going from 3 to 1
// reports one lost life, not two; going from 1 to 0 or below reports game over and stores 0. A
// rise or an equal value reports nothing.
void cContext::SetLives(std::int32_t value, std::int32_t /*ignored*/) {
  if (value < mLives) {
    if (value < 1) {
      OnGameOver();
    } else {
      OnLostLife();
    }
  }
  mLives = std::max(value, 0);
}

void cContext::SetArmor(float value, std::int32_t /*ignored*/) {
  // The upper limit is applied first, so the result is not negative even if mArmorMax is.
  mArmor = std::max(std::min(value, mArmorMax), 0.0f);
}

void cContext::SetOxygen(float value, std::int32_t /*ignored*/) {
  mOxygen = std::max(std::min(value, mOxygenMax), 0.0f);
}

void cContext::OnBonus(cInstance* coin) {
  if (coin == nullptr) return;
  const std::int16_t type = coin->TypeId();
  const auto* view = dynamic_cast<const BonusView*>(coin);
  if (type == kTypeStaticCoin) {
    // Counted before the kind is looked at, so a static coin with an unknown kind still counts
    // towards the level's coins but brings no score.
    ++mCoinsCollected;
  } else if (type == kTypeDynamicCoin) {
    if (view != nullptr && view->CountsTowardCoins()) ++mCoinsCollected;
  } else {
    return;
  }
  const int kind = view != nullptr ? view->BonusKindNumber() : -1;
  if (!IsKind(kind)) return;
  SetScore(mScore + mBonusKinds[kind].mScore, 0);
  switch (kind) {
    case kBonusKindLife:
      SetLives(mLives + 1, 0);
      break;
    case kBonusKindArmor:
      SetArmor(mArmor + 1.0f, 0);
      break;
    case kBonusKindLuckyStar:
      ++mLuckyStarsCollected;
      break;
    default:
      break;
  }
}

void cContext::NewLevel() {
  ClearPresets();
  // The old level goes before the texture purge, so its objects are gone when images they may show
  // are deleted.
  delete mLevel;
  mLevel = nullptr;
  mProfileByte = 0;
  if (gTextureCache != nullptr) gTextureCache->PurgeTemporary();
  mLevel = new cLevel(this);
  mHero = nullptr;
  mExitGate = nullptr;
  mStaticCoinTotal = 0;
  mCoinsCollected = 0;
  mGameTime = 0;
  mCameraHeld = 0;
  mNoDrop = 0;
  {
    // About thirty keys per kind: without the file each would look for it again.
    const IniReadScope bonusFile;
    for (int kind = 0; kind < kBonusKindCount; ++kind) ReadBonusKind(kind, kBonusKindNames[kind], mBonusKinds[kind]);
  }
  mLuckyStarsCollected = 0;
  mLuckyStarsTotal = 0;
  mScreenCounter = 0;
  mMonstersKnockedOut = 0;
  mMonsterTotal = 0;
  mSecretsFound = 0;
  mSecretTotal = 0;
}

bool cContext::LoadLevel(const char* mapPath, std::string* refused, cLevel::LoadFor use) {
  if (mLevel == nullptr) NewLevel();
  // A refused map does not stop the setup: the steps below run on whatever the level then holds,
  // and the caller learns of it from the result.
  const bool taken = mLevel->Load(mapPath, refused, use);
  mHero = dynamic_cast<cHero*>(mLevel->FindHero());
  Restart();
  mPlaceIndex = 0;
  mMovingCoinsAlive = 0;
  mCoinsCollected = 0;
  // Places left from an earlier load are dropped before new ones are gathered.
  mCoinPlaces.Free();
  mStaticCoinTotal = 0;
  for (const cInstance* object : mLevel->mObjects) {
    if (object != nullptr && object->TypeId() == kTypeStaticCoin) ++mStaticCoinTotal;
  }
  if (mLevel->mSettings.MovingCoinCount() != 0) {
    mCoinPlaces.Reserve(mStaticCoinTotal);
    mLevel->PrepareMovingCoins(mCoinPlaces);
  }
  CountLevelTotals();
  mLevel->ActivateAll();
  // Comes last because the follower sets the level's screen around the hero, so both must be in
  // place. Without a hero it starts at the origin.
  mFollower.Init(this, mHero != nullptr ? HeroCentre() : FPoint{0, 0});
  return taken;
}

FPoint cContext::HeroCentre() const {
  if (mHero == nullptr) return {};
  return {mHero->mX + mHero->mBoundX + mHero->mBoundW / 2, mHero->mY + mHero->mBoundY + mHero->mBoundH / 2};
}

void cContext::UpdateLevel() {
  if (mLevel == nullptr) return;
  if (mHero != nullptr && mCameraHeld == 0) {
    // The camera moves before the level's update, so it follows the hero's position from the end
    // of the previous tick.
    mLevel->SetCamera(mFollower.Update(HeroCentre()));
    // Copied after the follower's update, so they act from the next tick.
    mFollower.mLookTarget = {mHero->mLookX * kLookAhead, mHero->mLookY * kLookAhead};
    mFollower.mFreezeX = mHero->mFreezeLookX;
    mFollower.mFreezeY = mHero->mFreezeLookY;
    mFollower.LeanTowardsLanding(*mHero);
  }
  const std::int32_t perBatch = mLevel->mSettings.MovingCoinCount();
  // A new batch waits until the count of living moving coins is back to 0.
  if (!IsLevelOver() && perBatch != 0 && mMovingCoinsAlive == 0) {
    std::int32_t count = perBatch;
    // Keeps a batch within what is still to be collected: with 10 static coins, 8 collected and 5
    // to a batch, 2 appear. At nothing left the loop does not run.
    if (mLevel->mSettings.AllCoins()) count = std::min(perBatch, mStaticCoinTotal - mCoinsCollected);
    // A level that asks for moving coins but has no static coin has no place to put them.
    const int places = mCoinPlaces.Count();
    for (std::int32_t i = 0; i < count && places > 0; ++i) {
      cInstance* coin = mLevel->Spawn(kTypeDynamicCoin);
      // The batch stays short; if not even one coin was made, the next tick tries again.
      if (coin == nullptr) break;
      // Goes round the places across batches: with 5 places, index 7 takes place 2.
      cInstance* place = mCoinPlaces[mPlaceIndex % places];
      auto* moving = dynamic_cast<MovingCoinView*>(coin);
      coin->mLayer = place->mLayer;
      if (moving != nullptr) moving->SetKind(std::max(KindOf(place), 0), 0, 0);
      coin->SetPosition(place->GetPosition());
      if (moving != nullptr) {
        moving->StartMovingCoin(kMovingCoinFadeInTicks, static_cast<std::int32_t>(mLevel->mSettings.CoinLife()) * 100);
      }
      BonusSparkle(place->GetPosition());
      ++mPlaceIndex;
      ++mMovingCoinsAlive;
    }
  }
  mLevel->Update();
}

void cContext::SetHeroKey(int slot, bool down, std::uint32_t time) {
  if (mHero != nullptr) mHero->SetKey(slot, down, time);
}

void cContext::HoldHeroKey(int slot, std::uint32_t time) {
  if (mHero != nullptr) mHero->HoldKey(slot, time);
}

void cContext::HeroMouse(int mode, std::int16_t x, std::int16_t y) {
  if (mHero != nullptr) mHero->OnMouse(mode, x, y);
}

bool cContext::AllCoinsCollected() const {
  // A level of this sort without static coins counts as complete from the start, since 0 >= 0.
  return mLevel != nullptr && mLevel->mSettings.AllCoins() && mCoinsCollected >= mStaticCoinTotal;
}

bool cContext::IsExitReached() const {
  const auto* gate = dynamic_cast<const ExitGateView*>(mExitGate);
  return gate != nullptr && gate->GateState() == kExitGatePassed;
}

void cContext::AddArmor(float amount) { SetArmor(mArmor + amount, 0); }

void cContext::BonusSparkle(FPoint point) {
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (particles == nullptr) return;
  EmitterArea still;
  // The particles' second area is a single point at zero, shared by both emitters. Each emitter is
  // asked for separately, so either part is left out when none is free.
  still.SetPoint(0, 0);
  // The slots in order: rocket spark, firework spark, glow. Firework sparks leave rocket sparks.
  if (ParticleEmitter* sparks = particles->FindFreeEmitter()) {
    EmitterArea around;
    around.SetRadial(point.mX, point.mY, 100, 200, -5, -5, 0, 6.28f);
    sparks->Start(250, around, still, 200, EmitterTemplateTable[BonusSparkleTemplates[1]], 600, 200, 0);
    sparks->AddTemplate(EmitterTemplateTable[BonusSparkleTemplates[0]]);
  }
  if (ParticleEmitter* glow = particles->FindFreeEmitter()) {
    EmitterArea at;
    at.SetPoint(point.mX, point.mY);
    glow->Start(250, at, still, 20, EmitterTemplateTable[BonusSparkleTemplates[2]], 700, 0, 0);
  }
}

// Zeroes the score and drop sums itself but adds to the secret, monster and lucky star totals,
// which NewLevel sets to 0. It therefore has to run once for each NewLevel, and after the bonus
// kinds are read.
void cContext::CountLevelTotals() {
  mCoinScoreTotal = 0;
  mWarriorDropMin = mWarriorDropMax = 0;
  mBoxDropMin = mBoxDropMax = 0;
  if (mLevel == nullptr) return;
  for (cInstance* object : mLevel->mObjects) {
    if (object == nullptr) continue;
    switch (object->TypeId()) {
      case kTypeSecretTrigger:
        ++mSecretTotal;
        break;
      case kTypeStaticCoin: {
        const int kind = KindOf(object);
        if (IsKind(kind)) mCoinScoreTotal = WrappedAdd(mCoinScoreTotal, mBonusKinds[kind].mScore);
        if (kind == kBonusKindLuckyStar) ++mLuckyStarsTotal;
        break;
      }
      case kTypeWarrior:
        // With mNoDrop set a warrior adds no drops but is still counted as a monster. A minimum of
        // 2 and a delta of 3 add 2 and 5 to the two sums.
        if (const auto* warrior = dynamic_cast<const WarriorDropView*>(object); warrior != nullptr && mNoDrop == 0) {
          mWarriorDropMin = WrappedAdd(mWarriorDropMin, warrior->DropMinimum());
          mWarriorDropMax = WrappedAdd(mWarriorDropMax, WrappedAdd(warrior->DropMinimum(), warrior->DropDelta()));
        }
        ++mMonsterTotal;
        break;
      case kTypeFish:
      case kTypeBombBird:
        ++mMonsterTotal;
        break;
      case kTypeBox:
        mBoxDropMin += kBoxDropMin;
        mBoxDropMax += kBoxDropMax;
        break;
      default:
        break;
    }
  }
  // Up to here the sums are numbers of coins. The low ends are priced as small coins and the high
  // ends as big ones: three boxes give 15 and 30 coins, which at scores of 10 and 50 make 150 and
  // 1500.
  mWarriorDropMin = WrappedMul(mWarriorDropMin, mBonusKinds[kBonusKindCoinSmall].mScore);
  mBoxDropMin = WrappedMul(mBoxDropMin, mBonusKinds[kBonusKindCoinSmall].mScore);
  mWarriorDropMax = WrappedMul(mWarriorDropMax, mBonusKinds[kBonusKindCoinBig].mScore);
  mBoxDropMax = WrappedMul(mBoxDropMax, mBonusKinds[kBonusKindCoinBig].mScore);
}

void cContext::ClearPresets() {
  for (cPreset* preset : mPresets) delete preset;
  mPresets.Free();
}

}  // namespace Wexo
