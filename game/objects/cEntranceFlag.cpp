/*
 * Runs and draws the gate's flag while mFlagState is 1; in any other state it neither animates nor
 * shows a flag. Update steps the animation, takes the frame's offset and size, and sets the scale.
 * DrawFlag places that frame using the same millisecond timer, so growth and slide stay in step.
 */
#include "game/objects/cEntranceFlag.h"

#include "game/core/QuadDrawing.h"

namespace Wexo {

namespace {
constexpr const char* kEntranceFile = "data\\objects\\entrance\\entrance.ini";
constexpr std::uint32_t kTickMs = 10;
}  // namespace

cEntranceFlag::cEntranceFlag() { mCategory = 0; }

void cEntranceFlag::Init() {
  InitWithStartPosition();
  ReadAnimDesc(kEntranceFile, "flag", mAnimation);
  mPlayer.SetDesc(&mAnimation, true);
  mPlayer.Play(0, true, false);
  mPlayer.mScaleX = 0;
  mPlayer.mScaleY = 0;
  mTimer = 0;
  mFlagState = 0;
}

void cEntranceFlag::Update() {
  if (mFlagState != 1) return;
  mPlayer.Step();
  // The geometry is taken before the scale changes, so it lags the scale by one tick.
  FPoint boxOffset;
  FPoint boxSize;
  mPlayer.GetFrameGeometry(mFrameOffset, mFrameSize, boxOffset, boxSize, false);
  // Growth is linear: at timer 250 the scale is 250 / 500 = 0.5, and from 500 on it stays 1.
  const float scale = mTimer < kGrowTime ? static_cast<float>(mTimer) / kGrowTime : 1.0f;
  mPlayer.mScaleX = scale;
  mPlayer.mScaleY = scale;
  mTimer += kTickMs;
}

void cEntranceFlag::Draw() {
  if (mFlagState == 1 && mAnimation.mImage != nullptr) DrawFlag();
  cUnit::Draw();
}

void cEntranceFlag::DrawFlag() const {
  float slide = 0;
  if (mTimer <= kSlideTime) {
    // The offset shrinks to 0 as the timer nears 1000. A 120 px box and a 40 px frame at timer 250
    // give 80 * 750 / 1000 = 60 px. The test above also keeps the unsigned subtraction from
    // wrapping.
    slide = (mBoundH - mFrameSize.mY) * static_cast<float>(kSlideTime - mTimer) / kSlideTime;
  }
  const FPoint anchor{mX + mBoundX + mBoundW * 0.5f, mY + mBoundY + slide};
  const float left = anchor.mX + mFrameOffset.mX;
  const float top = anchor.mY + mFrameOffset.mY;
  const std::uint16_t flags = ProtoFlags();
  if ((flags & kProtoTiled) != 0) {
    // No flip flags, corner colours or parallax are passed here; they apply only to the quad
    // below.
    DrawTiled(mAnimation.mImage, {left, top}, mFrameSize, nullptr);
    return;
  }
  const FPoint world[4] = {{left, top},
                           {left + mFrameSize.mX, top},
                           {left + mFrameSize.mX, top + mFrameSize.mY},
                           {left, top + mFrameSize.mY}};
  const FPoint parallax = Parallax();
  QuadCorner corners[4];
  for (int k = 0; k < 4; ++k) {
    const FPoint screen = gLevelDrawTransform.ToScreen(world[k], parallax);
    corners[k] = {screen.mX, screen.mY, mCornerColor[k], mAdditiveColor[k]};
  }
  DrawFrameQuad(mAnimation.mImage, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0,
                (flags & kProtoAdditive) != 0, mPlayer.Frame(), corners);
}

}  // namespace Wexo
