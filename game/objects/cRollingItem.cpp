/*
 * Moves, spins, sounds and breaks an item that rolls after a push, a kick or a hard knock.
 * PreCollide clears the ground state before contacts are applied, ApplyContact sets it again, and
 * Update reads it to tell flight from ground and to raise dust. A rolling item that has rested
 * long enough goes through Break to the derived class's Destroy. Leaving the active area ends a
 * rolling item but spares a resting one.
 */
#include "game/objects/cRollingItem.h"

#include <cmath>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "game/effects/Explosions.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/Collision.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagKind = 145;
constexpr float kWeight = 1000.0f;
constexpr std::uint32_t kTickMs = 10;
constexpr float kRestSpeed = 0.001f;
constexpr float kRestingDamping = 0.98f;
constexpr float kKnockSpeed = 5.0f;
constexpr float kGravity = 0.3f;
// Spin per tick reaches its limit of 40 degrees at 15 px per tick.
constexpr float kSpinLimit = 40.0f;
constexpr float kSpinFullSpeed = 15.0f;
constexpr std::uint32_t kAirborneTicks = 6;
constexpr float kGroundNormalY = -0.2f;
constexpr float kKickPush = 0.2f;
constexpr std::uint32_t kKickMs = 300;
constexpr float kKickReach = 1.0f;

// The bottom edge of the item's own box, where its dust rises.
EmitterArea BottomEdge(const cRollingItem& item) {
  EmitterArea edge;
  edge.mKind = kAreaSegment;
  edge.mP[0] = item.mX + item.mBoundX;
  edge.mP[1] = item.mY + item.mBoundY + item.mBoundH;
  edge.mP[2] = item.mBoundW;
  return edge;
}

cParticleSystem* Particles(const cLevel* level) { return level != nullptr ? level->mParticles.get() : nullptr; }

}  // namespace

cRollingItem::cRollingItem(const char* moveSound) {
  mCategory = kCategory;
  mTouchMask = kTouchMask;
  mSolidMask = kSolidMask;
  mWeight = kWeight;
  mRestitution = 0;
  mFriction = 0;
  mTickLimit = kKeepAliveTicks;
  mMoveSound.mEntry = PickLinkedSound(FindSoundEntry(gSoundTable, moveSound));
}

cRollingItem::~cRollingItem() { StopLoopedSound(mMoveSound); }

bool cRollingItem::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag != kTagKind) return cKinematic::Transfer(tag, read, text, stream, type);
  TransferU8(read, text, stream, mKind);
  return true;
}

void cRollingItem::Init() {
  cKinematic::Init();
  // The draw is meant as a turn in radians but is used as degrees: a start spin of 0 to 6.28.
  mSpin = static_cast<float>(gGameRandom.Next()) * kTwoPiF / 32768.0f;
  cParticleSystem* particles = Particles(mLevel);
  if (particles == nullptr) return;
  EmitterArea ring;
  ring.SetRing(0, -0.5f, 0, 0.25f, 1, 1);
  mDust.Start(-1, BottomEdge(*this), ring, 35, EmitterTemplateTable[GroundDustSlot(mLevel, 0)], 500, 500, 0);
  // Dust takes a null owner to mean that the trail was never started.
  mDust.mOwnerSystem = particles;
}

void cRollingItem::Push(FPoint vector, std::uint32_t durationMs) {
  mRolling = 1;
  mPushDuration = durationMs;
  // A timed push is left for Update to spread over the coming ticks; one of 0 ms goes into the
  // velocity at once.
  if (durationMs > 0) {
    mPush = vector;
  } else {
    mVelocity = {mVelocity.mX + vector.mX, mVelocity.mY + vector.mY};
  }
  PlayLoopSoundAt(mMoveSound, 1.0f);
}

void cRollingItem::Kick(cInstance* kicker) {
  if (kicker == nullptr) return;
  const FPoint from = kicker->GetCenter();
  const FPoint centre = GetCenter();
  const float dx = from.mX - centre.mX;
  // Within 1 px of the centre the kick has no clear side and is ignored. The negated test also
  // turns away a NaN.
  if (!(dx < -kKickReach || dx > kKickReach)) return;
  mRolling = 1;
  // A kicker on the left has dx below 0 and sends the item right.
  mPush = {dx < 0 ? kKickPush : -kKickPush, 0};
  mPushDuration = kKickMs;
  PlayLoopSoundAt(mMoveSound, 1.0f);
}

