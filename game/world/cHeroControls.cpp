#include "game/world/cHeroControls.h"

namespace Wexo {

namespace {

// -1 for the first slot, +1 for the second, 0 when neither is down with a stamp above 0.
std::int8_t Direction(const HeroKey& negative, const HeroKey& positive) {
  std::uint32_t latest = 0;
  std::int8_t direction = 0;
  if (negative.mDown != 0 && negative.mTime > latest) {
    latest = negative.mTime;
    direction = -1;
  }
  if (positive.mDown != 0 && positive.mTime > latest) direction = 1;
  return direction;
}

}  // namespace

void cHeroControls::Reset() { *this = cHeroControls(); }

void cHeroControls::Update() {
  mPrevMoveX = mMoveX;
  mPrevMoveY = mMoveY;
  mPrevJump = mJump;
  mPrevSlink = mSlink;
  mPrevWalk = mWalk;
  mPrevKeyMoveX = mKeyMoveX;
  mMoveX = mKeyMoveX = Direction(mKeys[0], mKeys[1]);
  mMoveY = Direction(mKeys[2], mKeys[3]);
  mJump = (mKeys[4].mDown != 0 || mKeys[5].mDown != 0) ? 1 : 0;
  mSlink = (mKeys[6].mDown != 0 || mKeys[7].mDown != 0) ? 1 : 0;
  mWalk = mKeys[8].mDown != 0 ? 1 : 0;
}

}  // namespace Wexo
