/*
 * Runs swimming and flying enemies as a state machine whose output is a velocity per tick. Init
 * picks a preset by kind number, and Reset turns the level's values into a patrol band, a facing,
 * a start state and a phase on a sine curve. Update then picks the animation and calls StepTilt,
 * FollowDepth and StepState in that order, so a leap started in StepState builds on the depth
 * speed already chosen. Turning and snapping are animations laid over the state, not states of
 * their own. A knocked-out fish falls until it is out of view.
 */
#include "game/enemies/cFishWarrior.h"

#include <algorithm>
#include <cmath>

#include "game/effects/Explosions.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

struct FishKind {
  const char* name;
  const char* ini;
  // 0 leaves the scale as it is.
  float scale;
};

// The row number is the kind that level data stores under tag 139, so moving a row would turn
// existing fish into others. kKindCount has to follow the number of rows.
constexpr FishKind kKinds[] = {
    {"f_fish", "data\\objects\\fish\\fish.ini", 0.9f},
    {"f_shark", "data\\objects\\shark\\shark.ini", 0.0f},
    {"f_bird", "data\\objects\\fly_bird\\fly_bird.ini", 0.0f},
    {"f_jump_fish", "data\\objects\\fish\\jump_fish.ini", 1.0f},
    {"f_kamkadze", "data\\objects\\fly_bird\\kamikaze.ini", 0.65f},
};
constexpr int kKindCount = 5;
constexpr const char* kEmptyPresetName = "f_none";

constexpr std::uint16_t kFishCategory = 4;
// Bubbles knock the fish out; the wall categories 0x20 and 0x40 are added for the kinds that
// blow up on walls.
constexpr std::uint16_t kFishTouchMask = 0x400;
constexpr std::uint16_t kWallCategories = 0x60;
constexpr float kFallSpeed = 5.0f;
constexpr float kPi = 3.1415927f;
constexpr std::uint8_t kWallBlast = 4;

// Stands in for a missing preset: its fish fields are zero, so methods can read them through
// Preset() without a null test.
const cFishPreset& NoPreset() {
  static const cFishPreset preset;
  return preset;
}
const cFishPreset& Preset(const cFishPreset* preset) { return preset != nullptr ? *preset : NoPreset(); }

int SignOf(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

const char* FishPresetName(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].name : nullptr; }
const char* FishIniPath(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].ini : nullptr; }

void cFishPreset::Read(const char* name, const char* iniPath) {
  cEnemyPreset::Read(name, iniPath);
  ReadAnimDesc(iniPath, "idle", mAnims[kFishIdle]);
  ReadAnimDesc(iniPath, "swim", mAnims[kFishSwim]);
  ReadAnimDesc(iniPath, "attack", mAnims[kFishAttack]);
  ReadAnimDesc(iniPath, "sleep", mAnims[kFishSleep]);
  ReadAnimDesc(iniPath, "turn", mAnims[kFishTurn]);
  const char* param = "param";
  mMoveDampX = ReadPresetFloat(iniPath, param, "move_damp_x");
  mDelayDampX = ReadPresetFloat(iniPath, param, "delay_damp_x");
  mVelocityX = ReadPresetFloat(iniPath, param, "velocity_x");
  mVelocityY = ReadPresetFloat(iniPath, param, "velocity_y");
  mMaxVelocityX = ReadPresetFloat(iniPath, param, "max_velocity_x");
  mMaxVelocityY = ReadPresetFloat(iniPath, param, "max_velocity_y");
  mBoostX = ReadPresetFloat(iniPath, param, "boost_x");
  mMaxBoostX = ReadPresetFloat(iniPath, param, "max_boost_x");
  mDampY = ReadPresetFloat(iniPath, param, "damp_y");
  mAttackDist = ReadPresetFloat(iniPath, param, "attack_dist");
  mDamageOnContact = ReadPresetByte(iniPath, param, "damage_on_contact");
  mDamageOnJump = ReadPresetByte(iniPath, param, "damage_on_jump");
  mTerrainExpl = ReadPresetByte(iniPath, param, "terrain_expl");
  mDeltaJumpAttack = static_cast<std::int16_t>(ReadPresetInt(iniPath, param, "delta_jump_attack"));
  mImpulseJumpX = ReadPresetFloat(iniPath, param, "impulse_jump_x");
  mImpulseJumpY = ReadPresetFloat(iniPath, param, "impulse_jump_y");
  mStartJump = ReadPresetFloat(iniPath, param, "start_jump");
  mFinishJump = ReadPresetFloat(iniPath, param, "finish_jump");
  mJumpDampX = ReadPresetFloat(iniPath, param, "jump_damp_x");
  mJumpDampY = ReadPresetFloat(iniPath, param, "jump_damp_y");
  mCanJumpAttack = ReadPresetByte(iniPath, param, "can_jump_attack");
  mCanJumpRotate = ReadPresetByte(iniPath, param, "can_jump_rotate");
  ReadPresetName(iniPath, "sound", "fly", mFlySound);
  ReadPresetName(iniPath, "sound", "stun", mStunSound);
  ReadPresetName(iniPath, "sound", "attack", mAttackSound);
  ReadPresetName(iniPath, "sound", "jump", mJumpSound);
}