void cRollingItem::Update() {
  mPlayer.Step();
  // Keeps the last tick's value so that Dust can recognise the tick of landing.
  mWasAirborne = mAirborne;
  // It takes seven ticks without ground to become airborne but a single ground contact to end it,
  // so small bumps do not count as flights.
  if (mAirborne == 0 && mTicksOffGround > kAirborneTicks) {
    mAirborne = 1;
  } else if (mAirborne != 0 && mTicksOffGround == 0) {
    mAirborne = 0;
  }
  // Measured before this tick's push and gravity, so the rest and knock tests below see the speed
  // the item came in with.
  const float s = std::sqrt(mVelocity.mX * mVelocity.mX + mVelocity.mY * mVelocity.mY);
  if (mRolling != 0) {
    if (mPushClock < mPushDuration) {
      // The push ramps up from 0. A kick of 0.2 over 300 ms, from a clock at 0, has shares 0/30 to
      // 29/30 that sum to 14.5, adding 2.9 px per tick in all.
      const float share = static_cast<float>(mPushClock) / static_cast<float>(mPushDuration);
      mVelocity = {mVelocity.mX + mPush.mX * share, mVelocity.mY + mPush.mY * share};
    }
    mSpeed = s;
    UpdateLoopSoundAt(mMoveSound, 1.0f);
    mPushClock += kTickMs;
    if (s < kRestSpeed) {
      if (mPushClock > mPushDuration) StopLoopedSound(mMoveSound);
      // Rest time adds up across separate rests; moving again does not clear it, Reset does.
      if (mRestClock < kBreakRest) {
        mRestClock += kTickMs;
      } else {
        Break();
        return;
      }
    }
  } else {
    mVelocity = {mVelocity.mX * kRestingDamping, mVelocity.mY * kRestingDamping};
    // An empty push adds no speed; it only starts the rolling and its sound.
    if (s > kKnockSpeed) Push({0, 0}, 0);
  }
  if (std::fabs(mVelocity.mX) < kSpinFullSpeed) {
    // At 3 px per tick the spin changes by 3 * 40 / 15 = 8 degrees. Both branches meet at 40, so
    // there is no jump at the limit.
    mSpin -= mVelocity.mX * kSpinLimit / kSpinFullSpeed;
  } else {
    mSpin -= mVelocity.mX > 0 ? kSpinLimit : -kSpinLimit;
  }
  mVelocity.mY += kGravity;
  if (mOnDustyGround != 0) Dust();
}

void cRollingItem::Dust() {
  cParticleSystem* particles = Particles(mLevel);
  if (particles == nullptr) return;
  // Landing gives one burst instead of the trail; if no emitter is free, this tick has no dust at
  // all.
  if (mAirborne == 0 && mWasAirborne != 0 && mVelocity.mY >= 0) {
    ParticleEmitter* burst = particles->FindFreeEmitter();
    if (burst == nullptr) return;
    EmitterArea ring;
    ring.SetRing(0, -0.5f, 0, 0.5f, 5, 1);
    burst->Start(0, BottomEdge(*this), ring, 10, EmitterTemplateTable[GroundDustSlot(mLevel, 1)], 500, 250, 0);
    burst->mOwnerSystem = particles;
  } else if (std::fabs(mVelocity.mX) > kRestSpeed && mDust.mOwnerSystem != nullptr) {
    mDust.mPositionArea = BottomEdge(*this);
    mDust.Update();
  }
}

void cRollingItem::PreCollide() {
  // Counted up before the contacts, so a tick with ground under the item ends at 0.
  ++mTicksOffGround;
  mOnDustyGround = 0;
}

void cRollingItem::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  cKinematic::ApplyContact(contact, position, velocity);
  // Y grows downward, so an upward-facing surface has a negative normal. For a unit normal, -0.2
  // accepts slopes up to about 78 degrees. One such contact is enough, whatever the others are.
  if (contact.mNormal.mY < kGroundNormalY) mTicksOffGround = 0;
  if (contact.mSegment != nullptr && (contact.mSegment->mFlags & kSegmentDusty) != 0) mOnDustyGround = 1;
}

void cRollingItem::Activate() {
  // Reset is virtual: this class's version clears mRolling, but cLaunchStone's does not touch it,
  // so a stone in flight gets its sound back here.
  Reset();
  if (mRolling != 0) StartLoopedSound(mMoveSound);
}

void cRollingItem::Deactivate() {
  if (mRolling != 0) mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
  StopLoopedSound(mMoveSound);
}

void cRollingItem::Reset() {
  cKinematic::Reset();
  mVelocity = {};
  mSpeed = 0;
  mOnDustyGround = 0;
  mAirborne = 0;
  mWasAirborne = 0;
  mTicksOffGround = 0;
  mRolling = 0;
  mPushClock = 0;
  mRestClock = 0;
  mPush = {};
  mPushDuration = 0;
}

void cRollingItem::Draw() {
  const float angle = mAngle;
  // The base draws with mAngle, so the spin stands in for it during the call. A spin that is not
  // finite is drawn as 0.
  mAngle = std::isfinite(mSpin) ? mSpin : 0.0f;
  cInstance::Draw();
  mAngle = angle;
}

void cRollingItem::Destroy() { StopLoopedSound(mMoveSound); }

// The caller must have ruled out null.
void cRollingItem::HitOther(cInstance* other) { other->Hit(-1.0f, this, {0, 0}, 1); }

void cRollingItem::Break() {
  // Destroy runs while the item still counts as alive; the flag is cleared after it.
  Destroy();
  mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
}

void cRollingItem::Shatter(int blastKind, const char* sound) {
  // The pair phase may hand a broken item one more touch in its last tick.
  if (mShattered) return;
  mShattered = true;
  SpawnExplosion(blastKind, this, Particles(mLevel));
  PlaySoundAt(sound, 1.0f);
}

}  // namespace Wexo
