/*
 * Runs bonuses that move: they slow down, fall, bounce ever lower and end by pickup or by age.
 * SprayDynamicCoins spawns a fan of them, with PickSprayBonusKind choosing each kind by what the
 * player lacks, and then sets kind, speed, place and dropper on each. mTicks drives the fade-in,
 * the blinking and the end of life alike. A coin marked by StartMovingCoin is also counted in the
 * context, and that count is lowered when it is collected or its life runs out.
 */
#include "game/objects/cDynamicCoin.h"

#include <cmath>

#include "game/core/GameRandom.h"
#include "game/objects/cStaticCoin.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagBonusKind = 75;
constexpr float kDamping = 0.98f;
constexpr float kBounceLoss = 0.92f;
constexpr float kLeastRestitution = 0.1f;
// Ticks a flying bonus blinks before its life ends, and ticks of one blink phase.
constexpr std::uint32_t kBlinkTicks = 100;
constexpr std::uint32_t kBlinkPhase = 10;
constexpr std::int32_t kDefaultKeepAlive = 500;
constexpr std::uint16_t kSpawnedProtoFlags = kProtoCollides | kProtoUncelled | kProtoNoImage | kProtoUnit;

void LowerMovingCoins(cLevel* level) {
  if (level != nullptr && level->mOwner != nullptr) --level->mOwner->mMovingCoinsAlive;
}

}  // namespace

cDynamicCoin::cDynamicCoin() {
  mCategory = kCategory;
  mTouchMask = kCollideMask;
  mSolidMask = kCollideMask;
  mWeight = 0;
  mRestitution = 1.0f;
  mFriction = 0.5f;
}

bool cDynamicCoin::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag != kTagBonusKind) return cKinematic::Transfer(tag, read, text, stream, type);
  TransferU8(read, text, stream, mKind);
  // The number from the map is checked on reading, before Init uses it to look up the kind record.
  if (read) mKind = ValidBonusKind(mKind);
  return true;
}

void cDynamicCoin::Init() {
  cKinematic::Init();
  mKindRecord = ContextBonusKind(mLevel, mKind);
  StartBonusAnimation(*this, mKindRecord, mAnimation);
  mTicks = 0;
  // Bonuses placed in the map stop here; only spawned ones get the extra proto flags, are woken
  // and receive a tick limit.
  if ((mState & kStateSpawned) == 0) return;
  if (mProto != nullptr) mProto->mFlags |= kSpawnedProtoFlags;
  mState |= kStateAlive | kStateAwake;
  const std::int32_t destroyTime = mKindRecord != nullptr ? mKindRecord->mDestroyTime : 0;
  // Milliseconds become ticks of 10 ms, so 5000 gives 500; a time below 1 falls back to 500 ticks.
  mTickLimit = static_cast<std::uint16_t>(destroyTime < 1 ? kDefaultKeepAlive
                                                          : static_cast<std::uint16_t>(destroyTime) * 100 / 1000);
}

void cDynamicCoin::Update() {
  mPlayer.Step();
  mVelocity = {mVelocity.mX * kDamping, mVelocity.mY * kDamping};
  // The dropper is forgotten once a tick passes without touching it, or after kDropperTicks. From
  // then on it counts as any other object, so a hero who dropped the coin can collect it.
  if (mTouchedDropper == 0 || mTicks > kDropperTicks) mDropper = nullptr;
  ++mTicks;
  // A life of 0 ticks means no limit here.
  if (mLifeTicks != 0 && mTicks > mLifeTicks) {
    if (mMovingCoin != 0) LowerMovingCoins(mLevel);
    mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
    return;
  }
  // Starting at 1 and losing 8 percent per contact, the restitution falls below 0.1 after 28
  // contacts and the bouncing stops.
  if (mRestitution < kLeastRestitution) mRestitution = 0;
  const std::uint8_t flags = mLevel != nullptr ? mLevel->mSettings.Flags() : 0;
  const bool water = (flags & LevelSettings::kWater) != 0;
  // In water there is no gravity. If the water lies only below the line, a coin at y 0 or above it
  // still falls.
  if (!water || ((flags & LevelSettings::kWaterBelowLine) != 0 && mY <= 0)) {
    mVelocity = {mVelocity.mX + mGravity.mX, mVelocity.mY + mGravity.mY};
  }
  // Cleared last, so that the next Update sees only touches reported since this one.
  mTouchedDropper = 0;
}