cFishPreset* GetFishPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath) {
  return FindOrAppendPreset<cFishPreset>(presets, name, iniPath);
}

cFishWarrior::~cFishWarrior() { StopLoopedSound(mFlySound); }

bool cFishWarrior::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 139: TransferU8(read, text, stream, mKind); return true;
    case 140: TransferU16(read, text, stream, mWait); return true;
    case 141: TransferU16(read, text, stream, mPeriod); return true;
    case 142: TransferU16(read, text, stream, mBoostReach); return true;
    case 67: TransferU16(read, text, stream, mJumpPower); return true;
    case 146: TransferS16(read, text, stream, mJumpHeight); return true;
    default: break;
  }
  return cEnemyUnit::Transfer(tag, read, text, stream, type);
}

void cFishWarrior::LoadPreset(const char* name, const char* iniPath) {
  cContext* context = Context();
  mFishPreset = context != nullptr ? GetFishPreset(name, context->mPresets, iniPath) : nullptr;
  mPreset = mFishPreset;
}

// The preset has to be loaded before the animation table and the fly sound can be taken from it. A
// kind of 5 or more asks for the f_none preset instead.
void cFishWarrior::Init() {
  cEnemyUnit::Init();
  if (mKind < kKindCount) {
    LoadPreset(kKinds[mKind].name, kKinds[mKind].ini);
    if (kKinds[mKind].scale != 0.0f) SetScale(kKinds[mKind].scale);
  } else {
    LoadPreset(kEmptyPresetName, "");
  }
  if (mFishPreset != nullptr) SetAnimationTable(mFishPreset->mAnims);
  mFlySound.mEntry = nullptr;
  const cFishPreset& p = Preset(mFishPreset);
  if (p.mFlySound[0] != '\0') {
    if (SoundEntry* entry = FindSoundEntry(gSoundTable, p.mFlySound)) mFlySound.mEntry = PickLinkedSound(entry);
  }
}

float cFishWarrior::Amplitude() const { return std::fabs(static_cast<float>(mPatrolRangeY)); }

void cFishWarrior::Reset() {
  cEnemyUnit::Reset();
  const cFishPreset& p = Preset(mFishPreset);
  // mKindValue serves twice: as the delay StepState compares with mTimer, and further down as the
  // phase the bob starts from.
  if (mKindValue > 0) {
    PlayAnimation(IdleOrSwim(), true, false, true);
    mFishState = kFishDelayed;
  } else if (CanSwim()) {
    mFishState = kFishSwimming;
    PlayAnimation(kFishSwim, true, false, true);
  } else {
    mFishState = kFishIdling;
    PlayAnimation(IdleOrSwim(), true, false, true);
  }
  mTimer = 0;
  mCategory = kFishCategory;
  mTouchMask = kFishTouchMask;
  mSolidMask = 0;
  if (p.mTerrainExpl != 0) {
    mTouchMask = kFishTouchMask | kWallCategories;
    mSolidMask = kWallCategories;
  }
  mDangerous = p.mDamageOnContact != 0;
  // The sign of the range says on which side of home the band lies, and the fish starts facing
  // into it. With home at 500, a range of -200 gives a band from 300 to 500 and direction -1.
  if (mPatrolRangeX < 0) {
    mDirection = -1;
    mMinX = mStart.mX + static_cast<float>(mPatrolRangeX);
    mMaxX = mStart.mX;
  } else {
    mDirection = 1;
    mMinX = mStart.mX;
    mMaxX = mStart.mX + static_cast<float>(mPatrolRangeX);
  }
  SetFlipX(mDirection > 0);
  mVelocity = {0, 0};
  mLeapStartY = 0;
  mResync = false;
  mPhase = mKindValue;
  // A full sine cycle is 2 * mPeriod, so adding mPeriod mirrors the curve: with mKindValue 0 the
  // fish sets out towards smaller mY instead of larger.
  if (mPatrolRangeY < 0) mPhase = mKindValue + mPeriod;
  if (mPeriod != 0) {
    mY = mStart.mY + Amplitude() * std::sin(static_cast<float>(mPhase) * kPi / static_cast<float>(mPeriod));
  }
  mTilt = 0;
  UpdateLoopedSoundAt(mFlySound, SoundOffset(), 1.0f);
}

