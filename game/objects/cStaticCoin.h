#pragma once
// A bonus placed in the level map: it hangs in place, animated, with the two glows of its kind
// behind it, until the hero picks it up.

#include <cstdint>

#include "game/world/BonusKind.h"
#include "game/world/LevelViews.h"
#include "game/world/cActionUnit.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class cLevel;

class cStaticCoin : public cActionUnit, public BonusView {
 public:
  static constexpr std::int16_t kTypeId = kTypeStaticCoin;
  static constexpr std::uint16_t kCategory = 0x8;

  cStaticCoin();

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  void OnTouch(cInstance* other) override;

  int BonusKindNumber() const override { return mKind; }
  std::int32_t CoinOrder() const override { return mCoinOrder; }
  bool CountsTowardCoins() const override { return true; }

  // What the level play screen reads.
  const BonusKind* KindRecord() const { return mKindRecord; }
  FPoint Position() const { return {mX, mY}; }
  cLayer* Layer() const { return mLayer; }
  int CurrentFrame() const { return mPlayer.Frame(); }
  std::uint32_t ProtoColorA() const;
  std::uint32_t ProtoColorB() const;
  // The profile bit a lucky star of this coin sets and matches.
  int LuckyStarNumber() const;

  sAnimDesc mAnimation;
  std::uint8_t mKind = 0;
  const BonusKind* mKindRecord = nullptr;
  std::uint16_t mCoinOrder = 0;
  std::uint32_t mClock = 0;
};

// The lucky-star number of a coin order: one of 32 bits of a level's profile entry, so orders
// 3 and 35 share a bit.
int LuckyStarNumber(std::uint32_t coinOrder);

// A kind number from a map or a caller as an index of the context's records: anything above the
// last kind is the small coin.
std::uint8_t ValidBonusKind(std::uint32_t kind);

// The context's record of a kind (any number is made valid first); null without a context.
const BonusKind* ContextBonusKind(const cLevel* level, std::uint8_t kind);

// Copies the kind's animation into the unit's own one-entry table and plays it from the start,
// looping.
void StartBonusAnimation(cActionUnit& unit, const BonusKind* record, sAnimDesc& animation);

}  // namespace Wexo
