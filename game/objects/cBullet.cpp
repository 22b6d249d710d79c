/*
 * Runs a projectile whose behaviour is chosen by flag bits. Contacts arrive through ApplyContact,
 * which counts them and may wear down the restitution; the next Update turns the count into sound,
 * blast, damping and fuse time, then clears it. Restitution therefore serves as the remaining
 * liveliness that also governs spin, loudness and blasts. A bullet dies through End, directly or
 * by way of Explode, and End tells the owner once.
 */
#include "game/objects/cBullet.h"

#include <cmath>
#include <cstring>

#include "game/effects/Explosions.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/Collision.h"
#include "game/world/cLevel.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr std::uint16_t kLaunchProtoFlags = kProtoCollides | kProtoUncelled | kProtoNoImage | kProtoUnit;
constexpr float kSpinFloor = 0.1f;
constexpr float kImpactSoundFloor = 0.2f;
constexpr float kImpactBlastFloor = 0.5f;

}  // namespace

cBullet::cBullet() {
  mCategory = 0x80;
  mTouchMask = kBulletSolidTouch;
  mSolidMask = kBulletSolidMask;
  mWeight = 0;
  mRestitution = 1.0f;
  mFriction = 0;
  mEmitter.mActive = false;
}

cBullet::~cBullet() { StopLoopedSound(mLoopSound); }

// Keeps the low 16 bits and derives both masks from them, so writing mFlags directly would leave
// the masks behind. A kicked or ghost bullet has no solid mask.
void cBullet::SetFlags(std::uint32_t flags) {
  mFlags = static_cast<std::uint16_t>(flags);
  if ((mFlags & (kBulletKicked | kBulletGhost)) != 0) {
    mTouchMask = kBulletPassingTouch;
    mSolidMask = 0;
  } else {
    mTouchMask = kBulletSolidTouch;
    mSolidMask = kBulletSolidMask;
  }
}

void cBullet::SetSizeRatio(float factorX, float factorY) {
  // A size of -1 means not read yet. The image size is kept from the first call, so later factors
  // scale the original and do not build on each other: a cell 40 wide with pivot 0 and factor 0.5
  // gives width 20 and offset -10.
  if (mCelW == -1 && mCelH == -1) {
    Image* image = mProto != nullptr ? mProto->mImage : nullptr;
    if (image == nullptr) return;
    mCelW = static_cast<float>(image->GetTileWidth());
    mCelH = static_cast<float>(image->GetTileHeight());
  }
  const float width = mCelW * factorX;
  const float height = mCelH * factorY;
  const float offsetX = mPivot.mX * factorX - width / 2;
  const float offsetY = mPivot.mY * factorY - height / 2;
  mBoxX = mBoundX = offsetX;
  mBoxY = mBoundY = offsetY;
  mBoxW = mBoundW = width;
  mBoxH = mBoundH = height;
}

void cBullet::StartLoopSound(const char* name) {
  mLoopSound.mEntry = (name == nullptr || name[0] == '\0') ? nullptr : PickLinkedSound(FindSoundEntry(gSoundTable, name));
  UpdateLoopedSoundAt(mLoopSound, SoundOffset(), 1.0f);
}

// There is one emitter to give out, so a second call returns null. The pointer is into the bullet
// and lasts no longer than it does; Update skips the emitter until mActive is set.
ParticleEmitter* cBullet::AddEmitter() {
  if (mEmitterCount != 0) return nullptr;
  mEmitterCount = 1;
  return &mEmitter;
}

void cBullet::Init() {
  if ((mState & kStateSpawned) != 0) {
    if (mProto != nullptr) mProto->mFlags |= kLaunchProtoFlags;
    mState |= kStateAlive | kStateAwake;
  }
  UpdateBounds();
  mStart = {mX, mY};
}

void cBullet::Draw() {
  if (mProto == nullptr || mProto->mImage == nullptr) return;
  // The spin is kept apart from mAngle and swapped in just for the drawing, so the rest of the
  // code never sees it.
  const float angle = mAngle;
  mAngle = mSpinAngle;
  DrawImage(mProto->mImage, 0, true);
  mAngle = angle;
}

void cBullet::Blast(std::uint8_t kind) {
  SpawnExplosion(kind, this, mLevel != nullptr ? mLevel->mParticles.get() : nullptr);
}

void cBullet::End() {
  // Makes a second End harmless, so the owner is told to forget the bullet once.
  if (!IsAlive()) return;
  mState &= static_cast<std::uint16_t>(~kStateAlive);
  if (mOwner != nullptr) mOwner->Forget(this);
}

void cBullet::Explode() {
  // Both fuses and a contact may call this; the later calls do nothing, so there is one end blast.
  if (!IsAlive()) return;
  PlaySoundAt(mImpactSound, 1.0f);
  Blast(mEndBlast);
  End();
}

