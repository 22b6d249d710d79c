#include "game/objects/cDynamicCoin.h"

namespace Wexo {

cDynamicCoin::cDynamicCoin() { mCategory = kCategory; }

bool cDynamicCoin::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  return cKinematic::Transfer(tag, read, text, stream, type);
}
void cDynamicCoin::Init() { cKinematic::Init(); }
void cDynamicCoin::Draw() { cKinematic::Draw(); }
void cDynamicCoin::Update() {}
void cDynamicCoin::OnTouch(cInstance* /*other*/) {}
void cDynamicCoin::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  cKinematic::ApplyContact(contact, position, velocity);
}
bool cDynamicCoin::IsInActiveArea() { return cKinematic::IsInActiveArea(); }
void cDynamicCoin::Deactivate() {}
void cDynamicCoin::Reset() { cKinematic::Reset(); }
void cDynamicCoin::SetKind(int /*kind*/, float /*vx*/, float /*vy*/) {}
void cDynamicCoin::StartMovingCoin(std::int32_t /*fadeInTicks*/, std::int32_t /*lifeTicks*/) {}
std::uint32_t cDynamicCoin::ProtoColorA() const { return mProto != nullptr ? mProto->mColorA : 0; }
std::uint32_t cDynamicCoin::ProtoColorB() const { return mProto != nullptr ? mProto->mColorB : 0; }
void cDynamicCoin::DrawWithAlpha(std::uint32_t /*alpha*/) {}

void SprayDynamicCoins(std::uint8_t /*count*/, FPoint /*position*/, cLevel* /*level*/, FPoint /*baseSpeed*/,
                       FPoint /*randomSpeed*/, cInstance* /*dropper*/, cLayer* /*layer*/, float /*firstAngle*/,
                       float /*lastAngle*/) {}
int PickSprayBonusKind(cLevel* /*level*/) { return kBonusKindCoinSmall; }

}  // namespace Wexo
