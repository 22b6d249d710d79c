/*
 * Moves and draws squads of fish that steer towards wandering targets. Build stores the shared
 * bounds and look first, since each squad reads them while it is set up; after that each Update
 * moves a squad's fish before revising its timers and target. Squads and fish hold raw pointers to
 * the swarm, to their squad and to targets inside squads, so none of these may change address once
 * built. AvoidPoint acts only by nudging the turn speed that the next Update uses.
 */
#include "game/effects/SpriteSwarm.h"

#include <algorithm>
#include <cmath>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "game/particles/WrappingCounter.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageTransform.h"
#include "graphics/IntConvert.h"
#include "graphics/Trig.h"

namespace Wexo {

namespace {

constexpr float kCrowdTurn = 0.0031415930f;  // pi / 1000
constexpr float kAvoidTurn = 0.015707964f;   // pi / 200
// One full speed pulse takes 2000 ticks.
constexpr float kPhaseStep = 0.0031415930f;
constexpr float kGathered = 6400;  // 80 pixels, squared

// 500 to 999 ticks.
std::int32_t FollowTime() {
  return ((gGameRandom.Next() * 5000 >> 15) + 5000) / 10;
}

// A draw r scaled to r x span / 32768, in float as the area's coordinates are.
float Scaled(int r, float span) { return static_cast<float>(r) * span / 32768.0f; }

float Angle(int r) { return static_cast<float>(r) * kTwoPiF / 32768.0f; }

}  // namespace

// ---- Fish ---------------------------------------------------------------------------------------

void SwarmFish::Init(float heading, Image* image, Image* glossImage, std::uint8_t alpha,
                     float scale) {
  mHeading = heading;
  mImage = image;
  mGlossImage = glossImage;
  mAlpha = alpha;
  mScale = scale;
  mTurnSpeed = 0;
  mVX = 0;
  mVY = 0;
  mWidth = image != nullptr ? static_cast<float>(image->GetWidth()) * scale : 0;
  mHeight = image != nullptr ? static_cast<float>(image->GetHeight()) * scale : 0;
  mSize = std::sqrt(mWidth * mWidth + mHeight * mHeight);
  mPhase = Angle(gGameRandom.Next());
}

void SwarmFish::Update() {
  // Damping. With a steady wanted turn t, s = 0.9 s + 0.1 t settles at s = t, so maxTurn is also
  // the turn speed a fish approaches when nothing pushes it.
  mTurnSpeed *= 0.9f;
  const float maxTurn = mScale * 0.031415928f;
  // The cosine is mapped to 0..1 and then to 0.7..1, so at scale 1 a fish moves 0.77 to 1.1 pixels
  // per tick.
  const float speed = ((Cosf(mPhase) * 0.5f + 0.5f) * 0.3f + 0.7f) * mScale * 1.1f;
  mPhase = std::fmod(mPhase + kPhaseStep, kTwoPiF);

  const FPoint target = *mSquad->mCurrentTarget;
  // atan2 gives -pi..pi; the added full turn and fmod bring it into the 0..2 pi range that
  // mHeading uses.
  const float desired = std::fmod(std::atan2(target.mY - mY, target.mX - mX) + kTwoPiF, kTwoPiF);
  float turn = AngleDifference(desired, mHeading);
  // A swerve on 8 % of the ticks, up to half a turn either way.
  if ((gGameRandom.Next() * 100 >> 15) < 8) {
    // Added before the limit, so even a half-turn swerve counts for no more than maxTurn.
    turn += static_cast<float>(gGameRandom.NextSigned()) * kPiF / 32768.0f;
  }
  // Not std::clamp: a negative scale gives limits in the wrong order.
  turn = std::max(std::min(turn, maxTurn), -maxTurn);

  const float size2 = mSize * mSize;
  SwarmFish* fish = mSquad->mFish.get();
  for (std::uint32_t i = 0; i < mSquad->mFishCount; ++i) {
    const SwarmFish& other = fish[i];
    if (&other == this) continue;
    const float dx = other.mX - mX;
    const float dy = other.mY - mY;
    const float d2 = dx * dx + dy * dy;
    // Neighbours count within one fish diagonal. One at the very same spot is skipped, as it lies
    // on neither side.
    if (!(d2 > 0 && d2 < size2)) continue;
    // Cross product of the last step and the way to the neighbour. Moving (1, 0) with a neighbour
    // at (0, 5) gives 5, so the turn speed drops and the heading falls away from it. The velocity
    // is still last tick's, while fish earlier in the array have already moved.
    if (dy * mVX - dx * mVY > 0) {
      mTurnSpeed -= kCrowdTurn;
    } else {
      mTurnSpeed += kCrowdTurn;
    }
  }

  mTurnSpeed += turn * 0.1f;
  // The added full turn lifts a small negative sum back into range: 0.01 - 0.03 becomes about
  // 6.26. The gloss test in Draw counts on a heading of 0 to 2 pi.
  mHeading = std::fmod(mHeading + mTurnSpeed + kTwoPiF, kTwoPiF);
  mVX = Cosf(mHeading) * speed;
  mVY = Sinf(mHeading) * speed;
  mX += mVX;
  mY += mVY;
}

void SwarmFish::Draw(Graphics* g, float offsetX, float offsetY) const {
  if (mImage == nullptr) return;
  ImageTransform transform;
  transform.Scale(mScale, mScale);
  transform.Rotate(kPiF - mHeading);
  const float x = offsetX + mX + mWidth / 2;
  const float y = offsetY + mY + mHeight / 2;
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetColor(Color(255, 255, 255, mAlpha));
  g->DrawWithTransformSubpixel(mImage, transform, x, y);

  // A short gloss while the fish heads within 36 degrees of straight right, strongest at 18.
  const float glossAngle = std::fabs(mHeading - kPiF) - 0.8f * kPiF;
  if (!(glossAngle > 0 && glossAngle < 0.2f * kPiF) || mGlossImage == nullptr) return;
  // Five times the angle covers one half wave. At 18 degrees the sine is 1, v is 255 and an alpha
  // of 255 gives w = 254.
  const long v = RoundHalfEven(Sinf(glossAngle * 5) * 255);
  const int w = static_cast<int>(mAlpha * v / 256);
  if (w == 0) return;
  g->SetDrawMode(DRAWMODE_ADDITIVE);
  g->SetColor(Color(255, 255, 255, w));
  g->DrawWithTransformSubpixel(mGlossImage, transform, x, y);
}

// ---- Squad --------------------------------------------------------------------------------------

void SwarmSquad::Init(SpriteSwarm* swarm, int index, std::uint32_t fishCount, FPoint startCentre) {
  mIndex = index;
  mSwarm = swarm;
  mFishCount = fishCount;
  mFish = std::make_unique<SwarmFish[]>(fishCount);
  // Reads the bounds through mSwarm, which must be set by now.
  PickTarget();
  mCurrentTarget = &mOwnTarget;
  const float heading = Angle(gGameRandom.Next());
  for (std::uint32_t i = 0; i < fishCount; ++i) {
    SwarmFish& fish = mFish[i];
    // These two values go unused, but they advance the shared generator; without them every later
    // draw would shift.
    gGameRandom.Next();
    gGameRandom.Next();
    const float dy = Scaled(gGameRandom.Next(), 60);
    const float dx = Scaled(gGameRandom.Next(), 60);
    fish.mX = startCentre.mX + (dx - 30);
    fish.mY = startCentre.mY + (dy - 30);
    fish.mSquad = this;
    fish.Init(heading, swarm->mImage, swarm->mGlossImage, swarm->mAlpha, swarm->mScale);
  }
  mFollowTimer = FollowTime();
  mFollowIndex = 0;
  UpdateCentroid();
}

void SwarmSquad::PickTarget() {
  // 400 to 499 ticks, after which the squad gets a new target even if it never gathered.
  mRetarget = (gGameRandom.Next() * 100 >> 15) + 400;
  const int ry = gGameRandom.Next();
  const int rx = gGameRandom.Next();
  // Overwritten in place, so followers pointing at this target see the new one at once.
  mOwnTarget = {mSwarm->mMinX + Scaled(rx, mSwarm->mMaxX - mSwarm->mMinX),
                mSwarm->mMinY + Scaled(ry, mSwarm->mMaxY - mSwarm->mMinY)};
}

void SwarmSquad::UpdateCentroid() {
  mCentroid = {0, 0};
  mSpread = 0;
  // Avoids a division by zero; an empty squad keeps centroid and spread at 0.
  if (mFishCount == 0) return;
  float sumX = 0;
  float sumY = 0;
  for (std::uint32_t i = 0; i < mFishCount; ++i) {
    sumX += mFish[i].mX;
    sumY += mFish[i].mY;
  }
  mCentroid = {sumX / static_cast<float>(mFishCount), sumY / static_cast<float>(mFishCount)};
  for (std::uint32_t i = 0; i < mFishCount; ++i) {
    const float dx = mFish[i].mX - mCentroid.mX;
    const float dy = mFish[i].mY - mCentroid.mY;
    mSpread = std::max(mSpread, dx * dx + dy * dy);
  }
}

void SwarmSquad::Update() {
  for (std::uint32_t i = 0; i < mFishCount; ++i) mFish[i].Update();

  // A timer of 500 reaches -1 on the 501st update. Squad 0 never renews its timer, which simply
  // goes on counting down.
  mFollowTimer = AddWrapping(mFollowTimer, -1);
  if (mFollowIndex > 0) {
    if (mFollowTimer < 0) {
      mCurrentTarget = &mOwnTarget;
      mFollowIndex = 0;
      mFollowTimer = FollowTime();
    } else {
      // Read again every tick, as the squad ahead may itself be following: if 3 follows 2 and 2
      // follows 1, all three share squad 1's target.
      mCurrentTarget = mSwarm->mSquads[mFollowIndex].mCurrentTarget;
    }
    // While following, the centroid and the retarget countdown stand still.
    return;
  }
  // The squad of index 1 gets follow index 0, which means not following: it only draws a new
  // timer.
  if (mFollowTimer < 0 && mIndex > 0) {
    mFollowTimer = FollowTime();
    // Takes effect on the next update; until then mCurrentTarget is still the squad's own target.
    mFollowIndex = mIndex - 1;
  }

  UpdateCentroid();
  const float dx = mCentroid.mX - mOwnTarget.mX;
  const float dy = mCentroid.mY - mOwnTarget.mY;
  // Besides the timeout, a new target needs every fish within 80 pixels of the centroid and the
  // centroid within 80 of the target.
  if (mRetarget <= 0 || (mSpread < kGathered && dx * dx + dy * dy < kGathered)) {
    PickTarget();
  } else {
    mRetarget = AddWrapping(mRetarget, -1);
  }
}

// ---- Swarm --------------------------------------------------------------------------------------

void SpriteSwarm::Build(FPoint min, FPoint max, std::uint32_t squadCount, std::int32_t fewest,
                        std::int32_t most, std::uint8_t alpha, float scale, Image* image,
                        Image* glossImage) {
  mMinX = min.mX;
  mMinY = min.mY;
  mMaxX = max.mX;
  mMaxY = max.mY;
  mSquadCount = std::min(squadCount, kMaxSquads);
  mFewest = fewest;
  mMost = most;
  mAlpha = alpha;
  mScale = scale;
  mImage = image;
  mGlossImage = glossImage;
  mSquads = std::make_unique<SwarmSquad[]>(mSquadCount);
  for (std::uint32_t i = 0; i < mSquadCount; ++i) {
    const int r1 = gGameRandom.Next();
    const int r2 = gGameRandom.Next();
    const int r3 = gGameRandom.Next();
    const FPoint centre{mMinX + Scaled(r2, mMaxX - mMinX), mMinY + Scaled(r1, mMaxY - mMinY)};
    // 64 bits keep the difference and the product from overflowing. With 5 and 10 the result is 5
    // to 9, never 10; a draw of 16384 gives 5 + 2 = 7.
    const std::int64_t count =
        fewest + (static_cast<std::int64_t>(most) - fewest) * r3 / 32768;
    // The clamp comes before the unsigned cast, which would turn a negative count into a huge one.
    mSquads[i].Init(this, static_cast<int>(i),
                    static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, kMaxFish)),
                    centre);
  }
}

