#include "game/effects/HomingItems.h"

#include <cmath>

#include "game/core/Angles.h"
#include "game/core/QuadDrawing.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/WrappingCounter.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/Graphics.h"
#include "graphics/Trig.h"

namespace Wexo {

const HomingKind HomingKinds[kHomingKindCount] = {
    {0, 0.5f, 20, 0, 0, kTwoPiF, 0},
    {0, 0.05f, 8, 400, 300, 0, 10000},
};

namespace {

const HomingKind& KindOf(std::int32_t kind) {
  return HomingKinds[kind == 1 ? 1 : 0];
}

}  // namespace

// ---- One item -----------------------------------------------------------------------------------

void HomingItem::Init(float targetX, float targetY, const sAnimDesc& anim,
                      std::uint16_t startFrame, std::uint32_t color, std::uint32_t additive,
                      float x, float y, std::int32_t kind) {
  mAnim = anim;
  mTargetX = targetX;
  mTargetY = targetY;
  mStartFrame = startFrame;
  mColor = color;
  mAdditive = additive;
  mX = x;
  mY = y;
  mKind = kind;
  mTimer = 0;
}

void HomingItem::Setup(const HomingItem& templ) {
  mActive = false;
  mAnim = templ.mAnim;
  mX = templ.mX;
  mY = templ.mY;
  mTargetX = templ.mTargetX;
  mTargetY = templ.mTargetY;
  mColor = templ.mColor;
  mAdditive = templ.mAdditive;
  mStartFrame = templ.mStartFrame;
  mTimer = templ.mTimer;
  mKind = templ.mKind;

  mPlayer = sAnimState();
  mPlayer.SetDesc(&mAnim, true);
  mPlayer.Play(mStartFrame, true, false);
  FPoint offset;
  FPoint size;
  FPoint boxOffset;
  FPoint boxSize;
  mPlayer.GetFrameGeometry(offset, size, boxOffset, boxSize, false);
  mFrameOffsetX = offset.mX;
  mFrameOffsetY = offset.mY;
  mFrameWidth = size.mX;
  mFrameHeight = size.mY;

  const HomingKind& kind = KindOf(mKind);
  mSpeed = kind.startSpeed;
  const bool ownTarget = kind.aimX == 0 && kind.aimY == 0;
  const float aimX = ownTarget ? mTargetX : kind.aimX;
  const float aimY = ownTarget ? mTargetY : kind.aimY;
  mHeading = std::fmod(std::atan2(aimY - mY, aimX - mX), kTwoPiF);
}

inline bool HomingItem::HeldTurn(float dx, float dy, float distance, float rate, float& turn) {
  // Far more than the error of the angle the turn is otherwise taken from (atan2, the wrap into
  // one turn, the difference: a few millionths of a radian), of the heading's cosine and sine,
  // and of the few float operations below (well under a millionth of the distance).
  constexpr float kMargin = 1e-4f;
  // Only a turn limit below a quarter turn can be told from the side and the front alone.
  if (!(rate < 1.5f)) return false;
  if (!(mTrigHeading == mHeading)) {
    mTrigHeading = mHeading;
    mCosHeading = Cosf(mHeading);
    mSinHeading = Sinf(mHeading);
  }
  // The sine and cosine of the angle from the heading to the target, times the distance.
  const float side = mCosHeading * dy - mSinHeading * dx;
  const float ahead = mCosHeading * dx + mSinHeading * dy;
  // In front, |angle| >= |sine| says it is beyond the limit; behind, it is beyond a quarter
  // turn, and the side only has to be clear of straight behind for the direction to hold. An
  // infinite or NaN distance fails the comparison.
  const float need = ahead > 0 ? distance * (rate + kMargin) : distance * kMargin;
  if (!(std::fabs(side) > need)) return false;
  turn = side > 0 ? rate : -rate;
  return true;
}

bool HomingItem::Update() {
  mTimer = AddWrapping(mTimer, 10);
  if (mTimer < 0) return true;
  mPlayer.Step();

  const HomingKind& kind = KindOf(mKind);
  float rate = kTwoPiF;
  if (kind.turnRamp > 0 && mTimer < kind.turnRamp) {
    const float ramp = static_cast<float>(mTimer) / static_cast<float>(kind.turnRamp);
    rate = kind.turnRateAtLaunch + (kTwoPiF - kind.turnRateAtLaunch) * (ramp * ramp);
  }

  const float dx = mTargetX - mX;
  const float dy = mTargetY - mY;
  const float distance = std::sqrt(dx * dx + dy * dy);
  if (distance - mSpeed < 1) return false;

  float turn = 0;
  if (!HeldTurn(dx, dy, distance, rate, turn)) {
    const float desired = WrapTurn(std::atan2(dy, dx) + kTwoPiF);
    turn = AngleDifference(desired, mHeading);
    if (turn > rate) turn = rate;
    if (turn < -rate) turn = -rate;
  }
  mHeading = WrapTurn(mHeading + turn + kTwoPiF);

  mSpeed = mSpeed < kind.topSpeed ? mSpeed + kind.acceleration : kind.topSpeed;
  mTrigHeading = mHeading;
  mCosHeading = Cosf(mHeading);
  mSinHeading = Sinf(mHeading);
  mX += mCosHeading * mSpeed;
  mY += mSinHeading * mSpeed;
  return true;
}

void HomingItem::Draw(Graphics* g) const {
  if (mTimer < 0) return;
  gLevelGraphics = g;
  const float left = mX + mFrameOffsetX;
  const float top = mY + mFrameOffsetY;
  const float right = left + mFrameWidth;
  const float bottom = top + mFrameHeight;
  const QuadCorner corners[4] = {{left, top, mColor, mAdditive},
                                 {right, top, mColor, mAdditive},
                                 {right, bottom, mColor, mAdditive},
                                 {left, bottom, mColor, mAdditive}};
  DrawFrameQuad(mAnim.mImage, false, false, false, mPlayer.Frame(), corners);
}

// ---- The pool -----------------------------------------------------------------------------------

HomingItems::HomingItems() = default;

HomingItems::~HomingItems() = default;

void HomingItems::Init() {
  mList.clear();
  mList.reserve(kPoolSize);
  mPoolSize = kPoolSize;
  mPool = std::make_unique<HomingItem[]>(kPoolSize);
  mParticles = std::make_unique<cParticleSystem>();
  mParticles->Init(50, 300);
}

HomingItem* HomingItems::FindFreeItem() {
  for (int i = 0; i < mPoolSize; ++i) {
    if (!mPool[i].mActive) return &mPool[i];
  }
  return nullptr;
}

void HomingItems::Add(const HomingItem& templ) {
  if (mPool == nullptr) return;
  HomingItem* slot = nullptr;
  if (static_cast<int>(mList.size()) < mPoolSize) {
    slot = FindFreeItem();
    if (slot == nullptr) return;
    mList.push_back(slot);
  } else {
    slot = mList.front();
  }
  slot->Setup(templ);
  slot->mActive = true;
}

void StartGlowAndSparks(cParticleSystem& particles, float x, float y, const BurstTiming& glow,
                        const BurstTiming& sparks) {
  EmitterArea point;
  point.SetPoint(x, y);
  EmitterArea still;
  still.SetPoint(0, 0);
  EmitterArea ring;
  ring.SetRing(x, y, 24, 0, 1, 1);
  EmitterArea spread;
  spread.SetRing(0, 0, 1.5f, 0, 1, 1);
  if (ParticleEmitter* emitter = particles.FindFreeEmitter()) {
    emitter->Start(glow.duration, point, still, glow.rate, EmitterTemplateTable[HomingGlowTemplate], glow.life,
                   glow.lifeSpread, 0);
  }
  for (int slot : HomingSparkTemplates) {
    if (ParticleEmitter* emitter = particles.FindFreeEmitter()) {
      emitter->Start(sparks.duration, ring, spread, sparks.rate, EmitterTemplateTable[slot], sparks.life,
                     sparks.lifeSpread, 0);
    }
  }
}

void HomingItems::Burst(const HomingItem& item) {
  StartGlowAndSparks(*mParticles, item.mTargetX, item.mTargetY, {0, 1, 150, 0}, {0, 2, 250, 150});
}

void HomingItems::Update() {
  if (mParticles == nullptr) return;
  for (std::size_t i = 0; i < mList.size();) {
    HomingItem* item = mList[i];
    if (item->Update()) {
      ++i;
      continue;
    }
    Burst(*item);
    item->mActive = false;
    // The next item moves up into this place and still updates in this tick.
    mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  mParticles->Update();
}

void HomingItems::Draw(Graphics* g) {
  for (const HomingItem* item : mList) item->Draw(g);
  if (mParticles != nullptr) mParticles->Draw(g);
}

}  // namespace Wexo
