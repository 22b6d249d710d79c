/*
 * Drives a ground enemy by a state machine: Update advances the timer and the current state, and
 * transition methods choose the next state and its animation. The preset decides what a kind can
 * do, since a missing animation or a distance of 0 removes the matching ability or makes a
 * transition fall through to its next step. ReactToHero is the shared gate into attack, throw and
 * run, while patrol, idling and sleep fill the time between. Hit leads to the knocked-out state,
 * which no transition leaves. Reset must follow Init, because it reads the preset and the map's
 * flip that Init stores.
 */
#include "game/enemies/cWarrior.h"

#include <cmath>
#include <cstdint>

#include "game/core/GameRandom.h"
#include "game/core/TextureCache.h"
#include "game/enemies/cWarriorPreset.h"
#include "game/objects/cBullet.h"
#include "game/objects/cLaunchStone.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

struct WarriorKind {
  const char* name;
  const char* ini;
  float scale;
};

// Indexed by mKind, so the rows must keep the order of the kind numbers.
constexpr WarriorKind kKinds[kWarriorKindCount] = {
    {"w_dog", "data\\objects\\dog\\dog.ini", 1.2f},
    {"w_panda", "data\\objects\\panda\\panda.ini", 1},
    {"w_hiena", "data\\objects\\hiena\\hiena.ini", 1.3f},
    {"w_archer", "data\\objects\\archer\\archer.ini", 1},
    {"w_hippo", "data\\objects\\hippo\\hippo.ini", 1},
    {"w_beaver", "data\\objects\\beaver\\beaver.ini", 1},
    {"w_hedgehog", "data\\objects\\hedgehog\\hedgehog.ini", 1},
    {"w_turtle", "data\\objects\\turtle\\turtle.ini", 1},
    {"w_jaguar", "data\\objects\\bars\\bars.ini", 1},
};

// A kind above 8 gets the preset of an unreadable file under a name no data file uses: all
// values 0, no animation, no sound.
constexpr const char* kEmptyPresetName = "w_none";

constexpr const char* kArrowImage = "DATA\\OBJECTS\\OTHER\\arrow.tga";
constexpr std::int32_t kThrowArrow = 2;
constexpr std::int32_t kThrowStone = 1;
constexpr std::uint16_t kArrowTouchMask = 0x66;
constexpr std::uint16_t kArrowSolidMask = 0x62;
constexpr std::uint16_t kWarriorMask = 0x72;
constexpr std::uint16_t kWarriorCategory = 4;
constexpr std::uint16_t kThrownTickLimit = 25;
constexpr float kArrowSpeed = 10;
constexpr FPoint kStoneSpeed{5, -7};
constexpr float kArrowHeightShare = 0.4f;
constexpr float kStoneHeightShare = 0.5f;
constexpr float kLandingDepth = 150;
constexpr float kKnockOutSpeed = -10;
constexpr float kStickyReach = 1.2f;

// Relies on the numeric order of the state constants, as do the range tests in ReactToHero and
// Update; a new state put between them joins these ranges.
bool InHitStates(std::int32_t state) { return state >= kWarriorHitStartState && state <= kWarriorAttackOutroState; }

const cWarriorPreset& NoPreset() {
  static const cWarriorPreset preset;
  return preset;
}

// Gives readers a default preset in place of a null one, so they need no check of their own.
const cWarriorPreset& Preset(const cWarriorPreset* preset) { return preset != nullptr ? *preset : NoPreset(); }

}  // namespace

const char* WarriorPresetName(int kind) { return kind >= 0 && kind < kWarriorKindCount ? kKinds[kind].name : nullptr; }
const char* WarriorIniPath(int kind) { return kind >= 0 && kind < kWarriorKindCount ? kKinds[kind].ini : nullptr; }

// The looped sound is stopped here too, for a hedgehog destroyed in the middle of an attack.
cWarrior::~cWarrior() { StopLoopedSound(mHedgehogLoop); }

bool cWarrior::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 145: TransferU8(read, text, stream, mKind); return true;
    case 140: TransferU32(read, text, stream, mIdleTime); return true;
    default: break;
  }
  return cEnemyUnit::Transfer(tag, read, text, stream, type);
}

// Both pointers name the same preset: mPreset under the base class's field, mWarriorPreset with
// the warrior's own values. Without a context both are null.
void cWarrior::LoadPreset(const char* name, const char* iniPath) {
  cContext* context = Context();
  mWarriorPreset = context != nullptr ? GetWarriorPreset(name, context->mPresets, iniPath) : nullptr;
  mPreset = mWarriorPreset;
}

