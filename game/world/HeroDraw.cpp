// The hero's drawing: the fades, the blink, the spin, the run bounce, the drop shadow on the
// floors below it and the wave of the water attack; and the sparkles of the win.

#include <algorithm>
#include <cmath>

#include "game/core/QuadDrawing.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/Collision.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"
#include "graphics/Trig.h"

namespace Wexo {

namespace {

// The shadow's alpha falls linearly over this distance below the feet: a floor 25 below gives (100
// - 25) * 255 / 100 = 191.25, drawn as 191.
constexpr float kShadowDepth = 100;
constexpr float kRunBounce = 8;
// Length of one half of a fade. One edge of the picture changes over ticks 0 to 74 and the other
// after it, so a whole fade ends at tick 150.
constexpr std::int32_t kFadeTicks = 75;
// A segment whose normal is at least this upward is a floor the shadow lies on.
constexpr float kShadowFloorNormal = -0.4f;

// The shadow of one frame: its top edge against the reference point, the sweep down, the image.
struct ShadowQuad {
  // The middle of the shadow's top edge in world coordinates; the width spreads half to each side.
  FPoint mPoint;
  float mWidth = 0;
  float mDepth = 0;
  Image* mImage = nullptr;
  FPoint mParallax{1, 1};
};

// Clamping before the rounding keeps the result in 0 to 255. Halves go to the even neighbour, so
// 126.5 gives 126 and 127.5 gives 128.
int Alpha(float value) {
  const long a = RoundHalfEven(std::clamp(value, 0.0f, 255.0f));
  return static_cast<int>(a);
}

// Casts the shadow straight down onto one segment, cuts off what hangs past its ends and fades the
// rest by its distance below the feet. A sloped floor gets a quad that follows the slope, a flat
// one a plain strip of the image.
void DrawShadowOnSegment(const ShadowQuad& shadow, const WallSegment& segment) {
  const float half = shadow.mWidth / 2;
  const float left = shadow.mPoint.mX - half;
  const float right = shadow.mPoint.mX + half;
  const float segLeft = std::min(segment.mX1, segment.mX2);
  const float segRight = std::max(segment.mX1, segment.mX2);
  const float segTop = std::min(segment.mY1, segment.mY2);
  const float segBottom = std::max(segment.mY1, segment.mY2);
  // Cheap box tests that spare the sweep for segments beside, above or too far below the shadow.
  if (segRight < left || segLeft > right) return;
  if (segBottom < shadow.mPoint.mY || segTop > shadow.mPoint.mY + shadow.mDepth) return;
  // The edge is relative to the shadow's point and the obstacle to the segment's first end; the
  // offset handed to the sweep joins the two frames.
  const FPoint edge[2] = {{-half, 0}, {half, 0}};
  const FPoint obstacle[2] = {{0, 0}, {segment.mX2 - segment.mX1, segment.mY2 - segment.mY1}};
  FPoint normal;
  float t = 1;
  if (!SweptSegmentVsSegment(edge, obstacle, {shadow.mPoint.mX - segment.mX1, shadow.mPoint.mY - segment.mY1},
                             {0, shadow.mDepth}, normal, t)) {
    return;
  }
  // The y axis points down, so an upward normal is negative. Walls (0) and ceilings (above 0) drop
  // out here, as does a slope of exactly -0.4.
  if (!(normal.mY < kShadowFloorNormal)) return;
  const float xl = std::max(left, segLeft);
  const float xr = std::min(right, segRight);
  const int height = shadow.mImage->GetHeight();
  // One world unit counts as one image pixel. With a 40 wide image and a shadow from 80 to 120
  // over a floor from 90 to 200, xl is 90 and xr 120, so the source starts at 10 and is 40 - 10 -
  // 0 = 30 wide.
  const float srcLeft = static_cast<float>(RoundHalfEven(xl - left));
  const float srcWidth = static_cast<float>(shadow.mImage->GetWidth()) - srcLeft - static_cast<float>(RoundHalfEven(right - xr));
  if (segment.mY1 != segment.mY2) {
    const float dx = segment.mX2 - segment.mX1;
    // The dx test keeps a vertical segment from dividing by zero.
    auto yAt = [&](float x) { return dx != 0 ? segment.mY1 + (segment.mY2 - segment.mY1) * (x - segment.mX1) / dx : segment.mY1; };
    const float yl = yAt(xl);
    const float yr = yAt(xr);
    // On a slope one end may lie above the feet or below the shadow's reach though the sweep hit.
    // Clamping gives such an end full or zero alpha instead of a value out of range.
    const float dl = std::clamp(yl - shadow.mPoint.mY, 0.0f, shadow.mDepth);
    const float dr = std::clamp(yr - shadow.mPoint.mY, 0.0f, shadow.mDepth);
    const float h = static_cast<float>(height);
    // Corners run top left, top right, bottom right, bottom left. The quad lies six tenths above
    // the floor line and four tenths below it, while the flat case is centred on its line.
    const FPoint points[4] = {{xl, yl - 0.6f * h}, {xr, yr - 0.6f * h}, {xr, yr + 0.4f * h}, {xl, yl + 0.4f * h}};
    const int alphaLeft = Alpha((shadow.mDepth - dl) * 255 / shadow.mDepth);
    const int alphaRight = Alpha((shadow.mDepth - dr) * 255 / shadow.mDepth);
    QuadCorner corners[4];
    for (int k = 0; k < 4; ++k) {
      const FPoint screen = gLevelDrawTransform.ToScreen(points[k], shadow.mParallax);
      corners[k].mX = screen.mX;
      corners[k].mY = screen.mY;
      PackColor(corners[k].mColor, 255, 255, 255, (k == 0 || k == 3) ? alphaLeft : alphaRight);
    }
    DrawImageRectQuad(shadow.mImage, false, false, false, srcLeft, 0, srcLeft + srcWidth, h, corners);
    return;
  }
  const float d = segment.mY1 - shadow.mPoint.mY;
  if (d < 0 || d >= shadow.mDepth) return;
  int srcX = 0;
  int srcW = 0;
  // A floor that just touches the shadow's side leaves a width of 0, and there is nothing to draw.
  if (!TruncToInt(srcLeft, srcX) || !TruncToInt(srcWidth, srcW) || srcW <= 0) return;
  const FPoint screen = gLevelDrawTransform.ToScreen({xl, segment.mY1}, shadow.mParallax);
  // The alpha reaches the image because DrawShadow has switched tinting on. A floor 40 below gives
  // 60 * 255 / 100 = 153.
  gLevelGraphics->SetColor(Color(255, 255, 255, Alpha((shadow.mDepth - d) * 255 / shadow.mDepth)));
  gLevelGraphics->DrawImageSubpixel(shadow.mImage, screen.mX, screen.mY - static_cast<float>(height) / 2,
                                    Rect(srcX, 0, srcW, height));
}

}  // namespace

// Starts one emitter for each sparkle template over a strip 32 high along the bottom of the hero's
// box. Without a level or particle system it does nothing.
void cHero::WinSparkles() {
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (particles == nullptr) return;
  const float left = mX + mBoundX;
  const float bottom = mY + mBoundY + mBoundH;
  EmitterArea area;
  area.SetRect(left, bottom - 32, left + mBoundW, bottom);
  EmitterArea ring;
  ring.SetRing(0, -5, 0, 2, 1, 1);
  for (int slot : HeroSparkleTemplates) {
    ParticleEmitter* emitter = particles->FindFreeEmitter();
    // With no emitter free, the remaining templates are dropped and those already started keep
    // running.
    if (emitter == nullptr) return;
    emitter->Start(700, area, ring, 100, EmitterTemplateTable[slot], 1000, 500, 0);
    emitter->mOwnerSystem = particles;
  }
}

// Draws the shadow on each floor the grid reports below the point, so two floors within reach both
// get one, the lower one fainter. The depth must be above zero because the alpha is divided by it.
void cHero::DrawShadow(FPoint point, float width, float depth, Image* image) {
  if (gLevelGraphics == nullptr || mLevel == nullptr || image == nullptr || image->GetWidth() <= 0 ||
      image->GetHeight() <= 0 || !(depth > 0)) {
    return;
  }
  // Tinting is shared state of the graphics object: it has to be switched off again below, so
  // nothing between may return early.
  gLevelGraphics->SetTintImages(true);
  ShadowQuad shadow{point, width, depth, image, Parallax()};
  const float half = width / 2;
  // A position that is not finite skips the grid query but still reaches the line that switches
  // tinting off.
  if (std::isfinite(point.mX) && std::isfinite(point.mY)) {
    mLevel->mSegmentGrid.QueryBox(point.mX - half, point.mY, point.mX + half, point.mY + depth,
                                  [&](WallSegment& segment) { DrawShadowOnSegment(shadow, segment); });
  }
  gLevelGraphics->SetTintImages(false);
}

// Picks one way to draw the body: fading, hidden by the blink, turned with a pad, spinning, or
// upright. The fade returns before the wave, while a blinked-out hero still shows it.
void cHero::Draw() {
  if (mWinState == 4) return;
  const sAnimDesc* desc = mPlayer.mDesc;
  Image* image = desc != nullptr ? desc->mImage : nullptr;
  // The turns of the pad and of the fades are about the middle of the body, not the feet.
  const FPoint bodyCentre{mBoundX + mBoundW / 2, mBoundY + mBoundH / 2};
  if (mAppearing != 0 || mWinState == 3) {
    const std::int32_t t = mSequenceTicks;
    int top = 0;
    int bottom = 0;
    if (mAppearing != 0) {
      // Appearing starts at the bottom edge. 19125 is 75 * 255, so the top edge starts from 0 at
      // tick 75, has 6375 / 75 = 85 at tick 100 and 255 at tick 150.
      top = t <= kFadeTicks - 1 ? 0 : (t * 255 - 19125) / kFadeTicks;
      bottom = t <= kFadeTicks - 1 ? t * 255 / kFadeTicks : 255;
    } else {
      // Leaving fades the top edge first: at tick 30 it is 255 - 102 = 153.
      top = t <= kFadeTicks - 1 ? 255 - t * 255 / kFadeTicks : 0;
      // The quotient is zero or negative here and the mask turns it into a falling alpha: tick 75
      // gives -1, so 255; tick 100 gives -86, so 170; tick 150 gives -256, so 0.
      bottom = t <= kFadeTicks - 1 ? 255 : (((kFadeTicks - t) * 255 / kFadeTicks - 1) & 0xFF);
    }
    if (image == nullptr) return;
    // The fade borrows the object's own corner colours for one draw and puts them back, so any
    // tint set elsewhere survives it.
    std::uint32_t saved[4];
    std::copy(std::begin(mCornerColor), std::end(mCornerColor), saved);
    const std::uint32_t alphas[4] = {static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(top),
                                     static_cast<std::uint32_t>(bottom), static_cast<std::uint32_t>(bottom)};
    // White with the alpha in the top byte. The cap matters when appearing runs past tick 150,
    // where the top value exceeds 255.
    for (int k = 0; k < 4; ++k) mCornerColor[k] = 0x00FFFFFFu | (std::min<std::uint32_t>(alphas[k], 255) << 24);
    DrawImage(image, mPlayer.Frame(), mAngle != 0, nullptr, &bodyCentre);
    std::copy(std::begin(saved), std::end(saved), mCornerColor);
    return;
  }
  // Hit sets the phase to 5 along with the invulnerable ticks, so a phase of zero or more hides
  // the hero and a negative one shows it.
  const bool blinkedOut = mInvulnTicks > 0 && mBlinkPhase >= 0;
  if (!blinkedOut && IsOnTurningJumpad()) {
    // The pad turns the hero with it; a shadow would not follow the turn.
    if (image != nullptr) DrawImage(image, mPlayer.Frame(), true, nullptr, &bodyCentre);
  } else if (!blinkedOut) {
    const float shadowWidth = mShadowImage != nullptr ? static_cast<float>(mShadowImage->GetWidth()) : 0;
    const float cx = mX + mBoundX + mBoundW / 2;
    const float bottom = mY + mBoundY + mBoundH;
    if (mAnimIndex == kAnimJumpDouble) {
      DrawShadow({cx, bottom}, shadowWidth, kShadowDepth, mShadowImage);
      if (image != nullptr) {
        // The spin centres the frame on the body, whatever the frame's own offset, and turns it
        // there.
        const FPoint spinCentre{0, -mBoundH / 2};
        // Carries the middle of the frame's box onto the spin centre: a box starting at -30 and 80
        // wide has its middle at 10, so it moves by -10.
        const FPoint move{spinCentre.mX - (mBoxX + mBoxW / 2), spinCentre.mY - (mBoxY + mBoxH / 2)};
        const FPoint shift[4] = {move, move, move, move};
        DrawImage(image, mPlayer.Frame(), true, shift, &spinCentre);
      }
    } else {
      float bounce = 0;
      if (mAnimIndex == kAnimRun && mPlayer.mLength > 0) {
        // The absolute cosine gives two hops per animation cycle: 8 at the start, 0 a quarter
        // through, 8 again halfway. The length check above prevents a division by zero.
        bounce = std::fabs(Cosf(kTwoPiF * static_cast<float>(mPlayer.mPosition) / static_cast<float>(mPlayer.mLength)) *
                           kRunBounce);
      }
      // Starting from the lifted feet makes the shadow pale with the hop: at the full 8 above the
      // floor its alpha is 92 * 255 / 100, about 235.
      DrawShadow({cx, bottom - bounce}, shadowWidth, kShadowDepth, mShadowImage);
      if (image != nullptr) {
        // The lift is for the picture alone; mY must be back before anything else uses the
        // position.
        mY -= bounce;
        DrawImage(image, mPlayer.Frame(), false);
        mY += bounce;
      }
    }
  }
  if (mSwimming != 0 && mAttackTicks >= 51 && mWaveImage != nullptr) {
    // Runs from 0 at 100 attack ticks towards 1 as they count down to 51. At 75 it is 0.5, so the
    // wave is 1.75 times its image's width and 1.3 times its height, with alpha 25 * 255 / 50 =
    // 127.
    const float q = static_cast<float>(100 - static_cast<std::int32_t>(mAttackTicks)) / 50;
    const float w = static_cast<float>(mWaveImage->GetWidth()) * (1.5f * q + 1);
    const float h = static_cast<float>(mWaveImage->GetHeight()) * (1.2f * q + 0.7f);
    std::uint32_t color = 0;
    PackColor(color, 200, 200, 255, (static_cast<std::int32_t>(mAttackTicks) - 50) * 255 / 50);
    DrawRotatedQuad(mWaveImage, {-w / 2, -h / 2}, w, h, GetCenter(), mAttackAngle, Parallax(), color, 0);
  }
}

}  // namespace Wexo
