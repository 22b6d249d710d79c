/*
 * Draws a picture whose one edge leans and sways while the opposite edge stays in place. Update
 * advances the clock and a damped spring that the hero's overlap pushes. Draw asks MovedCorners
 * which two corners to move and EdgeOffset how far, the latter adding the clock's sway to the
 * spring's bend. The bend is kept between updates, while the sway is worked out afresh from the
 * clock.
 */
#include "game/effects/cSkewTile.h"

#include <algorithm>

#include "game/core/GameRandom.h"
#include "game/core/ObjectTypes.h"
#include "game/effects/EffectProperties.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"
#include "graphics/Trig.h"

namespace Wexo {

namespace {

// One axis' sway: the table runs through once in 2 x period ms (3.1415927 x 162.9748 = 512).
// The index is masked, never reduced with a sign, so a negative period stays inside the table.
float Sway(std::uint32_t clock, std::int16_t period, float amplitude) {
  if (period == 0) return 0;
  // With period 1000, clock 500 gives index 256, a quarter of the 1024 steps that fill 2 x period.
  const long index = RoundHalfEven(clock * 3.1415927 / period * 162.9748);
  return gSinTable[index & kTrigTableMask] * amplitude;
}

// A limit from the map may be negative; no clamp precondition is assumed.
float Limit(float value, float limit) { return std::min(std::max(value, -limit), limit); }

// Open intervals: boxes that only touch do not overlap.
bool Overlaps(float minA, float maxA, float minB, float maxB) { return minA < maxB && minB < maxA; }

}  // namespace

bool cSkewTile::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  // The order is tied to the tags: 82 is the first entry and 90 the last. Moving an entry would
  // load stored values into the wrong field.
  float* floats[] = {&mSwayAmplitudeX, &mSwayAmplitudeY, &mBendLimitX, &mBendLimitY, &mPushFactor,
                     &mPushBias, &mStiffness, &mGain, &mDamping};
  switch (tag) {
    case 79: TransferU8(read, text, stream, mSide); return true;
    case 80: TransferS16(read, text, stream, mSwayPeriodX); return true;
    case 81: TransferS16(read, text, stream, mSwayPeriodY); return true;
    default: break;
  }
  if (tag >= 82 && tag <= 90) {
    TransferFiniteFloat(read, text, stream, *floats[tag - 82], 0.0f);
    return true;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

void cSkewTile::Init() {
  cInstance::Init();
  // Added in 64 bits to leave room for the product. Periods 1000 and 500 with a draw of 16384
  // start the clock at 750. Each tile takes one number from gGameRandom, so the order of Init
  // calls affects later draws.
  const std::int64_t sum = static_cast<std::int64_t>(mSwayPeriodX) + mSwayPeriodY;
  mClock = static_cast<std::uint32_t>(sum * gGameRandom.Next() / 32768);
}

void cSkewTile::Update() {
  mClock += 10;
  // The clock has already advanced, so a tile without bend limits still sways.
  if (mBendLimitX == 0 && mBendLimitY == 0) return;
  float fx = 0;
  float fy = 0;
  // Without a hero the force stays 0 and the spring settles back.
  const cInstance* hero = mLevel != nullptr && mLevel->mOwner != nullptr ? mLevel->mOwner->mHero : nullptr;
  if (hero != nullptr) {
    FPoint heroOffset;
    FPoint heroSize;
    hero->GetBox(heroOffset, heroSize);
    const FPoint heroPosition = hero->GetPosition();
    const float heroX0 = heroPosition.mX + heroOffset.mX;
    const float heroY0 = heroPosition.mY + heroOffset.mY;
    const float tileX0 = mX + mBoxX;
    const float tileY0 = mY + mBoxY;
    if (Overlaps(tileX0, tileX0 + mBoxW, heroX0, heroX0 + heroSize.mX) &&
        Overlaps(tileY0, tileY0 + mBoxH, heroY0, heroY0 + heroSize.mY)) {
      const FPoint velocity = hero->GetVelocity();
      fx = mPushFactor * velocity.mX;
      fy = mPushFactor * velocity.mY;
      // The bias points from the hero's centre towards the tile's; equal centres take the negative
      // side. With factor 0.5, hero speed 3, bias 2 and the tile's centre to the right, fx is 1.5
      // + 2 = 3.5.
      fx += tileX0 + mBoxW / 2 > heroX0 + heroSize.mX / 2 ? mPushBias : -mPushBias;
      fy += tileY0 + mBoxH / 2 > heroY0 + heroSize.mY / 2 ? mPushBias : -mPushBias;
    }
  }
  // The bend uses the velocity just changed, and damping follows the move. From rest, force 3.5,
  // gain 0.1 and damping 0.9 give a bend of 0.35 and leave a velocity of 0.315.
  mVelocityX += mGain * (fx - mStiffness * mBendX);
  mVelocityY += mGain * (fy - mStiffness * mBendY);
  mBendX += mVelocityX;
  mBendY += mVelocityY;
  mVelocityX *= mDamping;
  mVelocityY *= mDamping;
  // The limits hold the bend alone; the velocity is not reset. The sway is added later, so the
  // drawn edge may pass them.
  mBendX = Limit(mBendX, mBendLimitX);
  mBendY = Limit(mBendY, mBendLimitY);
}

FPoint cSkewTile::EdgeOffset() const {
  return {mBendX + Sway(mClock, mSwayPeriodX, mSwayAmplitudeX), mBendY + Sway(mClock, mSwayPeriodY, mSwayAmplitudeY)};
}

bool cSkewTile::MovedCorners(int& first, int& second) const {
  if (mSide > 3) return false;
  // Even sides are the top and bottom edges, which a vertical flip exchanges; odd sides are
  // exchanged by a horizontal one. Side 0 with kProtoFlipY starts at 2 and moves corners 2 and 3;
  // side 3 unflipped wraps round to corners 3 and 0.
  const std::uint16_t flip = mSide % 2 == 0 ? kProtoFlipY : kProtoFlipX;
  const int start = (ProtoFlags() & flip) != 0 ? mSide + 2 : mSide;
  first = start % 4;
  second = (start + 1) % 4;
  return true;
}

void cSkewTile::Draw() {
  if (mProto == nullptr || mProto->mImage == nullptr) return;
  int first = 0;
  int second = 0;
  if ((ProtoFlags() & kProtoTiled) != 0 || !MovedCorners(first, second)) {
    cInstance::Draw();
    return;
  }
  FPoint shift[4] = {};
  // The other two corners keep a zero shift, which anchors the picture on that side.
  shift[first] = shift[second] = EdgeOffset();
  DrawImage(mProto->mImage, mProto->mFrame, true, shift);
}

}  // namespace Wexo