void cWarrior::Init() {
  cEnemyUnit::Init();
  // Reset and later turns set the flip through SetFacing, so the flip given by the map is
  // remembered apart.
  mMapFlipped = (ProtoFlags() & kProtoFlipX) != 0;
  if (mKind < kWarriorKindCount) {
    LoadPreset(kKinds[mKind].name, kKinds[mKind].ini);
    if (kKinds[mKind].scale != 1) SetScale(kKinds[mKind].scale);
  } else {
    LoadPreset(kEmptyPresetName, "");
    mBoxX = mBoxY = mBoxW = mBoxH = 0;
    mBoundX = mBoundY = mBoundW = mBoundH = 0;
  }
  if (mWarriorPreset == nullptr) return;
  SetAnimationTable(mWarriorPreset->mAnims);
  mStepSound = mWarriorPreset->mStepSound;
  mRunSound = mWarriorPreset->mRunSound;
  mHedgehogLoop.mEntry = nullptr;
  // The hedgehog's run sound serves as the loop of its attack, which is why RunStep does not play
  // it.
  if (IsHedgehog() && !mRunSound.mName.empty()) {
    if (SoundEntry* entry = FindSoundEntry(gSoundTable, mRunSound.mName.c_str())) {
      mHedgehogLoop.mEntry = PickLinkedSound(entry);
    }
  }
}

bool cWarrior::Has(int animation) const { return mWarriorPreset != nullptr && mWarriorPreset->Has(animation); }

std::int32_t cWarrior::DropMinimum() const { return Preset(mWarriorPreset).mDropMin; }
std::int32_t cWarrior::DropDelta() const { return Preset(mWarriorPreset).mDropDelta; }

// Facing is 1 for right and -1 for left. The flip is set for right, so the unflipped drawing looks
// left.
void cWarrior::SetFacing(int facing) {
  mFacing = facing;
  SetFlipX(facing == 1);
}

void cWarrior::FaceHero() {
  const int side = TargetSideX(Hero());
  // A side of 0 keeps the present facing, because SetFacing and the speed formulas need 1 or -1.
  if (side != 0 && side != mFacing) SetFacing(side);
}

// Touching hurts either at any time or just during the hit states, as the preset says. It depends
// on the state, so it is worked out again after state changes in Reset and at the end of Update.
void cWarrior::UpdateDanger() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  mDangerous = p.mDamageOnContact != 0 || (p.mDamageOnAttack != 0 && InHitStates(mWarriorState));
}

void cWarrior::Reset() {
  cEnemyUnit::Reset();
  const cWarriorPreset& p = Preset(mWarriorPreset);
  // A nonzero mKindValue starts the warrior awake and gives the length of its first idle; after
  // that mIdleTime applies.
  if (p.mWatchDist > 0 && Has(kWarriorSleep) && mKindValue == 0) {
    SetState(kWarriorSleeping);
    PlayAnimation(kWarriorSleep, true, false, true);
  } else {
    SetState(kWarriorIdling);
    PlayIdle(false, true);
  }
  mTouchMask = kWarriorMask;
  mSolidMask = kWarriorMask;
  mStateTimer = 0;
  mCategory = kWarriorCategory;
  // The start point is one end of the patrol. From 300 a range of 200 gives the bounds 300 and
  // 500, a range of -200 gives 100 and 300. mTargetBound is 0 for the left bound and 1 for the
  // right, and first names the start point, so that IsAtHome holds before the first walk.
  if (mPatrolRangeX > 0) {
    SetFacing(1);
    mLeftBound = mStart.mX;
    mRightBound = mStart.mX + mPatrolRangeX;
    mTargetBound = 0;
  } else {
    SetFacing(-1);
    mTargetBound = 1;
    mLeftBound = mStart.mX + mPatrolRangeX;
    mRightBound = mStart.mX;
  }
  if (mMapFlipped) {
    SetFacing(-mFacing);
    mTargetBound = 1 - mTargetBound;
  }
  mVelocity = {0, 0};
  // Uses the solid mask, so the mask has to be set before this call.
  SweepVertical(*this, mSolidMask, kLandingDepth);
  mSkipRun = false;
  mRapidThrowsLeft = 0;
  mAttackTime = 0;
  UpdateDanger();
  mFirstIdle = mKindValue != 0;
}

// Any first hit knocks the warrior out, whatever its amount. With its category and masks at 0 and
// gravity still acting in Update it drops out of play. The upward speed is set after the base call
// so that it replaces any vertical speed left by the push. Further hits return false, which keeps
// the items from dropping twice.
bool cWarrior::Hit(float amount, cInstance* source, FPoint push, int share) {
  if (mWarriorState == kWarriorKnockedOut) return false;
  cEnemyUnit::Hit(amount, source, push, share);
  mVelocity.mY = kKnockOutSpeed;
  SetState(kWarriorKnockedOut);
  mCategory = 0;
  mTouchMask = 0;
  mSolidMask = 0;
  DropItems();
  if (IsHedgehog()) StopLoopedSound(mHedgehogLoop);
  PlaySoundAt(Preset(mWarriorPreset).mStunSound, 1.0f);
  return true;
}

