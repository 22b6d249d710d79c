/*
 * Runs a trap through a cycle of phases driven by one timer, which Update raises by 10 per tick
 * and which the phase changes that start a wait set back to 0. CreatePart spawns a bullet into
 * mNewPart, Move hands it over to mCurrentPart, and growing, shaking and Launch work on that
 * second pointer. After a launch the trap either lets the part go and waits for the next one at
 * once, or keeps its pointer until Forget reports the part gone. Rearm chooses between the short
 * wait and the pause between bursts, and EndWait closes both by creating the next part.
 */
#include "game/enemies/cTrap.h"

#include <cstdio>
#include <cstdlib>

#include "game/core/GameRandom.h"
#include "game/core/TextureCache.h"
#include "game/enemies/cEnemyPreset.h"
#include "game/objects/cBullet.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr const char* kTrapIni = "DATA\\OBJECTS\\TRAP\\trap.ini";
constexpr const char* kSections[kTrapKindCount] = {"acid",         "forest_cone", "lava_cone", "lava_volcano",
                                                   "icecle",       "snow_volcano", "bullet",   "kaktus"};

struct TrapExtras {
  std::uint8_t endBlast;
  std::uint8_t impactBlast;
  // A negative slot: no trail.
  int trailSlot;
  float trailRate;
  std::int32_t trailLife;
  std::int32_t trailSpread;
};

// Indexed by mKind, so the rows must stay in the order of kSections.
constexpr TrapExtras kExtras[kTrapKindCount] = {
    {9, 0, TrapAcidTemplate, 30, 300, 100},
    {0, 8, -1, 0, 0, 0},
    {7, 0, -1, 0, 0, 0},
    {5, 0, TrapLavaTemplate, 30, 300, 100},
    {6, 0, -1, 0, 0, 0},
    {0, 0, -1, 0, 0, 0},
    {0, 0, -1, 0, 0, 0},
    {10, 0, TrapKaktusTemplate, 70, 200, 200},
};

// Speeds and accelerations of the map record are hundredths of a pixel per tick.
constexpr float kHundredths = 100.0f;
constexpr std::uint32_t kPartTickLimit = 300;
constexpr float kSpinSpeed = 20.0f;
constexpr std::int32_t kTrailDelay = 200;
constexpr float kTrailRadius = 8.0f;

}  // namespace

cTrap::cTrap() {
  mVelocity = {0, 0};
  mTicksOutside = 0;
  mTickLimit = 0;
  mCategory = 0;
}

// The same switch serves reading and writing, and a tag not listed here goes on to cUnit.
bool cTrap::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 145: TransferU8(read, text, stream, mKind); return true;
    case 128: TransferS16(read, text, stream, mTriggerRangeX); return true;
    case 129: TransferS16(read, text, stream, mTriggerRangeY); return true;
    case 126: TransferS16(read, text, stream, mShakeX); return true;
    case 127: TransferS16(read, text, stream, mShakeY); return true;
    case 115: TransferU8(read, text, stream, mSpin); return true;
    case 116: TransferU8(read, text, stream, mBounce); return true;
    case 130: TransferU8(read, text, stream, mKeepPart); return true;
    case 135: TransferU8(read, text, stream, mKickable); return true;
    case 120: TransferS32(read, text, stream, mRearmDelay); return true;
    case 121: TransferS32(read, text, stream, mGrowTime); return true;
    case 123: TransferS32(read, text, stream, mShakeTime); return true;
    case 119: TransferS32(read, text, stream, mTriggerTime); return true;
    case 124: TransferS16(read, text, stream, mLaunchX); return true;
    case 125: TransferS16(read, text, stream, mLaunchY); return true;
    case 133: TransferS16(read, text, stream, mRandomX); return true;
    case 134: TransferS16(read, text, stream, mRandomY); return true;
    case 112: TransferS16(read, text, stream, mAccelX); return true;
    case 113: TransferS16(read, text, stream, mAccelY); return true;
    case 117: TransferS16(read, text, stream, mMaxSpeed); return true;
    case 122: TransferS32(read, text, stream, mFuse); return true;
    case 131: TransferU16(read, text, stream, mBurstCount); return true;
    case 132: TransferU32(read, text, stream, mPauseTime); return true;
    default: break;
  }
  return cUnit::Transfer(tag, read, text, stream, type);
}