void cBullet::Update() {
  mPlayer.Step();
  if ((mFlags & kBulletGhost) != 0 && (mFlags & kBulletReleased) != 0 && mBoundW > 0 && mBoundH > 0 &&
      mLevel != nullptr) {
    // The box's top edge swept down over its height covers the box where it stands; overlaps
    // that need no motion count too.
    const FPoint a{mX + mBoundX, mY + mBoundY};
    const FPoint b{a.mX + mBoundW, a.mY};
    Contact contact;
    // The bullet turns solid only once the probe finds nothing, so it does not become solid while
    // overlapping something.
    if (!ProbeMove(a, b, {0, mBoundH}, kBulletSolidMask, this, false, *mLevel, true, contact)) {
      mFlags &= static_cast<std::uint16_t>(~kBulletGhost);
      mTouchMask = kBulletSolidTouch;
      mSolidMask = kBulletSolidMask;
    }
  }
  // A kicked bullet has no solid mask to stop it, so it ends when its picture box leaves the view,
  // skipping the rest of the tick.
  if ((mFlags & kBulletKicked) != 0 && mLevel != nullptr) {
    const FPoint min{mX + mBoxX, mY + mBoxY};
    if (!mLevel->IsBoxInView(min, {min.mX + mBoxW, min.mY + mBoxH})) {
      End();
      return;
    }
  }
  if ((mFlags & kBulletSpin) != 0 && mRestitution > kSpinFloor) mSpinAngle += mSpinSpeed * mRestitution;
  UpdateLoopSoundAt(mLoopSound, 1.0f);
  // Acceleration is added before damping, so speed settles at a * d / (1 - d): 0.1 with damping
  // 0.9 tends to 0.9.
  mVelocity = {(mVelocity.mX + mAcceleration.mX) * mDamping.mX, (mVelocity.mY + mAcceleration.mY) * mDamping.mY};
  // Several contacts in a tick give one sound and one blast. The decay has already been applied:
  // with bounce factor 0.5 and one contact at a time, restitution 1 becomes 0.5 (sound, no blast),
  // 0.25 (sound), then 0.125 (silent, still spinning).
  if (mContactsThisTick > 0) {
    StopLoopedSound(mLoopSound);
    mVelocity = {mVelocity.mX * mImpactDamping.mX, mVelocity.mY * mImpactDamping.mY};
    if (mImpactSound[0] != '\0' && mRestitution > kImpactSoundFloor) PlaySoundAt(mImpactSound, mRestitution);
    if (mRestitution > kImpactBlastFloor) Blast(mImpactBlast);
  }
  if ((mFlags & kBulletFuseFromLaunch) != 0) {
    // Tested before the age advances: a fuse of 30 goes off on the fifth update from age 0. A fuse
    // below 1 never does.
    if (mFuse >= 1 && static_cast<std::int64_t>(mAge) > mFuse) Explode();
    mAge += 10;
  }
  // This clock advances only on ticks with a contact, so a bouncing bullet burns more slowly than
  // a resting one.
  if (mContactsThisTick > 0) {
    if (mFuse >= 1 && mContactTime > mFuse) Explode();
    mContactTime += 10;
  }
  mContactsThisTick = 0;
  if (mMaxSpeed > 0) {
    const float speed = std::sqrt(mVelocity.mX * mVelocity.mX + mVelocity.mY * mVelocity.mY);
    if (speed > mMaxSpeed) {
      // Keeps the direction: (6, 8) under a limit of 5 becomes (3, 4).
      const float scale = mMaxSpeed / speed;
      mVelocity = {mVelocity.mX * scale, mVelocity.mY * scale};
    }
  }
  if (mEmitterCount == 1 && mEmitter.mActive) {
    // The area moves with the emitter, or the trail would keep spawning at the launch point.
    mEmitter.mPositionArea.Move(mX - mEmitter.mX, mY - mEmitter.mY);
    mEmitter.mX = mX;
    mEmitter.mY = mY;
    mEmitter.Update();
  }
}

void cBullet::Move() {
  cKinematic::Move();
  if (mIgnored != nullptr && !mIgnored->IsAlive()) mIgnored = nullptr;
}

void cBullet::OnTouch(cInstance* other) {
  if (other == nullptr || other == mIgnored) return;
  if ((mFlags & kBulletKickable) != 0) {
    FPoint offset;
    FPoint size;
    other->GetBox(offset, size);
    // Smaller y is higher, so a toucher whose box top is above the bullet's is spared: with the
    // bullet's top at 100, a top at 80 is spared and one at 105 is hit.
    if (other->GetPosition().mY + offset.mY < mY + mBoundY) return;
  }
  other->Hit(-1, this, {0, 0}, 1);
}

void cBullet::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  // Runs before the decay, so the base class sees the restitution this contact arrived with.
  cKinematic::ApplyContact(contact, position, velocity);
  if ((mFlags & kBulletBounceDecay) != 0) mRestitution *= mBounceFactor;
  // Stops at 255 so the count cannot wrap to 0 and hide the contacts from Update.
  if (mContactsThisTick < 255) ++mContactsThisTick;
  if ((mFlags & kBulletExplodeOnContact) != 0) Explode();
}

void cBullet::GetWorldBox(FPoint& min, FPoint& max) const {
  min = {mX + mBoxX, mY + mBoxY};
  max = {min.mX + mBoxW, min.mY + mBoxH};
}

void cBullet::Deactivate() {
  if ((mFlags & kBulletStays) != 0) return;
  StopLoopedSound(mLoopSound);
  End();
}

}  // namespace Wexo