void cWarrior::Deactivate() {
  // A knocked-out warrior is removed here instead of waiting for Update to find it out of view.
  if (mWarriorState == kWarriorKnockedOut) mState &= static_cast<std::uint16_t>(~kStateAlive);
  if (IsHedgehog()) StopLoopedSound(mHedgehogLoop);
}

void cWarrior::OnSleep() {
  // A knock-out is final: the sleep power-up does not bring the warrior back.
  if (mWarriorState == kWarriorKnockedOut) return;
  // The attack that the sleep cuts short never reaches EndAttack, which would stop the loop.
  if (IsHedgehog()) StopLoopedSound(mHedgehogLoop);
  FallAsleep();
}

void cWarrior::OnWake() {
  // A warrior that can sleep by itself stays asleep here; Update wakes it when it sees the hero.
  if (CanSleep()) return;
  if (mWarriorState == kWarriorSleeping || mWarriorState == kWarriorFallingAsleep) WakeUp();
}

void cWarrior::Draw() {
  const float rotate = Preset(mWarriorPreset).mAttackRotate;
  const bool spinning = (mWarriorState == kWarriorHitStartState || mWarriorState == kWarriorHitProcessState) &&
                        rotate > 0.0001f;
  const sAnimDesc* desc = mPlayer.mDesc;
  if (!spinning || desc == nullptr || desc->mImage == nullptr) {
    cEnemyUnit::Draw();
    return;
  }
  DrawTinted([this, rotate, desc] {
    // Turned about the box centre: the drawing is moved so that the centre is its position.
    const FPoint centre = GetCenter();
    const float x = mX;
    const float y = mY;
    const float boxX = mBoxX;
    const float boxY = mBoxY;
    const float angle = mAngle;
    // Moves the box offset against the position so that the box stays in place: with mX 100,
    // centre 120 and mBoxX -10, the left edge is at 90 before and, as 120 - 30, after.
    mBoxX -= centre.mX - mX;
    mBoxY -= centre.mY - mY;
    mX = centre.mX;
    mY = centre.mY;
    // The turn grows with the attack time: facing 1, 500 ms and a rotate value of 360 give -180.
    mAngle = -static_cast<float>(mFacing) * static_cast<float>(mAttackTime) * rotate / 1000.0f;
    DrawImage(desc->mImage, mPlayer.Frame(), true);
    // The changed fields are also used by movement and collision, so they are put back once the
    // image is drawn.
    mX = x;
    mY = y;
    mBoxX = boxX;
    mBoxY = boxY;
    mAngle = angle;
  });
}

// --- Perception ------------------------------------------------------------------------------

bool cWarrior::SeesHero(float distance) {
  cHero* hero = Hero();
  if (hero == nullptr) return false;
  // A distance of about 0 counts as seeing the hero wherever he is, even when he is slinking.
  if (distance < 0.01f) return true;
  return hero->mSlinking == 0 && TargetInReachX(hero, distance, 0) != 0;
}

// Tells whether the hero is in attack reach, on either side or just ahead. During an attack the
// reach is 1.2 times as long, 120 instead of 100, so a hero at the edge does not make the warrior
// switch back and forth.
bool cWarrior::CanAttack(bool anySide, bool attacking) {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  if (!(p.mAttackDist > 0)) return false;
  if (!Has(kWarriorAttackIntro) && !Has(kWarriorHitStart) && !Has(kWarriorHitProcess) && !Has(kWarriorAttackOutro)) {
    return false;
  }
  const float reach = attacking ? p.mAttackDist * kStickyReach : p.mAttackDist;
  const int c = TargetInReachX(Hero(), reach, p.mAttackDelta);
  return anySide ? c != 0 : c == mFacing;
}

bool cWarrior::CanThrow(bool anySide, bool throwing) {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  // Rapid throwers do not react to the hero; Update starts their series when the idle time is
  // over.
  if (p.mThrowRapid != 0 || !CanThrowAtAll()) return false;
  // A thrower the player has not seen for a while throws nothing: what it throws would come
  // from beyond the view (at a hero that has passed it, in the back), unseen until it hits.
  if (!IsShownLongEnough()) return false;
  const float reach = throwing ? p.mThrowDist * kStickyReach : p.mThrowDist;
  cHero* hero = Hero();
  const int c = TargetInReachX(hero, reach, 0);
  // Nor at the hero's back: a hero that has passed it and runs on, or stands turned away, looks
  // the other way, and what comes from behind it is not seen coming.
  if (c != 0 && (hero->mFacing == 0) != (c < 0)) return false;
  return anySide ? c != 0 : c == mFacing;
}

