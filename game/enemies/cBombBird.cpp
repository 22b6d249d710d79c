/*
 * Flies a bird across the view on a sine path and lets it drop one bomb in each pass when the hero
 * is below. Init picks the preset for its kind, and StartPass places the bird just outside the
 * view. Update then steers it until it has left the far edge, waits, and starts again. A hit, or a
 * freeze or sleep without a sleep animation, knocks it out through DropOut, after which it falls
 * and is removed once out of view.
 */
#include "game/enemies/cBombBird.h"

#include <cmath>
#include <cstdlib>

#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/objects/cBullet.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

struct BirdKind {
  const char* name;
  const char* ini;
  float scale;
};

// The position in this table is the kind number stored under tag 139, so reordering entries would
// change the birds of existing maps. A new entry also needs kKindCount raised.
constexpr BirdKind kKinds[] = {
    {"b_bombbird", "DATA\\OBJECTS\\RIDE_BOMB\\ride_bomb.ini", 1.0f},
    {"b_bird", "DATA\\OBJECTS\\RIDE_BOMB\\ride_bird.ini", 1.0f},
    {"b_fish", "DATA\\OBJECTS\\FISH\\ride_fish.ini", 0.9f},
    {"b_shark", "DATA\\OBJECTS\\SHARK\\ride_shark.ini", 1.0f},
};
constexpr int kKindCount = 4;
constexpr const char* kEmptyPresetName = "b_none";

constexpr std::uint16_t kBirdCategory = 4;
// The bird touches bubbles, which knock it out.
constexpr std::uint16_t kBirdTouchMask = 0x400;
// A knocked-out bird starts falling at this speed and gains kFallGravity each tick in view: 5
// becomes 6 after 100 ticks.
constexpr float kFallSpeed = 5.0f;
constexpr float kFallDamping = 0.98f;
constexpr float kFallGravity = 0.01f;
constexpr float kPi = 3.1415927f;
constexpr float kBombGravity = 0.3f;
constexpr float kBombDamping = 0.98f;
constexpr std::uint8_t kBombBlast = 4;

// One shared preset with default values stands in for a missing one, so callers can read fields
// without a null test.
const cBirdPreset& NoPreset() {
  static const cBirdPreset preset;
  return preset;
}
const cBirdPreset& Preset(const cBirdPreset* preset) { return preset != nullptr ? *preset : NoPreset(); }

}  // namespace

const char* BirdPresetName(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].name : nullptr; }
const char* BirdIniPath(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].ini : nullptr; }

void cBirdPreset::Read(const char* name, const char* iniPath) {
  cEnemyPreset::Read(name, iniPath);
  ReadAnimDesc(iniPath, "fly_empty", mAnims[kBirdFlyEmpty]);
  ReadAnimDesc(iniPath, "fly_bomb", mAnims[kBirdFlyBomb]);
  ReadAnimDesc(iniPath, "sleep", mAnims[kBirdSleep]);
  mStartVelocity = ReadPresetFloat(iniPath, "param", "start_velocity");
  mStartAccel = ReadPresetFloat(iniPath, "param", "start_accel");
  mIdleDamp = ReadPresetFloat(iniPath, "param", "idle_damp");
  char bomb[kTextureNameLength + 1] = {};
  // A missing or empty name, or no texture cache, leaves mBomb unassigned here. A bird whose
  // BombImage is null flies its passes empty.
  if (IniGetString(iniPath, "param", "bomb", bomb, static_cast<int>(sizeof bomb)) && bomb[0] != '\0' &&
      gTextureCache != nullptr) {
    mBomb = gTextureCache->GetImage(bomb, false);
  }
  ReadPresetName(iniPath, "sound", "stun", mStunSound);
  ReadPresetName(iniPath, "sound", "attack", mAttackSound);
  ReadPresetName(iniPath, "sound", "fly", mFlySound);
}

Image* cBirdPreset::BombImage() const { return mBomb != nullptr ? mBomb->mImage : nullptr; }