bool cFishWarrior::CanSwim() const { return mPatrolRangeX != 0 && Has(kFishSwim); }

bool cFishWarrior::JumpsOnItsOwn() const { return mJumpHeight != 0 && Preset(mFishPreset).mCanJumpAttack == 0; }

// The hero has to be on the side the leap will go to. StepState pushes by mStartJump times the
// sign of mJumpHeight, so the same signs are multiplied here: 0.5 and -120 give 1 * -1 = -1, a
// leap towards smaller mY.
bool cFishWarrior::CanJumpAttack() const {
  const cFishPreset& p = Preset(mFishPreset);
  const cHero* hero = Hero();
  if (p.mCanJumpAttack == 0 || mJumpHeight == 0 || hero == nullptr || !IsShownLongEnough()) return false;
  const float reach = std::fabs(static_cast<float>(mJumpHeight));
  const int side = TargetInReachY(hero, reach, static_cast<float>(p.mDeltaJumpAttack));
  return side == SignOf(p.mStartJump) * SignOf(static_cast<float>(mJumpHeight));
}

// The tolerance is one tick of vertical speed plus the box height: with home at 300, a middle of
// 330, a height of 40 and a speed of 2, 30 < 42 holds. It matters because StartJump takes the
// current depth as the landing line.
bool cFishWarrior::IsNearHome() const {
  const float middle = mY + mBoundY + mBoundH / 2;
  return std::fabs(mStart.mY - middle) < std::fabs(mVelocity.mY) + mBoundH;
}

bool cFishWarrior::IsTurning() const { return mAnimIndex == kFishTurn && mPlayer.mLoopCount == 0; }

void cFishWarrior::SetIdle(bool forced) {
  mTimer = 0;
  mFishState = kFishIdling;
  PlayAnimation(IdleOrSwim(), true, false, forced);
}

void cFishWarrior::SetSwim(bool forced) {
  mFishState = kFishSwimming;
  PlayAnimation(SwimOrIdle(), true, false, forced);
}

// Leaves mTimer alone, unlike SetIdle: ResumeState calls this after a turn or a snap, and a wait
// already running must not start over.
void cFishWarrior::SetWait(bool forced) {
  mFishState = kFishWaiting;
  PlayAnimation(IdleOrSwim(), true, false, forced);
}

void cFishWarrior::SetSleep() {
  mFishState = kFishAsleep;
  if (!IsTurning()) PlayAnimation(kFishSleep, true, false, false);
}

// The direction changes at once, so speed already builds the other way, while Update flips the
// sprite when the turn animation has run through. Without that animation the flip happens here.
void cFishWarrior::Turn() {
  mDirection = -mDirection;
  if (Has(kFishTurn)) {
    PlayAnimation(kFishTurn, false, false, false);
  } else {
    SetFlipX(mDirection > 0);
  }
}

// Adds its impulses to the present velocity. mJumpPower is a percentage: an impulse of 8 with
// power 50 and a negative jump height adds 8 * 50 * 0.01 * -1 = -4. mLeapStartY is both the origin
// of the height test and the line the fall ends at.
void cFishWarrior::StartJump() {
  const cFishPreset& p = Preset(mFishPreset);
  mFishState = kFishRising;
  PlayAnimation(SwimOrIdle(), true, false, false);
  mVelocity.mX += p.mImpulseJumpX * mDirection;
  mVelocity.mY += p.mImpulseJumpY * static_cast<float>(mJumpPower) * 0.01f *
                  static_cast<float>(SignOf(static_cast<float>(mJumpHeight)));
  mLeapStartY = mY;
  PlaySoundAt(p.mJumpSound, 1.0f);
}

