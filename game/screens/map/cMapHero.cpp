#include "game/screens/map/cMapHero.h"

#include <cmath>

#include "game/core/QuadDrawing.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr int kIdle = 0;
constexpr int kMove = 1;
constexpr int kHalfFade = cMapHero::kFadeTicks / 2;

std::uint32_t WhiteWithAlpha(int alpha) { return static_cast<std::uint32_t>(alpha) << 24 | 0x00FFFFFFu; }

}  // namespace

cMapHero::cMapHero() = default;

void cMapHero::Init() {
  UpdateBounds();
  InitWithStartPosition();
  for (int k = 0; k < 4; ++k) {
    mCornerColor[k] = 0xFFFFFFFFu;
    mAdditiveColor[k] = 0;
  }
  mCategory = 0;
  ReadAnimDesc(kIniPath, "idle", mAnims[kIdle]);
  ReadAnimDesc(kIniPath, "move", mAnims[kMove]);
  SetAnimationTable(mAnims);
  PlayAnimation(kIdle, true, false, true);
  if ((mState & kStateSpawned) != 0) {
    if (mProto != nullptr) mProto->mFlags |= kProtoCollides | kProtoUncelled | kProtoNoImage | kProtoUnit;
    mState |= kStateAlive | kStateAwake;
  }
  SpawnAppearBurst();
  mMapState = APPEARING;
  mTimer = 0;
}

void cMapHero::Update() {
  mPlayer.Step();
  switch (mMapState) {
    case GONE:
      return;
    case APPEARING:
    case VANISHING:
      PlayAnimation(kIdle, true, false, false);
      mVelocity = {0, 0};
      if (mTimer < kFadeTicks) ++mTimer;
      if (mTimer >= kFadeTicks) {
        mMapState = mMapState == APPEARING ? WALKING : GONE;
        mTimer = 0;
      }
      return;
    default:
      break;
  }
  if (mArrived) {
    mVelocity = {0, 0};
    PlayAnimation(kIdle, true, false, false);
    return;
  }
  const FPoint d{mTargetX - mX, mTargetY - mY};
  const float length = std::sqrt(d.mX * d.mX + d.mY * d.mY);
  mVelocity = length > 0.001f ? FPoint{d.mX / length, d.mY / length} : d;
  PlayAnimation(kMove, true, false, false);
  if (length < 1) {
    mArrived = true;
    // The level puts a unit back on its start when the view comes back to it: the token is to
    // come back on the point it walked to.
    mStart = {mTargetX, mTargetY};
  }
  SetFlipX(mVelocity.mX < 0);
}

void cMapHero::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cMapHero::FadeAlphas(int state, int timer, int& top, int& bottom) {
  const int firstHalf = timer * 255 / kHalfFade;
  const int secondHalf = (timer - kHalfFade) * 255 / kHalfFade;
  if (state == APPEARING) {
    top = timer < kHalfFade ? 0 : secondHalf;
    bottom = timer < kHalfFade ? firstHalf : 255;
  } else {
    top = timer < kHalfFade ? 255 - firstHalf : 0;
    bottom = timer < kHalfFade ? 255 : 255 - secondHalf;
  }
}

void cMapHero::Draw() {
  if (mMapState == GONE) return;
  if (mMapState == WALKING) {
    cActionUnit::Draw();
    return;
  }
  const sAnimDesc* desc = mPlayer.mDesc;
  if (desc == nullptr || desc->mImage == nullptr) return;
  int top = 0;
  int bottom = 0;
  FadeAlphas(mMapState, mTimer, top, bottom);
  QuadCorner corners[4];
  ScreenQuad(nullptr, true, corners);
  corners[0].mColor = corners[1].mColor = WhiteWithAlpha(top);
  corners[2].mColor = corners[3].mColor = WhiteWithAlpha(bottom);
  const std::uint16_t flags = ProtoFlags();
  DrawFrameQuad(desc->mImage, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0, (flags & kProtoAdditive) != 0,
                mPlayer.Frame(), corners);
}

namespace {

void StartSparks(cLevel* level, const EmitterArea& position, const EmitterArea& velocity) {
  cParticleSystem* particles = level != nullptr ? level->mParticles.get() : nullptr;
  if (particles == nullptr) return;
  for (int slot : HeroSparkleTemplates) {
    ParticleEmitter* emitter = particles->FindFreeEmitter();
    if (emitter == nullptr) return;
    const EmitterTemplate* templ = slot < kEmitterTemplateCount ? EmitterTemplateTable[slot] : nullptr;
    emitter->Start(700, position, velocity, 70, templ, 1000, 500, 0);
    emitter->mOwnerSystem = particles;
  }
}

}  // namespace

void cMapHero::SpawnBurst() {
  const float left = mX + mBoundX;
  const float bottom = mY + mBoundY + mBoundH;
  EmitterArea position;
  position.SetRect(left, bottom - 32, left + mBoundW, bottom);
  EmitterArea rise;
  rise.SetRing(0, -2, 0, 0.7f, 1, 1);
  StartSparks(mLevel, position, rise);
}

void cMapHero::SpawnAppearBurst() {
  const float left = mX + mBoundX;
  const float top = mY + mBoundY;
  EmitterArea position;
  position.SetRect(left - 16, top - 100, left + mBoundW + 16, top);
  EmitterArea fall;
  fall.mKind = kAreaSegment;
  fall.mP[1] = 0.5f;
  fall.mP[3] = 1;
  StartSparks(mLevel, position, fall);
}

}  // namespace Wexo