cBirdPreset* GetBirdPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath) {
  return FindOrAppendPreset<cBirdPreset>(presets, name, iniPath);
}

// The handle goes away with the bird, so a sound still looping has to be stopped first.
cBombBird::~cBombBird() { StopLoopedSound(mFlySound); }

bool cBombBird::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 139: TransferU8(read, text, stream, mKind); return true;
    case 140: TransferU16(read, text, stream, mWait); return true;
    case 141: TransferU16(read, text, stream, mPeriod); return true;
    default: break;
  }
  return cEnemyUnit::Transfer(tag, read, text, stream, type);
}

// Both pointers name the same preset: mPreset for the base class, mBirdPreset for the fields a
// bird adds. Without a context both are null.
void cBombBird::LoadPreset(const char* name, const char* iniPath) {
  cContext* context = Context();
  mBirdPreset = context != nullptr ? GetBirdPreset(name, context->mPresets, iniPath) : nullptr;
  mPreset = mBirdPreset;
}

void cBombBird::Init() {
  cEnemyUnit::Init();
  mCategory = kBirdCategory;
  mTouchMask = kBirdTouchMask;
  mSolidMask = 0;
  // mKind is unsigned, so the upper bound is the one test needed before indexing the table.
  if (mKind < kKindCount) {
    LoadPreset(kKinds[mKind].name, kKinds[mKind].ini);
    if (kKinds[mKind].scale != 1.0f) SetScale(kKinds[mKind].scale);
  } else {
    LoadPreset(kEmptyPresetName, "");
  }
  if (mBirdPreset != nullptr) SetAnimationTable(mBirdPreset->mAnims);
  mFlySound.mEntry = nullptr;
  const cBirdPreset& p = Preset(mBirdPreset);
  if (p.mFlySound[0] != '\0') {
    // The variant is picked once here, so a bird keeps the same flying sound through its later
    // passes.
    if (SoundEntry* entry = FindSoundEntry(gSoundTable, p.mFlySound)) mFlySound.mEntry = PickLinkedSound(entry);
  }
  mInPass = false;
  mHasBomb = true;
  mTickLimit = 0;
  // The sign of the range sets the flight direction for good; 0 counts as leftwards.
  mDirection = mPatrolRangeX > 0 ? 1.0f : -1.0f;
}

// The first pass starts at once; mWait applies between later passes.
void cBombBird::Reset() {
  cEnemyUnit::Reset();
  StartPass();
}

// Swings about the start height. With period 2000 and range 100, phase 1000 lies 100 below the
// start and phase 3000 lies 100 above it. mPeriod must not be 0, which the callers check.
float cBombBird::PathY() const {
  return mStart.mY + std::fabs(static_cast<float>(mPatrolRangeY)) *
                         std::sin(static_cast<float>(mPhase) * kPi / static_cast<float>(mPeriod));
}

// Two periods make one full sine wave, so the phase is reduced to that length; with period 0 it is
// stored as given.
void cBombBird::SetPhase(std::uint32_t phase) {
  mPhase = mPeriod != 0 ? phase % (2u * mPeriod) : phase;
}

