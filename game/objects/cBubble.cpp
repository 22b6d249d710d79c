/*
 * Animates a bubble from one pair of scale factors that Update works out afresh: the drawn box,
 * the smaller touch box and the orbits of the specks all follow from it, and Draw takes the glow's
 * size from the box. Init loads the images and restarts age and wobble, so it must run before the
 * first Update. Update also builds up the velocity, which Move applies to the position and OnTouch
 * passes on to the enemy it hits.
 */
#include "game/objects/cBubble.h"

#include <cmath>

#include "game/core/GameRandom.h"
#include "game/core/QuadDrawing.h"
#include "game/objects/ObjectImages.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
constexpr std::int32_t kWobbleTicks = 200;
constexpr float kRise = 0.005f;
constexpr float kBoxShare = 0.6f;
constexpr std::uint32_t kBlack = 0;

std::uint32_t ColorWord(int r, int g, int b, int a) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

int Channel(std::uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFFu); }

float Rounded(float value) { return static_cast<float>(RoundHalfEven(value)); }

}  // namespace

BubbleSpeck::BubbleSpeck() {
  // Red and blue add up to 255: a draw of 16384 gives red 127 and blue 128, with green fixed at
  // 64.
  const int b = (gGameRandom.Next() * 255) >> 15;
  mBaseColor = ColorWord(b, 64, 255 - b, 255);
  // Gives the speck no size until the bubble's first update. It also advances mAngle, so the
  // random turn is set after it.
  Update(0, 0, 0, 0);
  mAngle = static_cast<float>(gGameRandom.Next()) * kTwoPi / 32768.0f;
}

void BubbleSpeck::Update(int intensity, float sx, float sy, float angle) {
  mOffset = {std::cos(angle) * 32 * sx, std::sin(angle) * 32 * sy};
  mAngle += 0.003141593f;
  // The product is taken before the shift, so intensity 255 turns a channel of 255 into 254.
  mColor = ColorWord(Channel(mBaseColor, 16) * intensity >> 8, Channel(mBaseColor, 8) * intensity >> 8,
                     Channel(mBaseColor, 0) * intensity >> 8, 255);
  mWidth = sx * 64;
  mHeight = sy * 64;
}

void BubbleSpeck::Draw(FPoint bubble) const {
  DrawRotatedQuad(mImage, {-mWidth / 2, -mHeight / 2}, mWidth, mHeight,
                  {bubble.mX + mOffset.mX, bubble.mY + mOffset.mY}, mAngle, mParallax, mColor, kBlack);
}

cBubble::cBubble() {
  mCategory = kCategory;
  mPhase = static_cast<float>(gGameRandom.Next()) * kTwoPi / 32768.0f;
}

void cBubble::Init() {
  Image* body = CachedObjectImage("DATA\\FX\\bubble_body.jpg");
  if (body != nullptr) body->SetRows(1);
  // Update reads the body back from the prototype, so a failed load stored here as null is what
  // makes the bubble leave.
  if (mProto != nullptr) mProto->mImage = body;
  cInstance::Init();
  mStart = {mX, mY};
  mWobbleTicks = kWobbleTicks;
  mScale = {0, 0};
  mAge = 0;
  mDustImage = CachedObjectImage("DATA\\FX\\bubble_dust.tga");
  mGlowImage = CachedObjectImage("DATA\\FX\\bubble_glow.tga");
  const FPoint parallax = Parallax();
  for (BubbleSpeck& speck : mSpecks) {
    speck.mImage = mDustImage;
    speck.mParallax = parallax;
  }
}

void cBubble::Update() {
  Image* body = mProto != nullptr ? mProto->mImage : nullptr;
  if (body == nullptr) {
    // Its size comes from the body image: without one it has none and leaves the level (not
    // in Init, whose alive flag the level's activation sets afterwards).
    mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
    return;
  }
  mAge += 10;
  const float age = static_cast<float>(mAge);
  // Swings between 0.45 and 0.55 once every 2000 ms of age.
  const float pulse = 0.5f + 0.05f * std::sin(age * kPi / 1000.0f);
  float sx = pulse;
  float sy = pulse;
  mVelocity.mY -= kRise;
  // A quarter sine, about 0.71 at half the grow time and 1 at its end, so the size does not jump
  // when this stops. A grow time of 0 never gets here, which keeps the division defined.
  if (mAge < mGrowTime) {
    const float grow = std::sin(age * (kPi / 2) / static_cast<float>(mGrowTime));
    sx *= grow;
    sy *= grow;
  }
  if (mWobbleTicks > 0) {
    // Counted down first, so k runs from 199 to 0 and the swing, at most a tenth, fades to
    // nothing. One swing takes 40 ticks, and the width grows by the share the height loses.
    --mWobbleTicks;
    const float k = static_cast<float>(mWobbleTicks);
    const float w = k * std::sin(k * kPi / 20.0f) * 0.1f / 200.0f;
    sx *= 1 + w;
    sy *= 1 - w;
  }
  mScale = {sx, sy};
  const float w = static_cast<float>(body->GetTileWidth());
  const float h = static_cast<float>(body->GetTileHeight());
  mBoxW = Rounded(w * sx);
  mBoxH = Rounded(h * sy);
  mBoxX = -mBoxW / 2;
  mBoxY = -mBoxH / 2;
  // The touch box is 60% of the picture, centred on the position: a body 100 wide at scale 0.5 is
  // drawn 50 wide and touched over 30, from -15.
  mBoundW = Rounded(sx * w * kBoxShare);
  mBoundH = Rounded(sy * h * kBoxShare);
  mBoundX = -Rounded(0.5f * sx * w * kBoxShare);
  mBoundY = -Rounded(0.5f * sy * h * kBoxShare);
  // A full circle takes about 667 ticks. The specks stand a fifth of a turn apart, and fmod keeps
  // the phase small so that the tiny step is not lost to float rounding.
  mPhase = std::fmod(mPhase + 0.009424779f, kTwoPi);
  for (int i = 0; i < kSpecks; ++i) mSpecks[i].Update(255, sx, sy, mPhase + static_cast<float>(i) * 1.2566371f);
}

void cBubble::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cBubble::Draw() {
  // Body first, then the specks, with the glow last on top.
  cInstance::Draw();
  const FPoint position{mX, mY};
  for (const BubbleSpeck& speck : mSpecks) speck.Draw(position);
  // The age in ms taken as radians over 1000: a glow period of 2 pi seconds.
  const int grey = static_cast<int>(RoundHalfEven((std::sin(static_cast<double>(mAge) / 1000.0) + 1) * 0.5 * 255));
  DrawRotatedQuad(mGlowImage, {2 * mBoxX, 2 * mBoxY}, 2 * mBoxW, 2 * mBoxW, position, 0, Parallax(),
                  ColorWord(grey, grey, grey, 255), kBlack);
}

void cBubble::OnTouch(cInstance* other) {
  // One knock-out per bubble, even when two enemies touch it in the same tick.
  if (other == nullptr || !IsAlive()) return;
  const std::int16_t type = other->TypeId();
  if (type != kTypeFish && type != kTypeBombBird) return;
  other->Hit(-1, this, mVelocity, 1);
  mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
}

}  // namespace Wexo