void cTrap::ReadKindSounds(const char* section) {
  ReadPresetName(kTrapIni, section, "shake", mShakeSound);
  ReadPresetName(kTrapIni, section, "charge", mChargeSound);
  ReadPresetName(kTrapIni, section, "fall", mFallSound);
  ReadPresetName(kTrapIni, section, "land", mLandSound);
  ReadPresetName(kTrapIni, section, "start", mStartSound);
}

// The first part skips the growing phase. CreatePart gives it size 0 when there is a grow time, so
// the size is set to full at the end; without that the armed part would stay at size 0.
void cTrap::Init() {
  InitWithStartPosition();
  mBurstLeft = mBurstCount;
  mNewPart = nullptr;
  mCurrentPart = nullptr;
  if (mKind < kTrapKindCount) ReadKindSounds(kSections[mKind]);
  CreatePart();
  mTimer = 0;
  mPhase = kTrapArmed;
  if (mNewPart != nullptr) mNewPart->SetSizeRatio(1, 1);
}

FPoint cTrap::BoxCentre() const { return GetCenter(); }

// Leaves the new part in mNewPart, or null if the spawn fails, which the later phases check for.
// The part is set up at rest, with no speed, acceleration or tick limit; Launch fills these in.
void cTrap::CreatePart() {
  auto* part = mLevel != nullptr ? dynamic_cast<cBullet*>(mLevel->Spawn(kTypeProjectile)) : nullptr;
  mNewPart = part;
  if (part == nullptr) return;
  part->mIgnored = nullptr;
  part->mLayer = mLayer;
  std::uint32_t flags = kBulletGhost | kBulletStays;
  if (mSpin != 0) flags |= kBulletSpin;
  // A part either bounces or explodes on contact, one of the two in every case.
  flags |= mBounce != 0 ? kBulletBounceDecay : kBulletExplodeOnContact;
  if (mKickable != 0) flags |= kBulletKickable;
  part->SetFlags(flags);
  if (mProto != nullptr && mProto->mImageName[0] != '\0' && part->mProto != nullptr && gTextureCache != nullptr) {
    TextureCacheEntry* entry = gTextureCache->GetImage(mProto->mImageName, false);
    Image* image = entry != nullptr ? entry->mImage : nullptr;
    part->mProto->mImage = image;
    if (image != nullptr && mProto->mFrameCount != 0) image->SetRows(mProto->mFrameCount);
  }
  part->mTickLimit = 0;
  part->mMaxSpeed = static_cast<float>(mMaxSpeed) / kHundredths;
  part->mAcceleration = {0, 0};
  part->mCelW = mBoundW;
  part->mCelH = mBoundH;
  part->mOwner = this;
  part->mVelocity = {0, 0};
  part->SetPosition(BoxCentre());
  if ((ProtoFlags() & kProtoFlipX) != 0 && part->mProto != nullptr) part->mProto->mFlags |= kProtoFlipX;
  if (mKind == kTrapIcicle) part->mPivot = {0, mBoundH / 2};
  // A part that grows starts at size 0 and is scaled up by Update.
  if (mGrowTime > 0) {
    part->SetSizeRatio(0, 0);
  } else {
    part->SetSizeRatio(1, 1);
  }
}

// With no new part waiting it returns early, so that the current part is not replaced by null.
void cTrap::Move() {
  if (mNewPart == nullptr) return;
  mCurrentPart = mNewPart;
  mNewPart = nullptr;
}

// A delay of 0 or less ends the trap here, because Update does nothing in the finished phase.
void cTrap::PartGone() {
  if (mRearmDelay > 0) {
    Rearm();
  } else {
    mPhase = kTrapFinished;
  }
}

// Drops the pointers to an object that is going away. Losing the current part also counts as the
// end of its cycle; a part the trap has already let go matches neither pointer and so does not
// re-arm it a second time.
void cTrap::Forget(cInstance* object) {
  if (object == nullptr) return;
  if (object == mNewPart) mNewPart = nullptr;
  if (object == mCurrentPart) {
    mCurrentPart = nullptr;
    PartGone();
  }
}

// A growing part is finished at once and armed. A shaking part is given up, and its pointer is
// cleared before PartGone so that a later Forget for the same object does not re-arm again.
void cTrap::Deactivate() {
  if (mPhase == kTrapGrowing) {
    if (mCurrentPart != nullptr) mCurrentPart->SetSizeRatio(1, 1);
    if (mNewPart != nullptr) mNewPart->SetSizeRatio(1, 1);
    mPhase = kTrapArmed;
    mTimer = 0;
  }
  if (mPhase == kTrapShaking && mCurrentPart != nullptr) {
    mCurrentPart->mState &= static_cast<std::uint16_t>(~kStateAlive);
    mCurrentPart = nullptr;
    PartGone();
  }
}

