/*
 * Gives a thrown stone its flight, size and end on top of cRollingStone. Move adds the plain
 * velocity and drops a thrower that has died, while OnTouch filters out the thrower's own touch.
 */
#include "game/objects/cLaunchStone.h"

#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr std::uint16_t kSpawnedProtoFlags = kProtoCollides | kProtoUncelled | kProtoNoImage | kProtoUnit;

}  // namespace

cLaunchStone::cLaunchStone() {
  mCategory = kCategory;
  mTouchMask = kTouchMask;
  mSolidMask = kSolidMask;
  // Named explicitly because this class's own Reset leaves the rolling state alone.
  cRollingItem::Reset();
}

void cLaunchStone::Init() {
  if ((mState & kStateSpawned) != 0) {
    if (mProto != nullptr) mProto->mFlags |= kSpawnedProtoFlags;
    mState |= kStateAlive | kStateAwake;
  }
  cRollingStone::Init();
}

void cLaunchStone::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
  if (mThrower != nullptr && !mThrower->IsAlive()) mThrower = nullptr;
}

void cLaunchStone::OnTouch(cInstance* other) {
  if (other == nullptr || other == mThrower) return;
  cRollingStone::OnTouch(other);
}

void cLaunchStone::Deactivate() {
  // Ends the stone whether or not it is rolling, unlike cRollingItem::Deactivate.
  mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
  StopLoopedSound(mMoveSound);
}

void cLaunchStone::Forget(cInstance* other) {
  if (other == mThrower) mThrower = nullptr;
}

void cLaunchStone::SetSizeRatio(FPoint ratio) {
  // Negative means not yet read. A 64 by 32 tile at ratio 0.5 gives a 32 by 16 box starting at
  // -16, -8.
  if (mImageW < 0 || mImageH < 0) {
    const Image* image = mProto != nullptr ? mProto->mImage : nullptr;
    if (image == nullptr) return;
    mImageW = static_cast<float>(image->GetTileWidth());
    mImageH = static_cast<float>(image->GetTileHeight());
  }
  const float w = mImageW * ratio.mX;
  const float h = mImageH * ratio.mY;
  mBoxX = -w / 2;
  mBoxY = -h / 2;
  mBoxW = w;
  mBoxH = h;
  mBoundX = -w / 2;
  mBoundY = -h / 2;
  mBoundW = w;
  mBoundH = h;
}

}  // namespace Wexo
