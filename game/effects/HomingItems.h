#pragma once
// Icons that fly from a start point to a target on the screen, steering like missiles, and
// burst into a few sparks when they arrive: picked bonuses flying to their counters, stars and
// coins on the world map and in the shop. The pool owns the items, the list of those in flight
// and a particle system of its own for the sparks.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "game/world/sAnimDesc.h"
#include "game/world/sAnimState.h"

namespace Wexo {

class Graphics;
class cParticleSystem;

// How a kind of item flies.
struct HomingKind {
  float startSpeed;
  float acceleration;  // per tick
  float topSpeed;
  // Sets only the initial heading; (0, 0) stands for the item's own target.
  float aimX;
  float aimY;
  float turnRateAtLaunch;  // radians per tick
  std::int32_t turnRamp;   // ms until the turn rate is unlimited; 0: unlimited at once
};

constexpr int kHomingKindCount = 2;
extern const HomingKind HomingKinds[kHomingKindCount];

struct HomingItem {
  sAnimDesc mAnim;
  float mX = 0;
  float mY = 0;
  float mTargetX = 0;
  float mTargetY = 0;
  // Words 0xAARRGGBB for all four corners.
  std::uint32_t mColor = 0xFFFFFFFFu;
  std::uint32_t mAdditive = 0;
  std::uint16_t mStartFrame = 0;
  // Milliseconds since launch; a negative value delays the item, hidden and still.
  std::int32_t mTimer = 0;
  // A kind outside the table flies as kind 0.
  std::int32_t mKind = 0;
  bool mActive = false;
  sAnimState mPlayer;
  float mFrameOffsetX = 0;
  float mFrameOffsetY = 0;
  float mFrameWidth = 0;
  float mFrameHeight = 0;
  float mHeading = 0;  // radians, 0 towards +x, growing towards +y
  float mSpeed = 0;    // pixels per tick
  // Cosf and Sinf of mTrigHeading, kept from the last step so that the next tick can tell a
  // turn held at its limit without the angle to the target; recomputed when mHeading differs.
  float mTrigHeading = std::numeric_limits<float>::quiet_NaN();
  float mCosHeading = 1;
  float mSinHeading = 0;

  // Fills a template for HomingItems::Add; the timer starts at 0.
  void Init(float targetX, float targetY, const sAnimDesc& anim, std::uint16_t startFrame,
            std::uint32_t color, std::uint32_t additive, float x, float y, std::int32_t kind);
  // A pool slot set up from a template: the player on the slot's own copy of the animation.
  void Setup(const HomingItem& templ);
  // One tick; false once the item has arrived (it is not moved on that tick).
  bool Update();
  // Sets the level graphics to `g` and draws the current frame as a quad; nothing while the
  // timer is negative.
  void Draw(Graphics* g) const;

 private:
  // True with the limited turn (+rate or -rate) when the angle from the heading to (dx, dy), at
  // `distance`, is surely beyond `rate`, by a margin far above the rounding of the angle's own
  // computation, so that the turn is the one the angle would give; false when that cannot be
  // told this way.
  bool HeldTurn(float dx, float dy, float distance, float rate, float& turn);
};

// The timing of one part of a glow-and-sparks burst.
struct BurstTiming {
  std::int32_t duration;
  float rate;
  std::int32_t life;
  std::int32_t lifeSpread;
};

// The glow of template slot 35 at (x, y) and the sparks of slots 36 and 37 from a ring of radius
// 24 round it, flying out at 1.5: a homing item's arrival, a result value's reveal. An empty
// template slot starts nothing.
void StartGlowAndSparks(cParticleSystem& particles, float x, float y, const BurstTiming& glow,
                        const BurstTiming& sparks);

class HomingItems {
 public:
  static constexpr int kPoolSize = 100;

  HomingItems();
  ~HomingItems();
  HomingItems(const HomingItems&) = delete;
  HomingItems& operator=(const HomingItems&) = delete;

  // A fresh pool of cleared items and a particle system of 50 emitters and 300 particles.
  void Init();
  // Launches an item. With all slots in flight the oldest is taken over and keeps its place in
  // the list. Nothing before Init.
  void Add(const HomingItem& templ);
  void Update();
  // The items in list order, then the sparks on top.
  void Draw(Graphics* g);
  // The first slot not in flight; null when all are.
  HomingItem* FindFreeItem();

  int mPoolSize = 0;
  std::unique_ptr<HomingItem[]> mPool;
  // Oldest first.
  std::vector<HomingItem*> mList;
  std::unique_ptr<cParticleSystem> mParticles;

 private:
  void Burst(const HomingItem& item);
};

}  // namespace Wexo
