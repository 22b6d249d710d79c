#include "game/world/sAnimState.h"

#include "game/world/sAnimDesc.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

void sAnimState::Play(int frame, bool loop, bool reverse) {
  if (mDesc == nullptr) return;
  mFlags = kAnimPlaying;
  mLoopCount = 0;
  mPreviousLoopCount = 0;
  const std::int64_t start = static_cast<std::int64_t>(frame) * kAnimFrameUnit;
  if (reverse || mDesc->mReverse != 0) {
    mPosition = SaturateToInt32(mLength - start - 1);
    mFlags |= kAnimReverse;
  } else {
    mPosition = SaturateToInt32(start);
  }
  if (loop) mFlags |= kAnimLoop;
}

void sAnimState::SetDesc(const sAnimDesc* desc, bool reset) {
  if (mDesc != nullptr && mDesc->mFrames != 0 && desc != nullptr && !reset) {
    // In 64 bits: a position near the end of a long animation times the new frame count does
    // not fit 32.
    mPosition = SaturateToInt32(static_cast<std::int64_t>(mPosition) * desc->mFrames / mDesc->mFrames);
  } else {
    mLoopCount = 0;
    mPreviousLoopCount = 0;
  }
  mDesc = desc;
  if (mDesc != nullptr) UpdateTiming();
}

void sAnimState::UpdateTiming() {
  if (mDesc == nullptr) return;
  mLength = mDesc->mFrames * kAnimFrameUnit;
  const float ticks = mSpeed * static_cast<float>(mDesc->mTime);
  // Beyond the int range the step would be 0 anyway; a value that is not finite gives 0 too.
  mStep = 0;
  if (int whole = 0; TruncToInt(ticks, whole)) {
    const long rounded = RoundHalfEven(ticks);
    if (rounded > 0) mStep = static_cast<std::int32_t>(mLength / rounded);
  }
}

bool sAnimState::Step() {
  if ((mFlags & kAnimPlaying) == 0 || mDesc == nullptr || mDesc->mImage == nullptr) return true;
  return Advance((mFlags & kAnimReverse) != 0, (mFlags & kAnimLoop) != 0);
}

bool sAnimState::StepLoop() { return Advance(false, true); }
bool sAnimState::StepOnce() { return Advance(false, false); }
bool sAnimState::StepReverseLoop() { return Advance(true, true); }

// Positions are summed in 64 bits: a start far outside the animation (a large start frame)
// comes back towards it without passing the int32 limits, because the step never exceeds the
// length.
bool sAnimState::Advance(bool backward, bool wrap) {
  if (mDesc == nullptr) return true;
  mPreviousLoopCount = mLoopCount;
  const std::int64_t position =
      backward ? static_cast<std::int64_t>(mPosition) - mStep : static_cast<std::int64_t>(mPosition) + mStep;
  if (backward ? position >= 0 : position <= mLength - 1) {
    mPosition = SaturateToInt32(position);
    return false;
  }
  ++mLoopCount;
  if (wrap) {
    mPosition = SaturateToInt32(backward ? position + mLength : position - mLength);
  } else {
    mPosition = backward ? 0 : mLength - 1;
  }
  return true;
}

void sAnimState::GetFrameGeometry(FPoint& offset, FPoint& size, FPoint& boxOffset,
                                  FPoint& boxSize, bool scaleBox) const {
  if (mDesc == nullptr || mDesc->mImage == nullptr) return;
  const sAnimDesc& d = *mDesc;
  size = {static_cast<float>(d.mImage->GetTileWidth()), static_cast<float>(d.mImage->GetTileHeight())};
  boxSize = {static_cast<float>(d.mBbxs), static_cast<float>(d.mBbys)};
  boxOffset = {static_cast<float>(d.mBbx), static_cast<float>(d.mBby)};
  offset = {static_cast<float>(d.mSprX), static_cast<float>(d.mSprY)};
  // Mirroring reflects the frame about the bounding box, then adds the correction.
  if ((mFlags & kAnimMirrorX) != 0) {
    offset.mX = boxOffset.mX - ((offset.mX + size.mX) - (boxOffset.mX + boxSize.mX)) + d.mFlipDx;
  }
  if ((mFlags & kAnimMirrorY) != 0) {
    offset.mY = boxOffset.mY - ((offset.mY + size.mY) - (boxOffset.mY + boxSize.mY)) + d.mFlipDy;
  }
  offset = {offset.mX * mScaleX, offset.mY * mScaleY};
  size = {size.mX * mScaleX, size.mY * mScaleY};
  if (scaleBox) {
    boxOffset = {boxOffset.mX * mScaleX, boxOffset.mY * mScaleY};
    boxSize = {boxSize.mX * mScaleX, boxSize.mY * mScaleY};
  }
}

}  // namespace Wexo