bool cWarrior::CanRun(bool anySide, bool running, bool checkWay) {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  if (!(p.mRunDist > 0) || !Has(kWarriorRun)) return false;
  const float reach = running ? p.mRunDist * kStickyReach : p.mRunDist;
  const int c = TargetInReachX(Hero(), reach, 0);
  if (c == 0) return false;
  // The look-ahead uses the full running speed, not the present one. Idling asks for this check;
  // the other states leave it out.
  if (checkWay && IsWayBlocked(c, p.mMaxRunVelocity)) return false;
  return anySide || c == mFacing;
}

bool cWarrior::CanThrowAtAll() const {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  return p.mThrowDist > 0 && p.mThrowId != 0 && (Has(kWarriorThrowIn) || Has(kWarriorThrowOut));
}

bool cWarrior::CanSleep() const { return Preset(mWarriorPreset).mWatchDist > 0 && Has(kWarriorSleep); }

// Home is the start point: the left bound for a positive range, the right bound for a negative
// one. The warrior must also be headed for it. A box from 290 to 330 covers a home bound of 300.
bool cWarrior::IsAtHome() const {
  if (mPatrolRangeX == 0) return true;
  const float left = mX + mBoundX;
  const float right = left + mBoundW;
  if (mPatrolRangeX > 0) return mTargetBound == 0 && left <= mLeftBound && mLeftBound <= right;
  return mTargetBound == 1 && left <= mRightBound && mRightBound <= right;
}

float cWarrior::MaxSpeed() const {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  return mWarriorState == kWarriorRunning ? p.mMaxRunVelocity : p.mMaxVelocity;
}

int cWarrior::PickIdleAnimation() {
  int count = 0;
  for (int i = kWarriorIdle0; i <= kWarriorIdle3; ++i) count += Has(i) ? 1 : 0;
  if (count == 0) return -1;
  int r = NextRandomInt(gGameRandom, count);
  for (int i = kWarriorIdle0; i <= kWarriorIdle3; ++i) {
    // Counts down over the existing animations alone, which makes the choice even. With 0, 2 and 3
    // present and r = 1, animation 0 lowers r to 0, 1 is skipped and 2 is returned.
    if (Has(i) && r-- == 0) return i;
  }
  return -1;
}

void cWarrior::PlayIdle(bool loop, bool force) {
  const int index = PickIdleAnimation();
  if (index >= 0) PlayAnimation(index, loop, false, force);
}

void cWarrior::IdleDamping() { mVelocity.mX *= Preset(mWarriorPreset).mIdleDamp; }

// --- Transitions -----------------------------------------------------------------------------

void cWarrior::WakeUp() {
  if (Has(kWarriorSleepOut)) {
    SetState(kWarriorWaking);
    PlayAnimation(kWarriorSleepOut, false, false, false);
  } else {
    SetState(kWarriorIdling);
    PlayIdle(true, false);
    mSkipRun = false;
  }
  mStateTimer = 0;
}

// Reuses the wake-up animation, with the third argument set, so a kind without it goes straight to
// sleep.
void cWarrior::FallAsleep() {
  if (Has(kWarriorSleepOut)) {
    SetState(kWarriorFallingAsleep);
    PlayAnimation(kWarriorSleepOut, false, true, false);
    mStateTimer = 0;
  } else {
    EnterSleep();
  }
}

void cWarrior::EnterSleep() {
  SetState(kWarriorSleeping);
  PlayAnimation(kWarriorSleep, true, false, false);
  mStateTimer = 0;
  PlaySoundAt(Preset(mWarriorPreset).mSleepSound, 1.0f);
}

// With skipRun set the idle state ignores the chance to run until its wait is over; attacks and
// throws are still open.
void cWarrior::EnterIdle(bool skipRun) {
  SetState(kWarriorIdling);
  PlayIdle(true, false);
  mStateTimer = 0;
  mSkipRun = skipRun;
}

void cWarrior::StartWalk() {
  if (mPatrolRangeX != 0 && Has(kWarriorMove)) {
    SetState(kWarriorWalking);
    PlayAnimation(kWarriorMove, true, false, false);
    return;
  }
  // A warrior without a patrol range or a walk animation stands and idles again.
  EnterIdle(true);
}