// Brings back the looping animation that suits the state after a turn or a snap has covered it. A
// knocked-out fish matches no case and stays as it is.
void cFishWarrior::ResumeState() {
  switch (mFishState) {
    case kFishAsleep: SetSleep(); break;
    case kFishIdling: SetIdle(false); break;
    case kFishDelayed:
    case kFishWaiting:
      if (Has(kFishIdle)) {
        SetWait(false);
      } else {
        SetSwim(false);
      }
      break;
    case kFishSwimming:
    case kFishRising:
    case kFishFalling:
      if (CanSwim()) {
        SetSwim(false);
      } else {
        SetIdle(false);
      }
      break;
    default: break;
  }
}

void cFishWarrior::Bob() {
  const float a = Amplitude();
  // After a leap, a freeze or time outside the band the stored phase no longer fits the depth, so
  // it is found again from mY. With a = 40 and mPeriod = 3000, an mY 20 greater than home gives
  // asin(0.5) = pi / 6 and phase 500; 20 less gives -500, which becomes 5500.
  if (mResync) {
    if (a > 0) {
      // Rounding at the band's edge may put the ratio a hair beyond 1.
      const float ratio = std::clamp((mY - mStart.mY) / a, -1.0f, 1.0f);
      long phase = RoundHalfEven(static_cast<double>(std::asin(ratio)) * mPeriod / kPi);
      if (phase < 0) phase += 2L * mPeriod;
      mPhase = static_cast<std::uint32_t>(phase);
    } else {
      mPhase = 0;
    }
    mResync = false;
  }
  if (mPeriod == 0) return;
  mVelocity.mY = mStart.mY + a * std::sin(static_cast<float>(mPhase) * kPi / static_cast<float>(mPeriod)) - mY;
  mPhase = (mPhase + 10) % (2u * mPeriod);
}

void cFishWarrior::FollowDepth() {
  const cFishPreset& p = Preset(mFishPreset);
  const float a = Amplitude();
  mVelocity.mY *= p.mDampY;
  if (mY < mStart.mY - a) {
    // Pushes only if the present speed won't bring the fish back into the band this tick, which
    // limits overshooting. With the edge at 260 and mY at 250, a speed of 4 gets a push and 12
    // doesn't.
    if (mY + mVelocity.mY < mStart.mY - a) Accelerate(mVelocity.mY, p.mVelocityY, p.mMaxVelocityY);
    mResync = true;
    return;
  }
  if (mY > mStart.mY + a) {
    if (mY + mVelocity.mY > mStart.mY + a) Accelerate(mVelocity.mY, -p.mVelocityY, p.mMaxVelocityY);
    mResync = true;
    return;
  }
  if (mFrozen || mAsleepByPowerUp) {
    mResync = true;
    return;
  }
  Bob();
}

// The slope is taken against mMaxVelocityX, not the real horizontal speed. A vertical speed of -4
// against a maximum of 4 gives -45 degrees, so the target is 45 facing right and -45 facing left,
// reached from level in nine ticks. Outside a leap the target is 0.
void cFishWarrior::StepTilt() {
  const cFishPreset& p = Preset(mFishPreset);
  float target = 0;
  if ((mFishState == kFishRising || mFishState == kFishFalling) && p.mCanJumpRotate != 0) {
    const float a = std::atan2(mVelocity.mY, p.mMaxVelocityX) * 180.0f / kPi;
    target = mDirection >= 0 ? -a : a;
  }
  if (std::fabs(target - mTilt) < kTiltStep) {
    mTilt = target;
  } else {
    mTilt += target > mTilt ? kTiltStep : -kTiltStep;
  }
}