// Built from the start position: with mStart.mX 200, a local minimum of -16 and a range of 100 the
// box begins at x 84.
void cTrap::GetWorldBox(FPoint& min, FPoint& max) const {
  const float rx = static_cast<float>(mTriggerRangeX);
  const float ry = static_cast<float>(mTriggerRangeY);
  min = {mStart.mX + mLocalMin.mX - rx, mStart.mY + mLocalMin.mY - ry};
  max = {mStart.mX + mLocalMax.mX + rx, mStart.mY + mLocalMax.mY + ry};
}

// Time is checked first and needs no hero; a trigger time of 0 or less turns it off. Nearness
// needs both distances strictly below their ranges, so a range of 0 on one axis alone also rules
// it out. The distance runs from the corner of the hero's box, its position plus offset, to the
// trap's centre.
bool cTrap::IsTriggered() const {
  if (mTriggerTime > 0 && mTimer > static_cast<std::uint32_t>(mTriggerTime)) return true;
  if (mTriggerRangeX == 0 && mTriggerRangeY == 0) return false;
  const cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  const cHero* hero = context != nullptr ? context->mHero : nullptr;
  if (hero == nullptr) return false;
  FPoint offset;
  FPoint size;
  hero->GetBox(offset, size);
  const FPoint position = hero->GetPosition();
  const FPoint centre = BoxCentre();
  const long dx = RoundHalfEven(static_cast<double>(position.mX + offset.mX - centre.mX));
  const long dy = RoundHalfEven(static_cast<double>(position.mY + offset.mY - centre.mY));
  return std::labs(dx) < mTriggerRangeX && std::labs(dy) < mTriggerRangeY;
}

// Counts a burst down and refills it when the pause starts. With mBurstCount 3 the counter goes 2,
// 1, 0 over three calls and the fourth call begins the pause. A count of 0 means no pauses at all.
void cTrap::Rearm() {
  mTimer = 0;
  if (mBurstCount == 0) {
    mPhase = kTrapRearmWait;
  } else if (mBurstLeft > 0) {
    --mBurstLeft;
    mPhase = kTrapRearmWait;
  } else {
    mPhase = kTrapPause;
    mBurstLeft = mBurstCount;
  }
}

void cTrap::EndWait(std::uint32_t wait) {
  // The wait must be exceeded, not just reached: a wait of 500 ends at timer 510.
  if (mTimer <= wait) return;
  CreatePart();
  mTimer = 0;
  if (mGrowTime > 0) {
    mPhase = kTrapGrowing;
    PlaySoundAt(mChargeSound, 1.0f);
  } else {
    mPhase = kTrapArmed;
  }
}

void cTrap::Update() {
  // A trap triggered on its first awake tick would otherwise launch before it holds a part.
  Move();
  mTimer += 10;
  switch (mPhase) {
    case kTrapPause: EndWait(mPauseTime); break;
    // A delay of -1 turns into 4294967295 here, which the 32-bit timer cannot exceed, so such a
    // trap makes no further part.
    case kTrapRearmWait: EndWait(static_cast<std::uint32_t>(mRearmDelay)); break;
    case kTrapGrowing:
      if (mTimer <= static_cast<std::uint32_t>(mGrowTime)) {
        // With a grow time of 400 and the timer at 100 the part is drawn at a quarter of its size.
        const float t = static_cast<float>(mTimer) / static_cast<float>(mGrowTime);
        if (mCurrentPart != nullptr) mCurrentPart->SetSizeRatio(t, t);
      } else {
        if (mCurrentPart != nullptr) mCurrentPart->SetSizeRatio(1, 1);
        mPhase = kTrapArmed;
        mTimer = 0;
      }
      break;
    case kTrapArmed:
      if (!IsTriggered()) break;
      if (mShakeTime > 0) {
        mPhase = kTrapShaking;
        mTimer = 0;
        PlaySoundAt(mShakeSound, 1.0f);
      } else {
        Launch();
      }
      break;
    case kTrapShaking:
      // The cast to 64 bits keeps the comparison of the unsigned timer with the signed time
      // correct for negative times. The default of 2000 is reached on the 200th tick of shaking.
      if (static_cast<std::int64_t>(mTimer) >= mShakeTime) {
        Launch();
      } else if (mCurrentPart != nullptr && mLevel != nullptr) {
        // Each jitter starts from the box centre and not from the last position, so the part does
        // not drift away.
        const FPoint centre = BoxCentre();
        const float jx = mLevel->RandomFloat(static_cast<float>(mShakeX));
        const float jy = mLevel->RandomFloat(static_cast<float>(mShakeY));
        mCurrentPart->SetPosition({centre.mX + jx, centre.mY + jy});
      }
      break;
    default: break;
  }
}

