/*
 * Condenses the key slots, written between ticks by SetKey and HoldKey, into direction and action
 * bytes. Update saves the old bytes first, so that a press shows as a difference between a byte
 * and its previous value, and ends by clearing the one-tick marks.
 */
#include "game/world/cHeroControls.h"

namespace Wexo {

namespace {

bool Held(const HeroKey& key) { return key.mDown != 0 || key.mTapped != 0; }

// -1 for the first slot, +1 for the second, 0 when neither is held with a stamp above 0.
std::int8_t Direction(const HeroKey& negative, const HeroKey& positive) {
  std::uint32_t latest = 0;
  std::int8_t direction = 0;
  if (Held(negative) && negative.mTime > latest) {
    latest = negative.mTime;
    direction = -1;
  }
  // Compared with the first slot's stamp, so the later of two held keys wins: first at 100, second
  // at 140 gives 1.
  if (Held(positive) && positive.mTime > latest) direction = 1;
  return direction;
}

}  // namespace

void cHeroControls::Reset() {
  // Saved first, since the assignment below clears the whole record, keys included.
  const std::int16_t x = mPointerX;
  const std::int16_t y = mPointerY;
  *this = cHeroControls();
  mPointerX = mAnchorX = x;
  mPointerY = mAnchorY = y;
}

void cHeroControls::SetKey(int slot, bool down, std::uint32_t time) {
  if (slot < 0 || slot >= kKeySlots) return;
  HeroKey& key = mKeys[slot];
  key.mTime = time;
  key.mDown = down ? 1 : 0;
  if (down) key.mTapped = 1;
}

void cHeroControls::HoldKey(int slot, std::uint32_t time) {
  if (slot < 0 || slot >= kKeySlots) return;
  HeroKey& key = mKeys[slot];
  key.mTime = time;
  key.mDown = 1;
  key.mFoundHeld = 1;
}

void cHeroControls::Update() {
  mPrevMoveX = mMoveX;
  mPrevMoveY = mMoveY;
  mPrevJump = mJump;
  mPrevSlink = mSlink;
  mPrevWalk = mWalk;
  mPrevKeyMoveX = mKeyMoveX;
  mMoveX = mKeyMoveX = Direction(mKeys[0], mKeys[1]);
  mMoveY = Direction(mKeys[2], mKeys[3]);
  mJump = (Held(mKeys[4]) || Held(mKeys[5])) ? 1 : 0;
  mSlink = (Held(mKeys[6]) || Held(mKeys[7])) ? 1 : 0;
  mWalk = Held(mKeys[8]) ? 1 : 0;
  const auto foundHeld = [&](int first, int last) {
    for (int slot = first; slot <= last; ++slot) {
      if (mKeys[slot].mFoundHeld != 0) return true;
    }
    return false;
  };
  // Must follow the computing of the new bytes, which it copies over the previous ones saved
  // above.
  if (foundHeld(0, 1)) {
    mPrevMoveX = mMoveX;
    mPrevKeyMoveX = mKeyMoveX;
  }
  if (foundHeld(2, 3)) mPrevMoveY = mMoveY;
  if (foundHeld(4, 5)) mPrevJump = mJump;
  if (foundHeld(6, 7)) mPrevSlink = mSlink;
  if (foundHeld(8, 8)) mPrevWalk = mWalk;
  // Cleared last, since the directions, the actions and foundHeld read these marks.
  for (HeroKey& key : mKeys) key.mTapped = key.mFoundHeld = 0;
}

}  // namespace Wexo