void cFishWarrior::Update() {
  cEnemyUnit::Update();
  const cFishPreset& p = Preset(mFishPreset);
  mTimer += 10;
  const cHero* hero = Hero();
  const int reach = TargetInReachX(hero, p.mAttackDist, 0);
  const bool cycled = mPlayer.mLoopCount != mPlayer.mPreviousLoopCount;
  const bool stilled = mFrozen || mAsleepByPowerUp;
  const int facing = SignOf(mDirection);
  if (mAnimIndex == kFishTurn) {
    if (cycled) {
      SetFlipX(mDirection > 0);
      ResumeState();
      if (mFishState == kFishSwimming && JumpsOnItsOwn()) StartJump();
    }
  } else if (mAnimIndex == kFishAttack) {
    if (cycled) {
      // Snapping goes on while the hero stays within reach in front.
      if (reach == facing && reach != 0 && !stilled) {
        PlaySoundAt(p.mAttackSound, 1.0f);
      } else {
        ResumeState();
      }
    }
  } else if (reach != 0 && reach == facing && Has(kFishAttack) && mFishState != kFishRising &&
             mFishState != kFishFalling && !stilled) {
    PlayAnimation(kFishAttack, true, false, false);
    PlaySoundAt(p.mAttackSound, 1.0f);
  }
  StepTilt();
  // In a leap or after a knock-out the vertical speed belongs to the leap or the fall, and
  // following the curve would overwrite it.
  if (mFishState != kFishRising && mFishState != kFishFalling && mFishState != kFishKnockedOut) FollowDepth();
  StepState(cycled);
  mTouchable = mFishState != kFishKnockedOut;
  mDangerous = p.mDamageOnContact != 0 ||
               (p.mDamageOnJump != 0 && (mFishState == kFishRising || mFishState == kFishFalling));
  UpdateLoopSoundAt(mFlySound, 1.0f);
}

void cFishWarrior::StepState(bool cycled) {
  const cFishPreset& p = Preset(mFishPreset);
  switch (mFishState) {
    case kFishAsleep:
      mVelocity.mX *= p.mDelayDampX;
      mVelocity.mY *= p.mDelayDampX;
      if (!mAsleepByPowerUp) {
        if (CanSwim()) {
          SetSwim(false);
        } else {
          SetIdle(false);
        }
      }
      break;
    case kFishIdling: {
      mVelocity.mX *= p.mDelayDampX;
      mVelocity.mY *= p.mDelayDampX;
      if (IsTurning()) break;
      // A fish that doesn't leap on its own turns to face the hero, and the tick ends there, so no
      // leap starts together with the turn.
      if (mAnimIndex != kFishAttack && !JumpsOnItsOwn()) {
        // Without a hero there is no side to face.
        const int side = TargetSideX(Hero());
        if (side != 0 && side != SignOf(mDirection)) {
          Turn();
          break;
        }
      }
      if (mTimer > mWait && (CanJumpAttack() || JumpsOnItsOwn()) && IsNearHome()) StartJump();
      break;
    }
    case kFishDelayed:
      if (mTimer <= mKindValue) break;
      if (JumpsOnItsOwn()) {
        if (IsNearHome()) StartJump();
      } else if (CanSwim()) {
        SetSwim(false);
      } else {
        SetIdle(false);
      }
      break;
    case kFishWaiting:
      mVelocity.mX *= p.mDelayDampX;
      mVelocity.mY *= p.mDelayDampX;
      if (mTimer > mWait && cycled) {
        if (JumpsOnItsOwn()) {
          if (IsNearHome()) StartJump();
        } else {
          SetSwim(false);
        }
      }
      break;
    case kFishSwimming:
      if (mFrozen) {
        mVelocity.mX *= p.mDelayDampX;
        mVelocity.mY *= p.mDelayDampX;
        break;
      }
      mVelocity.mX *= p.mMoveDampX;
      // The hero counts on either side, but the charge goes the way the fish faces. Breaking here
      // skips the band check, so a charge may run past mMinX or mMaxX.
      if (!IsTurning() && TargetInReachX(Hero(), static_cast<float>(mBoostReach), 0) != 0) {
        Accelerate(mVelocity.mX, p.mBoostX * mDirection, p.mMaxBoostX);
        break;
      }
      Accelerate(mVelocity.mX, p.mVelocityX * mDirection, p.mMaxVelocityX);
      // Each edge is tested only when heading for it: a fish that turned at 510 in a band ending
      // at 500 isn't turned again at 508 on its way back.
      if ((mDirection > 0 && mX > mMaxX) || (mDirection < 0 && mX < mMinX)) {
        if (mWait > 0) {
          // SetWait doesn't clear the timer, so it is done here. The state is set before Turn
          // because ResumeState later picks the animation by it.
          mTimer = 0;
          mFishState = kFishWaiting;
        }
        Turn();
      } else if (CanJumpAttack() && !IsTurning()) {
        StartJump();
      }
      break;
    case kFishRising:
      mVelocity.mX *= p.mJumpDampX;
      mVelocity.mY *= p.mJumpDampY;
      // Pushes until the fish is farther from its start than the jump height; the speed left then
      // carries it on while the fall begins.
      if (std::fabs(mLeapStartY - mY) <= std::fabs(static_cast<float>(mJumpHeight))) {
        mVelocity.mY += p.mStartJump * static_cast<float>(SignOf(static_cast<float>(mJumpHeight)));
      } else {
        mFishState = kFishFalling;
      }
      break;
    case kFishFalling: {
      mVelocity.mX *= p.mJumpDampX;
      mVelocity.mY *= p.mJumpDampY;
      bool landed = false;
      // The sign of mJumpHeight says on which side of mLeapStartY the leap is, so the landing test
      // is mirrored. mFinishJump has to be negative to pull either leap back: -0.3 adds -0.3 for a
      // positive height and 0.3 for a negative one.
      if (mJumpHeight > 0) {
        if (mY >= mLeapStartY) {
          mVelocity.mY += p.mFinishJump;
        } else {
          landed = true;
        }
      } else if (mY <= mLeapStartY) {
        mVelocity.mY -= p.mFinishJump;
      } else {
        landed = true;
      }
      if (!landed) break;
      mVelocity.mY = 0;
      mResync = true;
      // OnSleep leaves a leaping fish with a sleep animation alone, so its sleep starts here.
      if (mAsleepByPowerUp) {
        SetSleep();
      } else if (CanSwim()) {
        SetSwim(false);
      } else {
        SetIdle(false);
        // A leaper without a patrol leaps the other way next time.
        if (JumpsOnItsOwn()) Turn();
      }
      break;
    }
    // The body keeps its alive flag until its box leaves the view. Without a level there is no
    // view to leave, so it ends at once.
    case kFishKnockedOut: {
      FPoint min;
      FPoint max;
      GetRect(min, max);
      if (mLevel == nullptr || !mLevel->IsBoxInView(min, max)) {
        mState &= static_cast<std::uint16_t>(~kStateAlive);
        StopLoopedSound(mFlySound);
      }
      break;
    }
    default: break;
  }
}