void cDynamicCoin::OnTouch(cInstance* other) {
  if (other == nullptr) return;
  // Tested before the hero check, because the dropper may be the hero himself.
  if (other == mDropper) {
    mTouchedDropper = 1;
    return;
  }
  if (other->TypeId() != kTypeHero) return;
  if (mKindRecord != nullptr && mKindRecord->mSound[0] != '\0') PlaySoundAt(mKindRecord->mSound, 1.0f);
  if (mLevel != nullptr && mLevel->mOwner != nullptr) mLevel->mOwner->OnBonus(this);
  if (mMovingCoin != 0) LowerMovingCoins(mLevel);
  mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
  mCategory = 0;
  mTouchMask = 0;
  mSolidMask = 0;
}

void cDynamicCoin::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  cKinematic::ApplyContact(contact, position, velocity);
  mRestitution *= kBounceLoss;
}

// A moving coin counts as active wherever it is, so its own life ticks can run out away from the
// view.
bool cDynamicCoin::IsInActiveArea() { return mMovingCoin != 0 || cKinematic::IsInActiveArea(); }

void cDynamicCoin::Deactivate() { mState = static_cast<std::uint16_t>(mState & ~kStateAlive); }

void cDynamicCoin::Reset() {
  cKinematic::Reset();
  mVelocity = {};
}

void cDynamicCoin::Draw() {
  // With no fade-in the test fails at once, which also keeps the division from meeting 0. Tick 10
  // of 20 gives alpha 127.
  if (mTicks < mFadeInTicks) {
    DrawWithAlpha(static_cast<std::uint32_t>(static_cast<std::uint64_t>(mTicks) * 255 / mFadeInTicks));
    return;
  }
  // Adding the blink time to the age, instead of subtracting it from the life, avoids an unsigned
  // wrap for lives under 100 ticks. With a life of 500, tick 401 is hidden and tick 410 is drawn.
  const std::uint64_t blinkAge = static_cast<std::uint64_t>(mTicks) + kBlinkTicks;
  if (mLifeTicks != 0 && blinkAge > mLifeTicks) {
    if ((blinkAge - mLifeTicks) / kBlinkPhase % 2 == 1) cKinematic::Draw();
    return;
  }
  cKinematic::Draw();
}

void cDynamicCoin::DrawWithAlpha(std::uint32_t alpha) {
  std::uint32_t kept[4];
  for (int k = 0; k < 4; ++k) {
    kept[k] = mCornerColor[k];
    // Replaces the top byte, the alpha, and keeps the colour; the old values return after drawing,
    // so the fade never builds on itself.
    mCornerColor[k] = (mCornerColor[k] & 0x00FFFFFFu) | (alpha << 24);
  }
  cKinematic::Draw();
  for (int k = 0; k < 4; ++k) mCornerColor[k] = kept[k];
}

void cDynamicCoin::SetKind(int kind, float vx, float vy) {
  // A negative kind is passed on as kBonusKindCount, one past the last valid kind, so
  // ValidBonusKind handles it like any other number out of range.
  mKind = ValidBonusKind(kind < 0 ? static_cast<std::uint32_t>(kBonusKindCount) : static_cast<std::uint32_t>(kind));
  mKindRecord = ContextBonusKind(mLevel, mKind);
  StartBonusAnimation(*this, mKindRecord, mAnimation);
  mVelocity = {vx, vy};
}

void cDynamicCoin::StartMovingCoin(std::int32_t fadeInTicks, std::int32_t lifeTicks) {
  // Negative times count as 0: no fade-in, or no end of life. The context's count of moving coins
  // is not raised here.
  mFadeInTicks = static_cast<std::uint32_t>(fadeInTicks > 0 ? fadeInTicks : 0);
  mLifeTicks = static_cast<std::uint32_t>(lifeTicks > 0 ? lifeTicks : 0);
  mGravity = {0, 0};
  mMovingCoin = 1;
}

