/*
 * Fills a rectangle with fish that swim across the screen, bob around a swim line and dash off
 * when scared. LoadProperties creates a fixed array of fish spread over the screen. Update moves
 * them and now and then brings back those that have left, reusing their slots. Scare makes the
 * fish under a point speed up and perhaps turn. Every random choice draws from the shared game
 * generator, so changing the number or order of draws changes what follows.
 */
#include "game/screens/sprites/cFishArea.h"

#include <cmath>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

int RandomBelow(int n) { return NextRandomInt(gGameRandom, n); }

// r x 0.5 / 32768 + 0.5 for the next draw r.
float RandomScale() { return static_cast<float>(gGameRandom.Next()) * 0.5f / 32768.0f + 0.5f; }

// The alpha a fish is drawn with.
float FullAlpha(const AreaFish& fish) { return fish.mScale * 80 + 150; }

// A negative horizontal scale mirrors the picture for fish that swim right.
void FishTransform(const AreaFish& fish, ImageTransform& transform) {
  // The pictures face left.
  transform.Scale(fish.mDirection > 0 ? -fish.mScale : fish.mScale, fish.mScale);
}

Color White(double alpha) {
  const double a = std::fmin(std::fmax(static_cast<double>(RoundHalfEven(alpha)), 0.0), 255.0);
  return Color(255, 255, 255, static_cast<int>(a));
}

}  // namespace

int cFishArea::Bottom() const { return SaturateToInt32(static_cast<std::int64_t>(mY) + mHeight); }

void cFishArea::LoadProperties() {
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_intNumFish") {
      mFishCount = LayoutCount(p.value, kMaxFish);
    } else if (p.key == "_keyImgShadow") {
      mShadowImage = GetLayoutImage(p.value);
    }
  }
  mFish.reset(mFishCount > 0 ? new AreaFish[mFishCount] : nullptr);
  if (mFish == nullptr) mFishCount = 0;
  for (int i = 0; i < mFishCount; ++i) {
    // Takes the top bit of a 15-bit draw: 20000 gives 1 and turns right, 10000 gives 0 and turns
    // left.
    const bool turnRight = ((gGameRandom.Next() * 2) >> 15) == 1;
    const float scale = RandomScale();
    SpawnFish(mFish[i], mImage, mShadowImage, Top(), Bottom(), scale, turnRight, true);
  }
}

void cFishArea::SpawnFish(AreaFish& fish, Image* image, Image* shadow, int top, int bottom,
                          float scale, bool turnRight, bool spread) {
  fish.mImage = image;
  fish.mShadowImage = shadow;
  fish.mScale = scale;
  fish.mDirection = turnRight ? 1 : -1;
  const std::int64_t height = static_cast<std::int64_t>(bottom) - top;
  const std::int64_t half = height / 2;
  // Smaller fish get a narrower band around the middle. With top 100, bottom 300 and scale 0.5,
  // the extent is 50 and the band runs from 150 to 250.
  const float extent = scale * static_cast<float>(half);
  const std::int64_t rounded = RoundHalfEven(extent);
  fish.mBandTop = SaturateToInt32(half - rounded + top);
  fish.mBandBottom = SaturateToInt32(rounded + half + top);
  // Chosen from the full height, so the line may lie outside the band; UpdateFish then holds the
  // fish at the band's edge.
  fish.mSwimLine = static_cast<float>(top + static_cast<std::int64_t>(RandomBelow(SaturateToInt32(height))));
  fish.mWidth = image != nullptr ? scale * static_cast<float>(image->GetWidth()) : 0.0f;
  fish.mHeight = image != nullptr ? scale * static_cast<float>(image->GetHeight()) : 0.0f;
  if (spread) {
    fish.mX = turnRight ? static_cast<float>(RandomBelow(400)) : 400.0f + static_cast<float>(RandomBelow(400));
  } else {
    // Starts one fish width beyond the edge it enters by, which UpdateFish still counts as alive.
    fish.mX = turnRight ? -fish.mWidth : fish.mWidth + kScreenWidth;
  }
  fish.mY = fish.mSwimLine;
  fish.mSpeed = (static_cast<float>(gGameRandom.Next()) * 0.5f / 32768.0f + 0.15f) * scale;
  fish.mWobblePeriod = 2000;
  fish.mDashTimer = 0;
  fish.mWobbleAmplitude = extent * 0.2f;
  // A random start within the 2000 wobble period keeps the fish from bobbing in step.
  fish.mClock = RandomBelow(2000);
  fish.mAlive = true;
  // Puts the new fish inside its band before it is first drawn.
  UpdateFish(fish);
}