void cBombBird::StartPass() {
  const cBirdPreset& p = Preset(mBirdPreset);
  const FPoint viewMin = mLevel != nullptr ? mLevel->mViewMin : FPoint{0, 0};
  const FPoint viewMax = mLevel != nullptr ? mLevel->mViewMax : FPoint{0, 0};
  if (mDirection > 0) {
    // Puts the box's right edge on the view's left edge: view 1000, box offset -20 and width 40
    // give x 980, and 980 - 20 + 40 is 1000 again. The other branch mirrors this on the right.
    mX = viewMin.mX - (mBoxX + mBoxW);
    mVelocity.mX = p.mStartVelocity;
  } else {
    mX = viewMax.mX - mBoxX;
    mVelocity.mX = -p.mStartVelocity;
  }
  mVelocity.mY = 0;
  SetFlipX(mDirection > 0);
  mInPass = true;
  mTimer = 0;
  mPhase = mKindValue;
  // Half a wave later the sine has the opposite sign, so a negative range swings upwards first.
  // PathY itself uses the range without its sign.
  if (mPatrolRangeY < 0) mPhase = mKindValue + mPeriod;
  if (mPeriod != 0) mY = PathY();
  // Carrying a bomb needs both its picture and the matching flight animation; lacking either, the
  // bird makes an empty pass.
  mHasBomb = p.BombImage() != nullptr && Has(kBirdFlyBomb);
  if (mHasBomb) {
    mBirdState = kBirdCarrying;
    PlayAnimation(kBirdFlyBomb, true, false, true);
  } else {
    mBirdState = kBirdEmpty;
    PlayAnimation(kBirdFlyEmpty, true, false, true);
  }
  UpdateLoopedSoundAt(mFlySound, SoundOffset(), 1.0f);
}

// Takes the time left of a power-up and returns how much of the normal motion remains: falling
// from 1 to 0 as the effect sets in, 0 in between, and rising back to 1 as it ends. If the length
// were 5000 and the ease time 1000, both 4750 and 250 would give 0.75.
float cBombBird::EaseFactor(std::int32_t t) {
  if (t > kPowerUpLength - kEaseTime && t <= kPowerUpLength) {
    return static_cast<float>(t - (kPowerUpLength - kEaseTime)) / static_cast<float>(kEaseTime);
  }
  if (t < kEaseTime) return static_cast<float>(kEaseTime - t) / static_cast<float>(kEaseTime);
  return 0.0f;
}

void cBombBird::Update() {
  cEnemyUnit::Update();
  if (mBirdState == kBirdKnockedOut) {
    FPoint min;
    FPoint max;
    GetRect(min, max);
    if (mLevel != nullptr && mLevel->IsBoxInView(min, max)) {
      mVelocity.mX *= kFallDamping;
      mVelocity.mY += kFallGravity;
    } else {
      // Clearing the alive flag ends the bird once it has left the view; without a level this
      // happens at once.
      mState &= static_cast<std::uint16_t>(~kStateAlive);
      StopLoopedSound(mFlySound);
    }
    UpdateLoopSoundAt(mFlySound, 1.0f);
    return;
  }
  mTimer += 10;
  const cBirdPreset& p = Preset(mBirdPreset);
  if (!mInPass) {
    // With a wait of 0 no further pass begins. A wait of 3000 is over when the timer reaches 3010.
    if (mWait > 0 && mTimer > mWait) StartPass();
  } else if (mFrozen || mAsleepByPowerUp) {
    mVelocity.mX *= p.mIdleDamp;
    if (mPeriod != 0) {
      // The gap to the path becomes the vertical velocity instead of mY being set directly.
      mVelocity.mY = PathY() - mY;
      cContext* context = Context();
      float f = 0.0f;
      if (context != nullptr) {
        const float freeze = context->IsFreezeActive() ? EaseFactor(context->GetFreezeTimeLeft()) : 0.0f;
        const float sleep = context->IsSleepActive() ? EaseFactor(context->GetSleepTimeLeft()) : 0.0f;
        // With both effects running, the one that leaves more motion decides.
        f = freeze > sleep ? freeze : sleep;
      }
      // The phase is whole, so a slowed step is rounded, halves going to the even number: with f
      // 0.75, phase 100 goes to 108, and 101 goes to 108 too.
      const long step = RoundHalfEven(static_cast<double>(mPhase) + static_cast<double>(f) * 10.0);
      SetPhase(static_cast<std::uint32_t>(step));
    }
  } else {
    // Asked for on each tick, which brings the flight back after OnSleep has put the sleep
    // animation in its place.
    PlayAnimation(mHasBomb && Has(kBirdFlyBomb) ? kBirdFlyBomb : kBirdFlyEmpty, true, false, false);
    if (mPeriod != 0) {
      mVelocity.mY = PathY() - mY;
      SetPhase(mPhase + 10);
    }
    Accelerate(mVelocity.mX, p.mStartAccel * mDirection, p.mStartVelocity);
    // DropBomb clears mHasBomb, so no second bomb falls before StartPass loads a new one.
    if (mHasBomb && IsHeroBelow() && IsShownLongEnough()) {
      DropBomb();
      SetEmpty();
    }
    if (IsPastViewEdge()) {
      mInPass = false;
      // The timer now measures the wait until the next pass.
      mTimer = 0;
      StopLoopedSound(mFlySound);
    }
  }
  UpdateLoopSoundAt(mFlySound, 1.0f);
}