std::uint32_t cDynamicCoin::ProtoColorA() const { return mProto != nullptr ? mProto->mColorA : 0; }
std::uint32_t cDynamicCoin::ProtoColorB() const { return mProto != nullptr ? mProto->mColorB : 0; }

void SprayDynamicCoins(std::uint8_t count, FPoint position, cLevel* level, FPoint baseSpeed, FPoint randomSpeed,
                       cInstance* dropper, cLayer* layer, float firstAngle, float lastAngle) {
  if (count == 0 || level == nullptr) return;
  // Dividing by the count leaves the last angle unused: 4 coins from 0 to pi start at 0, 45, 90
  // and 135 degrees. A coin that is skipped leaves a gap, since the angle advances anyway.
  const float step = (lastAngle - firstAngle) / static_cast<float>(count);
  float angle = firstAngle;
  for (int i = 0; i < count; ++i, angle += step) {
    const int kind = PickSprayBonusKind(level);
    if (kind >= kBonusKindCount) continue;
    auto* coin = dynamic_cast<cDynamicCoin*>(level->Spawn(cDynamicCoin::kTypeId));
    if (coin == nullptr) continue;
    const float r1 = static_cast<float>(gGameRandom.Next()) / 32768.0f;
    const float r2 = static_cast<float>(gGameRandom.Next()) / 32768.0f;
    const FPoint velocity{std::cos(angle) * (baseSpeed.mX + r1 * randomSpeed.mX),
                          -(std::sin(angle) * (baseSpeed.mY + r2 * randomSpeed.mY))};
    coin->mLayer = layer;
    coin->SetKind(kind, velocity.mX, velocity.mY);
    coin->SetPosition(position);
    coin->mDropper = dropper;
    // Preset as touched, or the first Update would drop the dropper before any contact could be
    // reported.
    coin->mTouchedDropper = 1;
    // Life and armor drift and slow down but do not fall.
    if (kind == kBonusKindLife || kind == kBonusKindArmor) coin->mGravity = {0, 0};
  }
}

int PickSprayBonusKind(cLevel* level) {
  if (level == nullptr || level->mOwner == nullptr) return kBonusKindCoinSmall;
  const cContext& context = *level->mOwner;
  const std::int64_t lives = context.mLives;
  const float armor = context.mArmor;
  const bool few = lives < 3;
  std::int64_t armorWeight = few ? 45 : 20;
  // Below 4 armor the weight follows the shortage: 1 armor gives 60 with few lives and 37
  // otherwise. A failed conversion gives 0.
  if (armor < 4.0f) {
    int truncated = 0;
    armorWeight = TruncToInt((4.0f - armor) * (few ? 20.0f : 12.5f), truncated) ? truncated : 0;
  }
  // Weights are parts of 1000. The life weight is 21, 14 or 7 with 0, 1 or 2 lives, and 5 from 3
  // lives on.
  const std::int64_t weights[] = {few ? (63 - 21 * lives) / 3 : 5, armorWeight, 100, 500};
  constexpr int kinds[] = {kBonusKindLife, kBonusKindArmor, kBonusKindCoinBig, kBonusKindCoinSmall};
  // The level's own generator, read as 0 to 32767: the state's upper half without its sign.
  const int draw = static_cast<int>(level->RandomFloat(32768.0f)) & 0x7FFF;
  const std::int64_t r = static_cast<std::int64_t>(draw) * 1000 / 32768;
  std::int64_t sum = 0;
  // Takes the first kind whose running sum exceeds r. With 3 lives and 4 armor the sums are 5, 25,
  // 125 and 625, so r = 20 picks armor; from 625 up the loop finds nothing and the small coin is
  // returned.
  for (int k = 0; k < 4; ++k) {
    sum += weights[k];
    if (sum > r) return kinds[k];
  }
  return kBonusKindCoinSmall;
}

}  // namespace Wexo