void cWarrior::StartRun() {
  FaceHero();
  if (mPatrolRangeX != 0 && (Has(kWarriorRun) || Has(kWarriorMove))) {
    SetState(kWarriorRunning);
    PlayAnimation(Has(kWarriorRun) ? kWarriorRun : kWarriorMove, true, false, false);
    return;
  }
  // A warrior without a patrol range turns to the hero but stays on its spot. Skipping the run
  // keeps the next tick from trying the same again.
  EnterIdle(true);
}

// mAttackTime is cleared here and not in StartHit, so the spin in Draw goes on smoothly through
// chained hits.
void cWarrior::StartAttack() {
  mAttackTime = 0;
  if (IsHedgehog()) PlayLoopSoundAt(mHedgehogLoop, 1.0f);
  if (Has(kWarriorAttackIntro)) {
    FaceHero();
    PlayAnimation(kWarriorAttackIntro, false, false, true);
    SetState(kWarriorAttackIntroState);
    mStateTimer = 0;
    return;
  }
  StartHit();
}

// First step of a hit: prefix, start, process, postfix, delay. Each step enters its state if the
// animation exists, and Update calls the next step when that animation is done. Otherwise it calls
// the next step at once, so one call may run through several steps.
void cWarrior::StartHit() {
  FaceHero();
  if (Has(kWarriorHitPrefix)) {
    SetState(kWarriorHitPrefixState);
    PlayAnimation(kWarriorHitPrefix, false, false, false);
    return;
  }
  HitStart();
}

void cWarrior::HitStart() {
  // The state timer is not reset for a hit, so HitMove measures the time from this mark.
  mHitStartTime = mStateTimer;
  PlaySoundAt(Preset(mWarriorPreset).mAttackSound, 1.0f);
  if (Has(kWarriorHitStart)) {
    SetState(kWarriorHitStartState);
    PlayAnimation(kWarriorHitStart, true, false, false);
    return;
  }
  HitProcess();
}

void cWarrior::HitProcess() {
  // The strike comes once per hit, on entering this step, and does not depend on a process
  // animation.
  StrikeHero();
  if (Has(kWarriorHitProcess)) {
    SetState(kWarriorHitProcessState);
    PlayAnimation(kWarriorHitProcess, true, false, false);
    return;
  }
  HitPostfix();
}

void cWarrior::HitPostfix() {
  if (Has(kWarriorHitPostfix)) {
    SetState(kWarriorHitPostfixState);
    PlayAnimation(kWarriorHitPostfix, false, false, false);
    return;
  }
  HitDelay();
}

void cWarrior::HitDelay() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  if (Has(kWarriorHitDelay)) {
    SetState(kWarriorHitDelayState);
    PlayAnimation(kWarriorHitDelay, true, false, false);
    mStateTimer = 0;
    return;
  }
  const bool canHit = p.mAttackDist > 0 &&
                      (Has(kWarriorAttackIntro) || Has(kWarriorHitStart) || Has(kWarriorHitProcess) ||
                       Has(kWarriorAttackOutro)) &&
                      TargetInReachX(Hero(), kStickyReach * p.mAttackDist, p.mAttackDelta) != 0;
  // A hit with no animation between its start and this delay comes straight back here; the
  // second time round the attack ends instead.
  if (canHit && !mChainingHit) {
    // Set just around this call. If StartHit finds no animation on its way, the nested HitDelay
    // sees the flag and ends the attack, which stops the recursion.
    mChainingHit = true;
    StartHit();
    mChainingHit = false;
  } else {
    EndAttack();
  }
  mStateTimer = 0;
}

void cWarrior::EndAttack() {
  if (IsHedgehog()) StopLoopedSound(mHedgehogLoop);
  if (Has(kWarriorAttackOutro)) {
    PlayAnimation(kWarriorAttackOutro, false, false, true);
    SetState(kWarriorAttackOutroState);
    mStateTimer = 0;
    return;
  }
  // A chained attack, throw or run has already set its own state, so nothing more may be set here.
  if (ReactToHero(false, 0, false)) return;
  SetState(kWarriorIdling);
  PlayIdle(true, false);
  mSkipRun = false;
  mStateTimer = 0;
}

void cWarrior::StartThrow() {
  // A rapid thrower keeps its facing through the series and does not follow the hero.
  if (Preset(mWarriorPreset).mThrowRapid == 0) FaceHero();
  if (Has(kWarriorThrowIn)) {
    SetState(kWarriorThrowInState);
    PlayAnimation(kWarriorThrowIn, true, false, false);
    mStateTimer = 0;
    return;
  }
  ThrowNow();
}

void cWarrior::ThrowNow() {
  // The throw happens at the end of the throw-in animation, or at once if there is none.
  Throw();
  if (Has(kWarriorThrowOut)) {
    SetState(kWarriorThrowOutState);
    PlayAnimation(kWarriorThrowOut, false, false, false);
    return;
  }
  AfterThrow();
}

