/*
 * Shows an animated pickup and hands it to the level's context when the hero touches it. Init
 * turns the kind number filled by Transfer into a record of the context, and the animation, Draw
 * and OnTouch then work from that record. A kind changed after Init therefore does not alter glows
 * or sound until Init runs again.
 */
#include "game/objects/cStaticCoin.h"

#include "game/world/cContext.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {
constexpr std::int16_t kTagBonusKind = 75;
constexpr std::int16_t kTagCoinOrder = 157;
constexpr std::uint32_t kLuckyStarBits = 32;
}  // namespace

int LuckyStarNumber(std::uint32_t coinOrder) { return static_cast<int>(coinOrder % kLuckyStarBits); }

std::uint8_t ValidBonusKind(std::uint32_t kind) {
  return kind < static_cast<std::uint32_t>(kBonusKindCount) ? static_cast<std::uint8_t>(kind)
                                                             : static_cast<std::uint8_t>(kBonusKindCoinSmall);
}

const BonusKind* ContextBonusKind(const cLevel* level, std::uint8_t kind) {
  if (level == nullptr || level->mOwner == nullptr) return nullptr;
  return &level->mOwner->mBonusKinds[ValidBonusKind(kind)];
}

void StartBonusAnimation(cActionUnit& unit, const BonusKind* record, sAnimDesc& animation) {
  // Without a record the unit gets a default animation entry instead of keeping the old one.
  animation = record != nullptr ? record->mAnimation : sAnimDesc{};
  unit.SetAnimationTable(&animation);
  unit.PlayAnimation(0, true, false, true);
}

cStaticCoin::cStaticCoin() { mCategory = kCategory; }

bool cStaticCoin::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagBonusKind:
      TransferU8(read, text, stream, mKind);
      // Limited only on reading; a write sends the number as it stands.
      if (read) mKind = ValidBonusKind(mKind);
      return true;
    case kTagCoinOrder:
      TransferU16(read, text, stream, mCoinOrder);
      return true;
    default:
      return cActionUnit::Transfer(tag, read, text, stream, type);
  }
}

void cStaticCoin::Init() {
  cActionUnit::Init();
  mKindRecord = ContextBonusKind(mLevel, mKind);
  StartBonusAnimation(*this, mKindRecord, mAnimation);
}

void cStaticCoin::Update() {
  mPlayer.Step();
  ++mClock;
}

void cStaticCoin::Draw() {
  if (mKindRecord != nullptr) {
    // Drawn first so that the coin's image lies over the glows.
    DrawBonusGlows(mKindRecord->mGlows, mClock, {mX, mY}, Parallax());
  }
  cActionUnit::Draw();
}

void cStaticCoin::OnTouch(cInstance* other) {
  if (other == nullptr || other->TypeId() != kTypeHero) return;
  if (mKindRecord != nullptr && mKindRecord->mSound[0] != '\0') PlaySoundAt(mKindRecord->mSound, 1.0f);
  // Comes before the alive flag and the category are cleared, so OnBonus still receives the coin
  // with both in place.
  if (mLevel != nullptr && mLevel->mOwner != nullptr) mLevel->mOwner->OnBonus(this);
  mState = static_cast<std::uint16_t>(mState & ~kStateAlive);
  mCategory = 0;
}

std::uint32_t cStaticCoin::ProtoColorA() const { return mProto != nullptr ? mProto->mColorA : 0; }
std::uint32_t cStaticCoin::ProtoColorB() const { return mProto != nullptr ? mProto->mColorB : 0; }
// The qualifier is needed: inside the class the member's name hides the free function.
int cStaticCoin::LuckyStarNumber() const { return Wexo::LuckyStarNumber(mCoinOrder); }

}  // namespace Wexo
