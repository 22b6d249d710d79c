#pragma once
// Layout type 3, subtype 12: single fish with drop shadows crossing an 800-pixel screen at
// random depths of the sprite's vertical band. A fish that leaves comes back later from the
// side it left by, and one touched by the mouse turns away and dashes. Draws from the game's
// generator.

#include <cstdint>
#include <memory>

#include "game/screens/layout/sSprite.h"
#include "graphics/Point.h"

namespace Wexo {

struct AreaFish {
  bool mAlive = false;
  float mWidth = 0;
  float mHeight = 0;
  float mX = 0;
  float mY = 0;
  Image* mImage = nullptr;        // not owned
  Image* mShadowImage = nullptr;  // not owned
  float mSwimLine = 0;
  float mSpeed = 0;  // pixels per update
  int mDirection = 1;  // +1 right, -1 left
  float mScale = 1;
  float mWobbleAmplitude = 0;
  int mWobblePeriod = 2000;  // ms
  std::int64_t mClock = 0;   // ms
  int mDashTimer = 0;        // ms
  int mBandTop = 0;
  int mBandBottom = 0;
};

struct cFishArea : sSprite {
  static constexpr int kMaxFish = 256;
  static constexpr float kScreenWidth = 800;

  void LoadProperties() override;
  void Update(int updateCount) override;
  // Only while visible: every shadow, then every fish.
  void Draw(Graphics* g) override;
  // The main menu hands in every mouse position.
  void Scare(FPoint point);

  static void SpawnFish(AreaFish& fish, Image* image, Image* shadow, int top, int bottom,
                        float scale, bool turnRight, bool spread);
  static void UpdateFish(AreaFish& fish);
  static void ScareFish(AreaFish& fish, FPoint point);
  static void DrawFish(const AreaFish& fish, Graphics* g);
  static void DrawFishShadow(const AreaFish& fish, Graphics* g);

  int Top() const { return mY; }
  int Bottom() const;

  int mFishCount = 0;
  std::unique_ptr<AreaFish[]> mFish;
  Image* mShadowImage = nullptr;  // not owned
};

}  // namespace Wexo