bool cBombBird::IsHeroBelow() const {
  const cHero* hero = Hero();
  if (hero == nullptr) return false;
  FPoint own;
  FPoint ownMax;
  OwnRect(own, ownMax);
  FPoint heroMin;
  FPoint heroMax;
  TargetRect(*hero, heroMin, heroMax);
  // Edges that only touch do not count: with the bird from 100 to 140, a hero from 130 to 160
  // overlaps and one from 60 to 100 does not. The hero's top must also lie below the bird's
  // bottom.
  const bool overlaps = heroMin.mX <= own.mX ? heroMax.mX > own.mX : heroMin.mX < ownMax.mX;
  return overlaps && heroMin.mY > ownMax.mY;
}

// The bomb is used up and the attack sound played even when no projectile could be made. The
// projectile starts with the bird's own velocity, so it flies on in the same direction while it
// falls.
void cBombBird::DropBomb() {
  mHasBomb = false;
  const cBirdPreset& p = Preset(mBirdPreset);
  // The cast gives null if the spawned object is not a cBullet, and the setup is then skipped.
  auto* bomb = mLevel != nullptr ? dynamic_cast<cBullet*>(mLevel->Spawn(kTypeProjectile)) : nullptr;
  if (bomb != nullptr) {
    // The bomb appears right against the bird's box and explodes on contact, so the bird is named
    // as the one to ignore.
    bomb->mIgnored = this;
    bomb->mLayer = mLayer;
    bomb->SetFlagWord(kBulletExplodeOnContact);
    bomb->mTouchMask = kBulletSolidTouch;
    bomb->mSolidMask = kBulletSolidMask;
    Image* image = p.BombImage();
    if (bomb->mProto != nullptr) bomb->mProto->mImage = image;
    // Set before the tile height is read below, so that height is taken with a single row.
    if (image != nullptr) image->SetRows(1);
    bomb->mTickLimit = 0;
    bomb->mAcceleration = {0, kBombGravity};
    bomb->mDamping = {kBombDamping, kBombDamping};
    bomb->mImpactDamping = {1, 1};
    bomb->mOwner = this;
    bomb->mVelocity = mVelocity;
    FPoint min;
    FPoint max;
    OwnRect(min, max);
    const float celH = image != nullptr ? static_cast<float>(image->GetTileHeight()) : 0.0f;
    // Half a cel below the bottom edge: for a bottom at 200 and a cel 20 high the centre is at
    // 210, so the bomb starts where Draw showed it hanging.
    bomb->SetPosition({(min.mX + max.mX) * 0.5f, max.mY + celH * 0.5f});
    bomb->SetSizeRatio(1, 1);
    bomb->mEndBlast = kBombBlast;
    bomb->StartLoopSound("BOMB_FALL");
  }
  PlaySoundAt(p.mAttackSound, 1.0f);
}

void cBombBird::SetEmpty() {
  mBirdState = kBirdEmpty;
  PlayAnimation(kBirdFlyEmpty, true, false, true);
}

// Tests the edge the bird is flying towards, and its whole box must be beyond it. The edge it
// enters from is not tested, so a bird that has just been placed outside the view does not end its
// pass.
bool cBombBird::IsPastViewEdge() const {
  if (mLevel == nullptr) return false;
  FPoint min;
  FPoint max;
  OwnRect(min, max);
  if (mDirection > 0) return mLevel->mViewMax.mX < min.mX;
  return mLevel->mViewMin.mX > max.mX;
}

