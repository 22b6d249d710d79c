/*
 * Plays one entry of an animation table and keeps the unit's two boxes in step with what is shown.
 * PlayAnimation and SetAnimationTable point the player at a descriptor, Update steps it and Draw
 * shows its current frame. Changes of animation, table, scale or flip end in RefreshFrameGeometry,
 * because the boxes are stored rather than worked out when read.
 */
#include "game/world/cActionUnit.h"

#include "game/world/sAnimDesc.h"

namespace Wexo {

void cActionUnit::Init() {
  InitWithStartPosition();
  for (int k = 0; k < 4; ++k) {
    mCornerColor[k] = 0xFFFFFFFFu;
    mAdditiveColor[k] = 0;
  }
}

void cActionUnit::Update() { mPlayer.Step(); }

void cActionUnit::Draw() {
  const sAnimDesc* desc = mPlayer.mDesc;
  if (desc == nullptr || desc->mImage == nullptr) return;
  DrawImage(desc->mImage, mPlayer.Frame(), false);
}

void cActionUnit::PlayAnimation(int index, bool loop, bool reverse, bool force) {
  if (mAnimTable == nullptr) return;
  const bool playerReverse = (mPlayer.mFlags & kAnimReverse) != 0;
  const bool playerLoop = (mPlayer.mFlags & kAnimLoop) != 0;
  // Without a descriptor nothing runs yet, so there is nothing to go on with.
  if (!force && mPlayer.mDesc != nullptr && index == mAnimIndex && playerReverse == reverse && playerLoop == loop) {
    return;
  }
  // The index is kept in eight bits and must have an entry in the table: 256 would be stored as 0.
  mAnimIndex = static_cast<std::uint8_t>(index);
  mPlayer.mDesc = &mAnimTable[mAnimIndex];
  mPlayer.mLoopCount = 0;
  mPlayer.mPreviousLoopCount = 0;
  mPlayer.UpdateTiming();
  mPlayer.Play(0, loop, reverse);
  // The prototype's flips go onto the player once Play has started the entry, and before the boxes
  // are worked out, so that these come out mirrored.
  const std::uint16_t flags = ProtoFlags();
  if ((flags & kProtoFlipX) != 0) mPlayer.mFlags |= kAnimMirrorX;
  if ((flags & kProtoFlipY) != 0) mPlayer.mFlags |= kAnimMirrorY;
  RefreshFrameGeometry();
}

void cActionUnit::SetAnimationTable(const sAnimDesc* table) {
  if (table == mAnimTable) return;
  mAnimTable = table;
  // The new table needs an entry at the index kept from the old one.
  mPlayer.SetDesc(table != nullptr ? &table[mAnimIndex] : nullptr, false);
  RefreshFrameGeometry();
}

void cActionUnit::SetScale(float scale) {
  mPlayer.mScaleX = scale;
  mPlayer.mScaleY = scale;
  RefreshFrameGeometry();
}

void cActionUnit::SetScaleX(float scale) {
  mPlayer.mScaleX = scale;
  RefreshFrameGeometry();
}

void cActionUnit::SetScaleY(float scale) {
  mPlayer.mScaleY = scale;
  RefreshFrameGeometry();
}

void cActionUnit::SetFlipX(bool on) {
  if (mProto == nullptr || ((mProto->mFlags & kProtoFlipX) != 0) == on) return;
  if (on) {
    // Set on the prototype as well, because PlayAnimation takes the mirroring from there for the
    // next animation.
    mProto->mFlags |= kProtoFlipX;
    mPlayer.mFlags |= kAnimMirrorX;
  } else {
    mProto->mFlags = static_cast<std::uint16_t>(mProto->mFlags & ~kProtoFlipX);
    mPlayer.mFlags = static_cast<std::uint8_t>(mPlayer.mFlags & ~kAnimMirrorX);
  }
  RefreshFrameGeometry();
}

void cActionUnit::SetSpeed(float speed) {
  mPlayer.mSpeed = speed;
  if (mAnimTable == nullptr) return;
  // The timing comes from the table's entry even while the player shows another descriptor.
  const sAnimDesc* shown = mPlayer.mDesc;
  mPlayer.mDesc = &mAnimTable[mAnimIndex];
  mPlayer.UpdateTiming();
  mPlayer.mDesc = shown;
}

void cActionUnit::RefreshFrameGeometry() {
  // Passed in with their present values, which stay as they are when the player has no image to
  // measure.
  FPoint offset{mBoxX, mBoxY};
  FPoint size{mBoxW, mBoxH};
  FPoint boxOffset{mBoundX, mBoundY};
  FPoint boxSize{mBoundW, mBoundH};
  mPlayer.GetFrameGeometry(offset, size, boxOffset, boxSize, mBoxFollowsScale);
  mBoxX = offset.mX;
  mBoxY = offset.mY;
  mBoxW = size.mX;
  mBoxH = size.mY;
  mBoundX = boxOffset.mX;
  mBoundY = boxOffset.mY;
  mBoundW = boxSize.mX;
  mBoundH = boxSize.mY;
}

}  // namespace Wexo
