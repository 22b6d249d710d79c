#include "game/objects/cStaticCoin.h"

namespace Wexo {

cStaticCoin::cStaticCoin() { mCategory = kCategory; }

bool cStaticCoin::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  return cActionUnit::Transfer(tag, read, text, stream, type);
}
void cStaticCoin::Init() { cActionUnit::Init(); }
void cStaticCoin::Draw() { cActionUnit::Draw(); }
void cStaticCoin::Update() { cActionUnit::Update(); }
void cStaticCoin::OnTouch(cInstance* /*other*/) {}
std::uint32_t cStaticCoin::ProtoColorA() const { return mProto != nullptr ? mProto->mColorA : 0; }
std::uint32_t cStaticCoin::ProtoColorB() const { return mProto != nullptr ? mProto->mColorB : 0; }
int cStaticCoin::LuckyStarNumber() const { return Wexo::LuckyStarNumber(mCoinOrder); }

int LuckyStarNumber(std::uint32_t coinOrder) { return static_cast<int>(coinOrder % 32); }
std::uint8_t ValidBonusKind(std::uint32_t kind) {
  return kind < kBonusKindCount ? static_cast<std::uint8_t>(kind) : static_cast<std::uint8_t>(kBonusKindCoinSmall);
}

}  // namespace Wexo