// Between passes the box is reported at the start place, not where the last pass ended.
void cBombBird::GetWorldBox(FPoint& min, FPoint& max) const {
  const FPoint at = mInPass ? FPoint{mX, mY} : mStart;
  min = {at.mX + mBoxX, at.mY + mBoxY};
  max = {min.mX + mBoxW, min.mY + mBoxH};
}

bool cBombBird::IsInActiveArea() {
  // A pass begins and ends outside the view, so the bird stays active there until the pass is
  // over.
  if (mInPass) return true;
  return cUnit::IsInActiveArea();
}

void cBombBird::Deactivate() {
  // A falling bird that is deactivated is ended here, so it does not come back in mid-fall.
  if (mBirdState == kBirdKnockedOut) mState &= static_cast<std::uint16_t>(~kStateAlive);
  StopLoopedSound(mFlySound);
}

// Callers check for kBirdKnockedOut first, so the items fall once. With category and masks at 0
// the falling body takes no further part in contacts.
void cBombBird::DropOut() {
  mBirdState = kBirdKnockedOut;
  DropItems();
  mVelocity.mY = kFallSpeed;
  mCategory = 0;
  mTouchMask = 0;
  mSolidMask = 0;
}

// The amount does not decide the outcome: the first hit knocks the bird out, and later ones are
// refused with false.
bool cBombBird::Hit(float amount, cInstance* source, FPoint push, int share) {
  if (mBirdState == kBirdKnockedOut) return false;
  cEnemyUnit::Hit(amount, source, push, share);
  DropOut();
  PlaySoundAt(Preset(mBirdPreset).mStunSound, 1.0f);
  return true;
}

void cBombBird::OnFreeze() {
  // A bird with a sleep animation stays in the air and is slowed by Update; one without it falls.
  if (!Has(kBirdSleep) && mBirdState != kBirdKnockedOut) DropOut();
  cEnemyUnit::OnFreeze();
}

void cBombBird::OnSleep() {
  if (Has(kBirdSleep)) {
    PlayAnimation(kBirdSleep, true, false, false);
  } else if (mBirdState != kBirdKnockedOut) {
    DropOut();
  }
}

void cBombBird::Draw() {
  if (!mInPass) return;
  cEnemyUnit::Draw();
  Image* bomb = Preset(mBirdPreset).BombImage();
  if (!mHasBomb || bomb == nullptr) return;
  // The bomb hangs one cel wide and high below the own box, drawn with the bird's colours,
  // layer and prototype flags: the box is borrowed for the one quad.
  FPoint min;
  FPoint max;
  OwnRect(min, max);
  const float w = static_cast<float>(bomb->GetTileWidth());
  const float h = static_cast<float>(bomb->GetTileHeight());
  // Position, size and angle are saved because the box also serves the hero and view tests;
  // leaving the bomb's values in it would shift those.
  const float boxX = mBoxX;
  const float boxY = mBoxY;
  const float boxW = mBoxW;
  const float boxH = mBoxH;
  const float angle = mAngle;
  // The box is relative to the object's position, hence the subtraction. For an own box from 100
  // to 140, a cel 16 wide and mX 120, the offset is -8 and the bomb spans 112 to 128.
  mBoxX = (min.mX + max.mX) * 0.5f - w * 0.5f - mX;
  mBoxY = max.mY - mY;
  mBoxW = w;
  mBoxH = h;
  // The bomb hangs straight even when the bird is tilted.
  mAngle = 0;
  DrawTinted([this, bomb] { DrawImage(bomb, 0, false); });
  mBoxX = boxX;
  mBoxY = boxY;
  mBoxW = boxW;
  mBoxH = boxH;
  mAngle = angle;
}

}  // namespace Wexo