void cFishArea::UpdateFish(AreaFish& fish) {
  if (!fish.mAlive) return;
  fish.mClock += 10;
  float step = fish.mSpeed;
  if (fish.mDashTimer > 0) {
    // The boost fades with the timer: four times the speed at 1500, two and a half times at 750,
    // normal at 0.
    step = fish.mSpeed + fish.mSpeed * 3 * static_cast<float>(fish.mDashTimer) / 1500;
    fish.mDashTimer -= 10;
  }
  fish.mX += fish.mDirection > 0 ? step : -step;
  const float wobble = std::sin(static_cast<float>(fish.mClock) * kTwoPiF / static_cast<float>(fish.mWobblePeriod));
  const float y = wobble * fish.mWobbleAmplitude + fish.mSwimLine;
  fish.mY = std::fmin(std::fmax(y, static_cast<float>(fish.mBandTop)), static_cast<float>(fish.mBandBottom));
  fish.mAlive = fish.mDirection > 0 ? fish.mX < fish.mWidth + kScreenWidth : fish.mX > -fish.mWidth;
}

void cFishArea::Update(int) {
  for (int i = 0; i < mFishCount; ++i) UpdateFish(mFish[i]);
  // About one update in twenty goes on to bring fish back.
  if (RandomBelow(100) >= 5) return;
  for (int i = 0; i < mFishCount; ++i) {
    AreaFish& fish = mFish[i];
    if (fish.mAlive) continue;
    const float scale = RandomScale();
    // Reverses the direction, so a fish that left on the left comes back in from the left.
    SpawnFish(fish, mImage, mShadowImage, Top(), Bottom(), scale, fish.mDirection <= 0, false);
    // After each return there is a 30 in 100 chance to stop, so several fish may come back in one
    // update.
    if (RandomBelow(100) < 30) break;
  }
}

void cFishArea::ScareFish(AreaFish& fish, FPoint point) {
  if (!fish.mAlive) return;
  const bool inside = std::fabs(point.mX - fish.mX) < fish.mWidth / 2 &&
                      std::fabs(point.mY - fish.mY) < fish.mHeight / 2;
  if (!inside) return;
  // A fish already dashing keeps its direction and just has the timer refilled, so repeated scares
  // do not flip it back and forth.
  if (fish.mDashTimer <= 0) {
    const long away = RoundHalfEven(fish.mX - point.mX);
    // A point that rounds to the fish's own x gives 0, which equals neither direction, so the fish
    // turns round.
    const int s = away > 0 ? 1 : (away < 0 ? -1 : 0);
    if (s != fish.mDirection) fish.mDirection = -fish.mDirection;
  }
  fish.mDashTimer = 1500;
}

void cFishArea::Scare(FPoint point) {
  for (int i = 0; i < mFishCount; ++i) ScareFish(mFish[i], point);
}

void cFishArea::DrawFish(const AreaFish& fish, Graphics* g) {
  if (!fish.mAlive || fish.mImage == nullptr) return;
  g->SetColor(White(FullAlpha(fish)));
  ImageTransform transform;
  FishTransform(fish, transform);
  g->DrawWithTransformSubpixel(fish.mImage, transform, fish.mX, fish.mY);
}

void cFishArea::DrawFishShadow(const AreaFish& fish, Graphics* g) {
  if (!fish.mAlive || fish.mShadowImage == nullptr) return;
  const float d = static_cast<float>(fish.mBandBottom) - fish.mY;
  if (d > 50) return;
  // The shadow fades out as the fish rises above the band's bottom: a full alpha of 200 becomes
  // 100 at distance 25 and 0 at 50.
  const float alpha = d < 0 ? FullAlpha(fish) : FullAlpha(fish) * (50 - d) / 50;
  g->SetColor(White(alpha));
  ImageTransform transform;
  FishTransform(fish, transform);
  g->DrawWithTransformSubpixel(fish.mShadowImage, transform, fish.mX,
                               static_cast<float>(fish.mBandBottom) + 8 + d * 0.35f);
}

void cFishArea::Draw(Graphics* g) {
  if (!mVisible) return;
  g->SetTintImages(true);
  // All shadows go first, so that none covers another fish.
  for (int i = 0; i < mFishCount; ++i) DrawFishShadow(mFish[i], g);
  for (int i = 0; i < mFishCount; ++i) DrawFish(mFish[i], g);
  g->SetTintImages(false);
}

}  // namespace Wexo
