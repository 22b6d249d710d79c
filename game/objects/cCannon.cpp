/*
 * Swings the barrel by an angular speed and launches bullets from its tip. Update alone integrates
 * the motion: callers add speed, set a target or hold the barrel, and the next tick turns that
 * into an angle. Fire and Draw both read this angle and the reload counter, so one number limits
 * the firing rate and shapes the recoil. World y grows downward while angles grow upward, hence
 * the negated sines.
 */
#include "game/objects/cCannon.h"

#include <cmath>

#include "game/core/Angles.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/objects/cBullet.h"
#include "game/world/cLevel.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr std::int32_t kTickMs = 10;
constexpr float kSpeedKeep = 0.95f;
constexpr float kPull = 0.002f;
constexpr float kBounce = -0.5f;
constexpr float kHalfPi = kPiF / 2;
constexpr float kDown = 4.712389f;
constexpr float kRecoil = 50.0f;
constexpr float kStoneSpeed = 10.0f;
constexpr std::uint16_t kStoneTickLimit = 100;
constexpr float kStoneGravity = 0.3f;
constexpr float kStoneCel = 16.0f;
constexpr std::int32_t kStoneFuse = 500;

Image* CachedImage(const char* name) {
  if (gTextureCache == nullptr) return nullptr;
  TextureCacheEntry* entry = gTextureCache->GetImage(name, false);
  return entry != nullptr ? entry->mImage : nullptr;
}

}  // namespace

void cCannon::Init() {
  InitWithStartPosition();
  mGunImage = CachedImage(kGunImage);
  mBarrelAngle = 0;
  mAngularSpeed = 0;
  mTargetAngle = 0;
  mReload = 0;
  mHeld = 0;
  mCategory = kCategory;
}

void cCannon::Update() {
  // Fire needs exactly 0, so the counter is clamped there; at 10 ms a tick a full reload takes 20
  // ticks.
  if (mReload > 0) {
    mReload -= kTickMs;
    if (mReload < 0) mReload = 0;
  }
  mAngularSpeed *= kSpeedKeep;
  // A held barrel feels no pull toward the target; only the damping and the speed added from
  // outside act on it.
  if (mHeld == 0) mAngularSpeed += kPull * AngleDifference(mTargetAngle, mBarrelAngle);
  // std::fmod keeps the sign of its dividend, so a full turn is added first to bring a slightly
  // negative angle back into range.
  mBarrelAngle = std::fmod(mBarrelAngle + mAngularSpeed + kTwoPiF, kTwoPiF);
  const float e = AngleDifference(mBarrelAngle, kDown);
  // Less than a quarter turn from straight down means the barrel has dipped below the horizontal.
  // It is put back on the nearer side and rebounds at half speed: 0.05 with speed -0.1 wraps to
  // about 6.23, so the angle becomes 0 and the speed 0.05.
  if (std::fabs(e) < kHalfPi) {
    mAngularSpeed *= kBounce;
    mBarrelAngle = e < 0 ? kPiF : 0.0f;
  }
}

void cCannon::Fire() {
  if (mReload != 0 || mLevel == nullptr) return;
  // Set before the spawn, so a shot that yields no stone still costs the full reload.
  mReload = kReloadMs;
  auto* stone = dynamic_cast<cBullet*>(mLevel->Spawn(kTypeProjectile));
  if (stone == nullptr) return;
  stone->mIgnored = this;
  stone->mLayer = mLayer;
  stone->SetFlagWord(kBulletBounceDecay);
  stone->mTouchMask = kBulletSolidTouch;
  stone->mSolidMask = kBulletSolidMask;
  if (stone->mProto != nullptr) {
    stone->mProto->mImage = CachedImage(kStoneImage);
    if (stone->mProto->mImage != nullptr) stone->mProto->mImage->SetRows(1);
  }
  stone->mTickLimit = kStoneTickLimit;
  stone->mMaxSpeed = 0;
  stone->mAcceleration = {0, kStoneGravity};
  // SetSizeRatio builds the boxes from these sizes, so they have to be in place before that call.
  stone->mCelW = kStoneCel;
  stone->mCelH = kStoneCel;
  stone->mFuse = kStoneFuse;
  const FPoint direction{std::cos(mBarrelAngle), -std::sin(mBarrelAngle)};
  stone->mVelocity = {direction.mX * kStoneSpeed, direction.mY * kStoneSpeed};
  const float muzzle = mGunImage != nullptr ? static_cast<float>(mGunImage->GetTileWidth()) : 0.0f;
  stone->SetPosition({mX + direction.mX * muzzle, mY + direction.mY * muzzle});
  stone->SetSizeRatio(1, 1);
}

void cCannon::Draw() {
  if (mGunImage != nullptr) {
    const float a = mBarrelAngle;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float r = static_cast<float>(mReload);
    // A fading sine over the reload: 0 at 200, 37.5 pixels back at 150, 0 at 100, 12.5 pixels
    // forward at 50, and 0 again at rest.
    const float back = kRecoil * std::sin((200.0f - r) * kPiF / 100.0f) * r / 200.0f;
    const FPoint pivot{mX - c * back, mY + s * back};
    const float w = static_cast<float>(mGunImage->GetTileWidth());
    const float h = static_cast<float>(mGunImage->GetTileHeight());
    const std::uint16_t flags = ProtoFlags();
    if ((flags & kProtoTiled) != 0) {
      // The gun's own quad, left unturned: tiling wraps along the world's axes.
      DrawTiled(mGunImage, {pivot.mX, pivot.mY - h / 2}, {w, h}, nullptr);
    } else {
      // The quad starts at the pivot and is centred across the barrel; local x runs along (c, -s)
      // and local y along (s, c).
      const FPoint local[4] = {{0, -h / 2}, {w, -h / 2}, {w, h / 2}, {0, h / 2}};
      const FPoint parallax = Parallax();
      QuadCorner corners[4];
      for (int k = 0; k < 4; ++k) {
        const FPoint world{pivot.mX + local[k].mX * c + local[k].mY * s, pivot.mY - local[k].mX * s + local[k].mY * c};
        const FPoint screen = gLevelDrawTransform.ToScreen(world, parallax);
        corners[k] = {screen.mX, screen.mY, mCornerColor[k], mAdditiveColor[k]};
      }
      DrawFrameQuad(mGunImage, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0, (flags & kProtoAdditive) != 0,
                    0, corners);
    }
  }
  cUnit::Draw();
}

}  // namespace Wexo