void cFishWarrior::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  cEnemyUnit::ApplyContact(contact, position, velocity);
  // Two walls met in one tick would otherwise blow the fish up twice.
  if (Preset(mFishPreset).mTerrainExpl == 0 || contact.mSegment == nullptr || !IsAlive()) return;
  SpawnExplosion(kWallBlast, this, mLevel != nullptr ? mLevel->mParticles.get() : nullptr);
  mState &= static_cast<std::uint16_t>(~kStateAlive);
  StopLoopedSound(mFlySound);
}

void cFishWarrior::Deactivate() {
  StopLoopedSound(mFlySound);
  if (mFishState == kFishKnockedOut) mState &= static_cast<std::uint16_t>(~kStateAlive);
}

// Callers first check that the fish isn't knocked out yet, so the items drop once per knock-out.
// Reset puts back the category and masks cleared here.
void cFishWarrior::DropOut() {
  mFishState = kFishKnockedOut;
  DropItems();
  mVelocity.mY = kFallSpeed;
  mCategory = 0;
  mTouchMask = 0;
  mSolidMask = 0;
}

bool cFishWarrior::Hit(float amount, cInstance* source, FPoint push, int share) {
  if (mFishState == kFishKnockedOut) return false;
  cEnemyUnit::Hit(amount, source, push, share);
  PlaySoundAt(Preset(mFishPreset).mStunSound, 1.0f);
  DropOut();
  return true;
}

// Having a sleep animation decides whether a kind outlasts a freeze; one without it drops out.
void cFishWarrior::OnFreeze() {
  cEnemyUnit::OnFreeze();
  if (!Has(kFishSleep) && mFishState != kFishKnockedOut) DropOut();
}

void cFishWarrior::OnSleep() {
  if (mFishState == kFishKnockedOut) return;
  if (!Has(kFishSleep)) {
    DropOut();
    return;
  }
  if (mFishState == kFishRising || mFishState == kFishFalling) return;
  SetSleep();
}

// mAngle is borrowed for one draw and put back, so the tilt doesn't leak into other uses of the
// unit's own angle.
void cFishWarrior::Draw() {
  const sAnimDesc* desc = mPlayer.mDesc;
  if (mTilt == 0 || desc == nullptr || desc->mImage == nullptr) {
    cEnemyUnit::Draw();
    return;
  }
  DrawTinted([this, desc] {
    const float angle = mAngle;
    mAngle = mTilt;
    DrawImage(desc->mImage, mPlayer.Frame(), true);
    mAngle = angle;
  });
}

}  // namespace Wexo
