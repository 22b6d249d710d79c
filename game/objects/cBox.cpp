#include "game/objects/cBox.h"

#include "game/core/GameRandom.h"
#include "game/objects/cDynamicCoin.h"
#include "game/world/cHero.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagMapByte = 145;
constexpr std::uint16_t kProjectileCategory = 0x80;
constexpr std::uint16_t kRollingCategory = 0x10;
constexpr int kLeastCoins = 5;
constexpr int kCoinSpread = 5;

}  // namespace

bool cBox::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag != kTagMapByte) return cInstance::Transfer(tag, read, text, stream, type);
  TransferU8(read, text, stream, mMapByte);
  return true;
}

void cBox::OnTouch(cInstance* other) {
  // The pair phase gathers every touch of a tick before calling here: a box already burst by
  // an earlier toucher of the same tick stays burst once.
  if (other == nullptr || !IsAlive()) return;
  const bool hero = other->TypeId() == kTypeHero;
  if (!hero && other->mCategory != kProjectileCategory && other->mCategory != kRollingCategory) return;
  if (hero) {
    // A refused push (the hero's win, death or appearing) still bursts the box.
    if (cHero* pushed = dynamic_cast<cHero*>(other)) pushed->JumpadPush({0, -1.0f}, {0, -1.7f}, 200);
  }
  const int coins = kLeastCoins + gGameRandom.Next() * kCoinSpread / 32768;
  SprayDynamicCoins(static_cast<std::uint8_t>(coins), {mX, mY}, mLevel, {1.0f, 3.0f}, {2.0f, 5.0f}, other, mLayer,
                    0.0f, 3.1415927f);
  PlaySoundAt("BOX", 1.0f);
  mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
}

}  // namespace Wexo