void cWarrior::AfterThrow() {
  if (Has(kWarriorThrowDelay)) {
    SetState(kWarriorThrowDelayState);
    PlayAnimation(kWarriorThrowDelay, true, false, false);
    mStateTimer = 0;
    return;
  }
  if (mRapidThrowsLeft > 0) {
    // Each throw of a series counts down here or, with a delay animation, in Update. CanThrowAtAll
    // demands a throw-in or throw-out animation, so the restart waits in a state and does not run
    // the whole series in one call.
    --mRapidThrowsLeft;
    StartThrow();
  } else if (!ReactToHero(false, 0, false)) {
    ResumePatrol();
  }
  mStateTimer = 0;
}

// Tries attack, then throw, then run, and starts the first that is possible. The bits 4, 2 and 1
// of skipMask leave these out in that order. An action already going on is tested with its longer
// reach. On true the state has been changed, so callers skip their own transition.
bool cWarrior::ReactToHero(bool anySide, int skipMask, bool checkWay) {
  const std::int32_t s = mWarriorState;
  if ((skipMask & 4) == 0 && CanAttack(anySide, s >= kWarriorAttackIntroState && s <= kWarriorAttackOutroState &&
                                                    s != kWarriorHitDelayState)) {
    StartAttack();
    return true;
  }
  if ((skipMask & 2) == 0 && CanThrow(anySide, s >= kWarriorThrowInState && s <= kWarriorThrowDelayState)) {
    StartThrow();
    return true;
  }
  if ((skipMask & 1) == 0 && CanRun(anySide, s == kWarriorRunning, checkWay)) {
    StartRun();
    return true;
  }
  return false;
}

void cWarrior::ResumePatrol() {
  if (mPatrolRangeX != 0) ChoosePatrolDirection(MaxSpeed());
  StartWalk();
}

// --- Movement --------------------------------------------------------------------------------

void cWarrior::ChoosePatrolDirection(float lookAhead) {
  // Heads for the farther bound: at 320 between 300 and 500 the distances are 20 and 180, so it
  // goes right. Equal distances also go right. If that way is blocked the other one is taken
  // without a further test.
  mTargetBound = std::fabs(mX - mLeftBound) <= std::fabs(mX - mRightBound) ? 1 : 0;
  if (IsWayBlocked(mTargetBound == 1 ? 1 : -1, lookAhead)) mTargetBound = 1 - mTargetBound;
  SetFacing(mTargetBound == 1 ? 1 : -1);
}

void cWarrior::TurnAndIdle() {
  SetFacing(-mFacing);
  EnterIdle(true);
}

void cWarrior::WalkStep() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  // With the left bound at 300 as the target, 298 counts as passed and 300 does not. The turn
  // leaves mTargetBound alone, so IsAtHome can still recognise an arrival; the new target is
  // picked after the idle wait.
  const bool passed = mTargetBound == 0 ? mLeftBound - mX > 0 : mX - mRightBound > 0;
  if (passed || IsWayBlocked(mFacing, MaxSpeed())) {
    TurnAndIdle();
    return;
  }
  mVelocity.mX *= p.mDamp;
  Accelerate(mVelocity.mX, p.mAccel * static_cast<float>(mFacing), p.mMaxVelocity);
  UpdatePeriodicSoundAt(mStepSound, *this);
}

// Does not test the patrol bounds itself, unlike WalkStep, since a run follows the hero.
void cWarrior::RunStep() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  if (IsWayBlocked(mFacing, MaxSpeed())) {
    TurnAndIdle();
    return;
  }
  mVelocity.mX *= p.mRunDamp;
  Accelerate(mVelocity.mX, p.mRunAccel * static_cast<float>(mFacing), p.mMaxRunVelocity);
  if (!IsHedgehog()) UpdatePeriodicSoundAt(mRunSound, *this);
}

void cWarrior::HitMove() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  mVelocity.mX *= p.mAttackDamp;
  const std::uint32_t elapsed = mStateTimer - mHitStartTime;
  // The impulse fades in a straight line and is added on each tick: with a time of 200 and 50
  // elapsed, k is 0.75. A time of 0 fails this test, which also avoids dividing by 0.
  if (static_cast<std::int64_t>(elapsed) < p.mAttackImpTime) {
    const float k = static_cast<float>(p.mAttackImpTime - static_cast<std::int64_t>(elapsed)) /
                    static_cast<float>(p.mAttackImpTime);
    mVelocity.mX += static_cast<float>(mFacing) * p.mAttackImpX * k;
    mVelocity.mY += p.mAttackImpY * k;
  }
  // A blocked way stops the acceleration but not the impulse above.
  if (!IsWayBlocked(mFacing, p.mMaxAttackVelocity)) {
    Accelerate(mVelocity.mX, p.mAttackAccel * static_cast<float>(mFacing), p.mMaxAttackVelocity);
  }
  if (IsHedgehog()) {
    UpdateLoopSoundAt(mHedgehogLoop, 1.0f);
  } else if (p.mMaxAttackVelocity > 0.001f) {
    UpdatePeriodicSoundAt(mRunSound, *this);
  }
}

