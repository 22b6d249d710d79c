/*
 * Starts a boulder with a push from the map and settles what its touch does while it rolls.
 * Transfer fills the delay and push, Update counts time and calls Push, and OnTouch passes hits to
 * the base's HitOther and Break. A push other than zero also widens the area in which the stone
 * counts as active.
 */
#include "game/objects/cRollingStone.h"

#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagDelay = 53;
constexpr std::int16_t kTagPushX = 112;
constexpr std::int16_t kTagPushY = 113;
constexpr std::int16_t kTagPushDuration = 114;

}  // namespace

cRollingStone::cRollingStone() : cRollingItem("STONE_MOVE") {}

bool cRollingStone::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagDelay:
      TransferU32(read, text, stream, mDelay);
      return true;
    case kTagPushX:
      TransferS16(read, text, stream, mPushX);
      return true;
    case kTagPushY:
      TransferS16(read, text, stream, mPushY);
      return true;
    case kTagPushDuration:
      TransferU32(read, text, stream, mStonePushDuration);
      return true;
    default:
      return cRollingItem::Transfer(tag, read, text, stream, type);
  }
}

bool cRollingStone::IsInActiveArea() {
  if (mPushX == 0 && mPushY == 0) return cRollingItem::IsInActiveArea();
  if (mLevel == nullptr) return false;
  FPoint min;
  FPoint max;
  GetWorldBox(min, max);
  return mLevel->IsBoxInView({min.mX - kHeardReach, min.mY}, {max.mX + kHeardReach, max.mY});
}

void cRollingStone::Update() {
  cRollingItem::Update();
  mClock += 10;
  // Past the delay, Push is called on every update that finds mRolling at 0, not just once. A map
  // value of 250 becomes 2.5 pixels per tick.
  if ((mPushX != 0 || mPushY != 0) && mClock > mDelay && mRolling == 0) {
    Push({static_cast<float>(mPushX) / 100.0f, static_cast<float>(mPushY) / 100.0f}, mStonePushDuration);
  }
}

void cRollingStone::OnTouch(cInstance* other) {
  if (!IsAlive() || other == nullptr || mRolling == 0) return;
  if (other->TypeId() == kTypeHero) {
    HitOther(other);
    Break();
    return;
  }
  if ((other->mCategory & 0x4) == 0) return;
  const FPoint centre = other->GetCenter();
  // Dot product of the velocity and the offset to the other's centre, positive when the stone
  // closes in: at velocity (2, 0), something 30 pixels to the left gives -60 and is not hit.
  const float toward = mVelocity.mX * (centre.mX - mX) + mVelocity.mY * (centre.mY - mY);
  if (toward > 0) HitOther(other);
}

void cRollingStone::Destroy() {
  cRollingItem::Destroy();
  Shatter(2, "STONE_DESTROY");
}

}  // namespace Wexo