void SpriteSwarm::Update() {
  for (std::uint32_t i = 0; i < mSquadCount; ++i) mSquads[i].Update();
}

void SpriteSwarm::Draw(Graphics* g, std::int16_t offsetX, std::int16_t offsetY) const {
  if (g == nullptr) return;
  g->SetTintImages(true);
  for (std::uint32_t i = 0; i < mSquadCount; ++i) {
    const SwarmSquad& squad = mSquads[i];
    for (std::uint32_t k = 0; k < squad.mFishCount; ++k) {
      squad.mFish[k].Draw(g, offsetX, offsetY);
    }
  }
  g->SetTintImages(false);
  // A fish with gloss leaves additive mode set.
  g->SetDrawMode(DRAWMODE_NORMAL);
}

void SpriteSwarm::AvoidPoint(FPoint point) {
  for (std::uint32_t i = 0; i < mSquadCount; ++i) {
    SwarmSquad& squad = mSquads[i];
    for (std::uint32_t k = 0; k < squad.mFishCount; ++k) {
      SwarmFish& fish = squad.mFish[k];
      const float dx = point.mX - fish.mX;
      const float dy = point.mY - fish.mY;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 < 2500 && d2 > 0)) continue;
      // The same side test as between neighbours, with a push five times as strong. Damping wears
      // a single push down to about 8 degrees of turn in total, so a lasting scare needs a call
      // every tick.
      if (dx * -fish.mVY + dy * fish.mVX > 0) {
        fish.mTurnSpeed -= kAvoidTurn;
      } else {
        fish.mTurnSpeed += kAvoidTurn;
      }
    }
  }
}

}  // namespace Wexo