void cWarrior::StrikeHero() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  cHero* hero = Hero();
  // The strike has its own reach, mHitDist, and works on both sides, so a hero who left after the
  // attack began is missed.
  if (TargetInReachX(hero, p.mHitDist, 0) == 0) return;
  hero->Hit(-p.mDamagePower, this, HurtPush(*hero, p.mDamageVelX, p.mDamageVelY), 1);
}

void cWarrior::Throw() {
  const cWarriorPreset& p = Preset(mWarriorPreset);
  // Any other throw id returns before the sound, so nothing is heard either.
  if (p.mThrowId != kThrowArrow && p.mThrowId != kThrowStone) return;
  FPoint min;
  FPoint max;
  OwnRect(min, max);
  // Thrown things start at the front edge of the box. With its top at 200 and bottom at 300 an
  // arrow starts at 240 and a stone at 250.
  const float edgeX = mFacing == 1 ? max.mX : min.mX;
  const float height = max.mY - min.mY;
  if (p.mThrowId == kThrowStone) {
    ThrowStone({edgeX, min.mY + kStoneHeightShare * height},
               {kStoneSpeed.mX * static_cast<float>(mFacing), kStoneSpeed.mY});
  } else if (auto* arrow = mLevel != nullptr ? dynamic_cast<cBullet*>(mLevel->Spawn(kTypeProjectile)) : nullptr) {
    // Set so that the arrow does not act on its own thrower, at whose edge it starts.
    arrow->mIgnored = this;
    arrow->mOwner = this;
    arrow->mLayer = mLayer;
    arrow->SetFlags(kBulletExplodeOnContact);
    arrow->mTouchMask = kArrowTouchMask;
    arrow->mSolidMask = kArrowSolidMask;
    if (gTextureCache != nullptr && arrow->mProto != nullptr) {
      TextureCacheEntry* entry = gTextureCache->GetImage(kArrowImage, false);
      arrow->mProto->mImage = entry != nullptr ? entry->mImage : nullptr;
    }
    arrow->mTickLimit = kThrownTickLimit;
    arrow->mAcceleration = {0, 0};
    arrow->mVelocity = {kArrowSpeed * static_cast<float>(mFacing), 0};
    arrow->SetPosition({edgeX, min.mY + kArrowHeightShare * height});
    if (mFacing == 1 && arrow->mProto != nullptr) arrow->mProto->mFlags |= kProtoFlipX;
    arrow->SetSizeRatio(1, 1);
  }
  PlaySoundAt(p.mFireSound, 1.0f);
}

void cWarrior::ThrowStone(FPoint position, FPoint velocity) {
  auto* stone = mLevel != nullptr ? dynamic_cast<cLaunchStone*>(mLevel->Spawn(cLaunchStone::kTypeId)) : nullptr;
  if (stone == nullptr) return;
  stone->mThrower = this;
  stone->mLayer = mLayer;
  if (gTextureCache != nullptr && stone->mProto != nullptr) {
    TextureCacheEntry* entry = gTextureCache->GetImage(cLaunchStone::kImage, false);
    stone->mProto->mImage = entry != nullptr ? entry->mImage : nullptr;
  }
  stone->mTickLimit = cLaunchStone::kKeepAliveTicks;
  stone->Push({0, 0}, 0);
  // Set after Push, so the stone starts with exactly this velocity.
  stone->mVelocity = velocity;
  stone->SetPosition(position);
  stone->SetSizeRatio({1, 1});
}

// --- Update ----------------------------------------------------------------------------------

