#pragma once
// Schools of fish inside a rectangle of a screen: the swarm is cut into squads, each swimming
// towards a target of its own (from the third squad on, now and then towards the target of the
// squad before it); every fish steers lazily towards its squad's target with a pulsing speed,
// random swerves and a push away from crowding neighbours. Draws from gGameRandom.

#include <cstdint>
#include <memory>

#include "graphics/Point.h"

namespace Wexo {

class Graphics;
class Image;
class SpriteSwarm;
struct SwarmSquad;

struct SwarmFish {
  // The image's size times the scale; 0 without an image.
  float mWidth = 0;
  float mHeight = 0;
  float mSize = 0;  // the diagonal
  float mHeading = 0;
  float mTurnSpeed = 0;  // radians per tick
  float mX = 0;
  float mY = 0;
  float mVX = 0;  // the last step
  float mVY = 0;
  float mPhase = 0;  // of the speed pulse
  Image* mImage = nullptr;
  Image* mGlossImage = nullptr;
  std::uint8_t mAlpha = 255;
  float mScale = 1;
  SwarmSquad* mSquad = nullptr;

  void Init(float heading, Image* image, Image* glossImage, std::uint8_t alpha, float scale);
  void Update();
  void Draw(Graphics* g, float offsetX, float offsetY) const;
};

struct SwarmSquad {
  std::uint32_t mFishCount = 0;
  std::unique_ptr<SwarmFish[]> mFish;
  // Its own target, or the current target of the squad it follows.
  const FPoint* mCurrentTarget = nullptr;
  FPoint mOwnTarget;
  std::int32_t mRetarget = 0;  // ticks
  std::int32_t mIndex = 0;
  std::int32_t mFollowTimer = 0;  // ticks
  std::int32_t mFollowIndex = 0;  // 0: not following
  SpriteSwarm* mSwarm = nullptr;
  FPoint mCentroid;
  float mSpread = 0;  // largest squared distance of a fish from the centroid

  void Init(SpriteSwarm* swarm, int index, std::uint32_t fishCount, FPoint startCentre);
  void PickTarget();
  void UpdateCentroid();
  void Update();
};

class SpriteSwarm {
 public:
  // Fish counts per squad are held to 0..kMaxFish and squads to kMaxSquads, so that a wild
  // layout value cannot ask for more memory than a screen could ever show.
  static constexpr std::int32_t kMaxFish = 1000;
  static constexpr std::uint32_t kMaxSquads = 1000;

  void Build(FPoint min, FPoint max, std::uint32_t squadCount, std::int32_t fewest,
             std::int32_t most, std::uint8_t alpha, float scale, Image* image, Image* glossImage);
  void Update();
  // Tinting on, every fish, then tinting off and draw mode normal.
  void Draw(Graphics* g, std::int16_t offsetX, std::int16_t offsetY) const;
  // Fish within 50 pixels of the point (in the swarm's coordinates) turn away from it.
  void AvoidPoint(FPoint point);

  std::uint32_t mSquadCount = 0;
  std::unique_ptr<SwarmSquad[]> mSquads;
  float mMinX = 0;
  float mMinY = 0;
  float mMaxX = 0;
  float mMaxY = 0;
  std::int32_t mFewest = 0;
  std::int32_t mMost = 0;
  std::uint8_t mAlpha = 255;
  float mScale = 1;
  Image* mImage = nullptr;
  Image* mGlossImage = nullptr;
};

}  // namespace Wexo