// The phase is set to launched first because Rearm, near the end, may replace it with a wait. With
// mKeepPart set the trap stays launched until Forget names the part.
void cTrap::Launch() {
  mPhase = kTrapLaunched;
  cBullet* part = mCurrentPart;
  if (part == nullptr) return;
  if (mSpin != 0) {
    std::uint32_t r = 0;
    if (cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr) {
      // The context's own seed, stepped as the program's generator steps.
      GameRandom seed;
      seed.mState = static_cast<std::uint32_t>(context->mRandomSeed);
      // A drawn value of 16384 gives an angle of 135; without a context r stays 0 and the angle is
      // 90. The stepped seed is written back so that the next launch draws another value.
      r = static_cast<std::uint32_t>(seed.Next());
      context->mRandomSeed = static_cast<std::int32_t>(seed.mState);
    }
    part->mSpinAngle = 90.0f + 90.0f * static_cast<float>(r) / 32768.0f;
    part->mSpinSpeed = kSpinSpeed;
  }
  // The first draw serves the vertical speed and the second the horizontal one, so swapping them
  // changes the paths that follow from a given seed.
  const std::int32_t s1 = gGameRandom.NextSigned();
  const std::int32_t s2 = gGameRandom.NextSigned();
  // With mLaunchY 500, mRandomY 200 and a draw of 16384 this is 600, which becomes 6 pixels per
  // tick below.
  const std::int32_t vy = mLaunchY + s1 * mRandomY / 32768;
  const std::int32_t vx = mLaunchX + s2 * mRandomX / 32768;
  part->mVelocity = {static_cast<float>(vx) / kHundredths, static_cast<float>(vy) / kHundredths};
  // Puts the part back on the centre, undoing the last jitter of the shaking.
  part->SetPosition(BoxCentre());
  part->mAcceleration = {static_cast<float>(mAccelX) / kHundredths, static_cast<float>(mAccelY) / kHundredths};
  part->mFuse = mFuse;
  part->mTickLimit = kPartTickLimit;
  std::uint32_t flags = part->mFlags;
  // CreatePart set kBulletStays; it survives the launch only for a kept part of a trap that has no
  // re-arm delay.
  if (mRearmDelay > 0 || mKeepPart == 0) flags &= ~static_cast<std::uint32_t>(kBulletStays);
  flags |= kBulletReleased;
  if (mKeepPart == 0) flags |= kBulletFuseFromLaunch;
  part->SetFlags(flags);
  part->StartLoopSound(mFallSound);
  std::snprintf(part->mImpactSound, sizeof part->mImpactSound, "%s", mLandSound);
  if (mKind < kTrapKindCount) {
    const TrapExtras& extras = kExtras[mKind];
    part->mEndBlast = extras.endBlast;
    part->mImpactBlast = extras.impactBlast;
    if (extras.trailSlot >= 0 && extras.trailSlot < kEmitterTemplateCount) {
      if (ParticleEmitter* trail = part->AddEmitter()) {
        EmitterArea position;
        position.SetRing(part->mX, part->mY, kTrailRadius, 0, 1, 1);
        EmitterArea velocity;
        velocity.SetRing(0, 0, 1, 0, 1, 1);
        trail->mOwnerSystem = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
        trail->Start(-1, position, velocity, extras.trailRate, EmitterTemplateTable[extras.trailSlot],
                     extras.trailLife, extras.trailSpread, kTrailDelay);
      }
    }
  }
  // Lets go of the part while it is still flying, so the next wait runs from the launch and not
  // from the part's end.
  if (mKeepPart == 0) {
    mCurrentPart = nullptr;
    Rearm();
  }
  PlaySoundAt(mStartSound, 1.0f);
}

}  // namespace Wexo