void cWarrior::Update() {
  cEnemyUnit::Update();
  if (mWarriorPreset == nullptr) return;
  const cWarriorPreset& p = *mWarriorPreset;
  // True when the loop count has changed, so a looping animation reports it at the end of each
  // pass and not just once.
  const bool done = mPlayer.mLoopCount != mPlayer.mPreviousLoopCount;
  // A frozen warrior slows down and skips the rest, timer and gravity included. A knocked-out one
  // goes on, so that it can fall and be removed.
  if (mFrozen && mWarriorState != kWarriorKnockedOut) {
    IdleDamping();
    return;
  }
  mStateTimer += 10;
  switch (mWarriorState) {
    case kWarriorSleeping:
      if (done) PlaySoundAt(p.mSleepSound, 1.0f);
      IdleDamping();
      // While the power-up holds it asleep, the sight of the hero does not wake it.
      if (!mAsleepByPowerUp && SeesHero(p.mWatchDist)) WakeUp();
      break;
    case kWarriorFallingAsleep:
      IdleDamping();
      if (done) EnterSleep();
      break;
    case kWarriorWaking:
      IdleDamping();
      if (done) EnterIdle(false);
      break;
    case kWarriorIdling: {
      IdleDamping();
      const std::uint32_t wait = mFirstIdle ? mKindValue : mIdleTime;
      if (mStateTimer > wait) {
        mSkipRun = false;
        mFirstIdle = false;
        if (IsAtHome() && CanSleep()) {
          FallAsleep();
        } else {
          if (mPatrolRangeX != 0) ChoosePatrolDirection(MaxSpeed());
          if (p.mThrowRapid != 0 && CanThrowAtAll()) {
            // StartThrow makes the first throw itself: a value of 3 leaves 2 to follow.
            mRapidThrowsLeft = static_cast<std::uint8_t>(p.mThrowRapid - 1);
            StartThrow();
          } else {
            StartWalk();
          }
        }
      } else if (done) {
        PlayIdle(true, false);
      }
      // Runs after the wait handling, so an attack, throw or run may replace the walk begun just
      // above in the same tick.
      if (ReactToHero(true, mSkipRun ? 1 : 0, true)) mFirstIdle = false;
      break;
    }
    case kWarriorWalking:
      if (!ReactToHero(false, 0, false)) WalkStep();
      break;
    case kWarriorRunning:
      RunStep();
      // While the hero stays in reach, ReactToHero renews the run on each tick. Once he is out of
      // reach the run lasts until the current animation pass ends.
      if (!ReactToHero(false, 0, false) && done) EnterIdle(true);
      break;
    case kWarriorAttackIntroState:
      IdleDamping();
      // Checks the reach again after the intro: if the hero has left, the attack ends without a
      // hit.
      if (done) EndOfHitDelay();
      break;
    case kWarriorHitPrefixState:
      IdleDamping();
      if (done) HitStart();
      break;
    case kWarriorHitStartState:
      HitMove();
      if (done) HitProcess();
      break;
    case kWarriorHitProcessState:
      HitMove();
      if (done) HitPostfix();
      break;
    case kWarriorHitPostfixState:
      IdleDamping();
      if (done) HitDelay();
      break;
    case kWarriorHitDelayState:
      IdleDamping();
      // Both the delay and the animation pass must be over: with a pass of 300 ms and a delay of
      // 500 the next step comes at about 600.
      if (done && static_cast<std::int64_t>(mStateTimer) > p.mHitDelay) EndOfHitDelay();
      break;
    case kWarriorAttackOutroState:
      IdleDamping();
      if (done && !ReactToHero(false, 0, false)) EnterIdle(false);
      break;
    case kWarriorThrowInState:
      IdleDamping();
      if (done) ThrowNow();
      break;
    case kWarriorThrowOutState:
      IdleDamping();
      if (done) AfterThrow();
      break;
    case kWarriorThrowDelayState:
      IdleDamping();
      if (done && static_cast<std::int64_t>(mStateTimer) >= p.mThrowDelay) {
        if (mRapidThrowsLeft > 0) {
          --mRapidThrowsLeft;
          StartThrow();
        } else if (!ReactToHero(false, 0, false)) {
          ResumePatrol();
        }
      }
      break;
    case kWarriorKnockedOut:
      if (mLevel != nullptr) {
        const FPoint min{mX + mBoxX, mY + mBoxY};
        // The fall stays visible; the warrior is removed once its whole box is out of view.
        if (!mLevel->IsBoxInView(min, {min.mX + mBoxW, min.mY + mBoxH})) {
          mState &= static_cast<std::uint16_t>(~kStateAlive);
        }
      }
      break;
    default:
      break;
  }
  // Counts through the prefix to delay states, and Draw turns the image by this time.
  if (mWarriorState >= kWarriorHitPrefixState && mWarriorState <= kWarriorHitDelayState) mAttackTime += 10;
  mVelocity.mY += p.mGravity;
  mTouchable = mWarriorState != kWarriorKnockedOut;
  // A warrior that is still falling asleep or waking does not count as harmless.
  mHarmless = mWarriorState == kWarriorSleeping;
  UpdateDanger();
}

void cWarrior::EndOfHitDelay() {
  // Accepts the hero on either side, because StartHit turns to face him before the next hit.
  if (CanAttack(true, true)) {
    StartHit();
  } else {
    EndAttack();
  }
}

}  // namespace Wexo
