#pragma once
// A flying bonus: thrown in fans by broken boxes and knocked-out enemies, or faded in at the
// places of the placed bonuses as the level's moving coins. It falls, bounces less and less,
// blinks before its life ends and is picked up by the hero.

#include <cstdint>

#include "game/world/BonusKind.h"
#include "game/world/LevelViews.h"
#include "game/world/cKinematic.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class cLevel;

class cDynamicCoin : public cKinematic, public BonusView, public MovingCoinView {
 public:
  static constexpr std::int16_t kTypeId = kTypeDynamicCoin;
  static constexpr std::uint16_t kCategory = 0x8;
  static constexpr std::uint16_t kCollideMask = 0x62;
  // Updates for which a dropper that keeps touching the coin cannot pick it up.
  static constexpr std::uint32_t kDropperTicks = 20;
  static constexpr std::uint32_t kDefaultLife = 1000;

  cDynamicCoin();

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  void OnTouch(cInstance* other) override;
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;
  bool IsInActiveArea() override;
  void Deactivate() override;
  void Reset() override;

  int BonusKindNumber() const override { return mKind; }
  std::int32_t CoinOrder() const override { return 0; }
  bool CountsTowardCoins() const override { return mMovingCoin != 0; }
  void SetKind(int kind, float vx, float vy) override;
  void StartMovingCoin(std::int32_t fadeInTicks, std::int32_t lifeTicks) override;

  // What the level play screen reads.
  const BonusKind* KindRecord() const { return mKindRecord; }
  FPoint Position() const { return {mX, mY}; }
  cLayer* Layer() const { return mLayer; }
  int CurrentFrame() const { return mPlayer.Frame(); }
  std::uint32_t ProtoColorA() const;
  std::uint32_t ProtoColorB() const;

  sAnimDesc mAnimation;
  std::uint8_t mKind = 0;
  const BonusKind* mKindRecord = nullptr;
  cInstance* mDropper = nullptr;
  std::uint8_t mTouchedDropper = 1;
  FPoint mGravity{0.0f, 0.3f};
  std::uint32_t mTicks = 0;
  std::uint32_t mFadeInTicks = 0;
  std::uint32_t mLifeTicks = kDefaultLife;
  std::uint8_t mMovingCoin = 0;

 private:
  void DrawWithAlpha(std::uint32_t alpha);
};

// Throws `count` flying bonuses from `position`, at angles from `firstAngle` in steps of
// (lastAngle - firstAngle) / count (the last angle itself is not used). Speeds are
// base + random x draw, per axis; y grows downwards.
void SprayDynamicCoins(std::uint8_t count, FPoint position, cLevel* level, FPoint baseSpeed, FPoint randomSpeed,
                       cInstance* dropper, cLayer* layer, float firstAngle, float lastAngle);

// The kind of one sprayed bonus (life, armor, big or small coin), weighted by the hero's lives
// and armor, drawn from the level context's seed.
int PickSprayBonusKind(cLevel* level);

}  // namespace Wexo
