/*
 * Sets up particle plumes around an instance's box when it starts, steps them on each update and
 * hits whatever harmful contact concerns. EmitterCountOf bounds both the loop that starts the
 * emitters and the loop that steps them, so a kind other than 1 or 2 runs no plumes but still
 * hurts. OnTouch tells the hero from enemies: the hero may be thrown, an enemy is hit without a
 * push.
 */
#include "game/enemies/cSpike.h"

#include "game/enemies/cEnemyUnit.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::uint16_t kSpikeCategory = 0x80;
constexpr std::uint16_t kEnemyCategoryBit = 0x04;
constexpr float kSpikeRate = 20.0f;
constexpr std::int32_t kLifeSpread = 100;
constexpr float kThrow = 10.0f;
constexpr float kPlumeRadius = 24.0f;

// A slot outside the table gives null instead of an entry read past its end.
const EmitterTemplate* SpikeTemplate(int n) {
  const int slot = SpikeTemplates[n];
  return slot >= 0 && slot < kEmitterTemplateCount ? EmitterTemplateTable[slot] : nullptr;
}

}  // namespace

int cSpike::EmitterCountOf(std::uint8_t kind) {
  if (kind == 1) return 2;
  if (kind == 2) return 3;
  return 0;
}

bool cSpike::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == 145) {
    TransferU8(read, text, stream, mKind);
    return true;
  }
  return cBoundInstance::Transfer(tag, read, text, stream, type);
}

void cSpike::Init() {
  cBoundInstance::Init();
  mCategory = kSpikeCategory;
  cParticleSystem* system = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  FPoint offset;
  FPoint size;
  GetBox(offset, size);
  const float left = mX + offset.mX;
  const float top = mY + offset.mY;
  const FPoint centre = GetCenter();
  EmitterArea box;
  box.SetRect(left, top, left + size.mX, top + size.mY);
  EmitterArea ring;
  ring.SetRing(centre.mX, centre.mY, kPlumeRadius, 0, 1, 1);
  EmitterArea up;
  struct Plume {
    const EmitterArea* position;
    float vy;
    float spread;
    int templ;
    std::int32_t life;
  };
  const Plume kindOne[] = {{&box, -1.0f, 0.5f, 0, 200}, {&box, -0.5f, 0.5f, 1, 400}};
  const Plume kindTwo[] = {{&ring, -2.0f, 1.0f, 2, 400}, {&ring, -1.0f, 0.5f, 3, 400}, {&ring, -2.0f, 1.0f, 4, 400}};
  // An unknown kind also picks kindTwo here, but its emitter count is 0, so the loop reads nothing
  // from it.
  const Plume* plumes = mKind == 1 ? kindOne : kindTwo;
  for (int i = 0; i < EmitterCountOf(mKind); ++i) {
    const Plume& p = plumes[i];
    up.SetRing(0, p.vy, p.spread, 0, 1, 1);
    mEmitters[i].mOwnerSystem = system;
    mEmitters[i].Start(-1, *p.position, up, kSpikeRate, SpikeTemplate(p.templ), p.life, kLifeSpread, 0);
  }
}

void cSpike::Update() {
  for (int i = 0; i < EmitterCountOf(mKind); ++i) mEmitters[i].Update();
}

void cSpike::OnTouch(cInstance* other) {
  if (other == nullptr) return;
  if (other->TypeId() == kTypeHero) {
    FPoint push{0, 0};
    if (mKind != 1) {
      FPoint heroMin;
      FPoint heroMax;
      TargetRect(*other, heroMin, heroMax);
      const FPoint own = GetCenter();
      const float heroCentreX = (heroMin.mX + heroMax.mX) / 2;
      // The push points away from the spike's centre: a hero centred at 110 over a spike centred
      // at 100 gets +10, and equal centres give 0. Vertically he goes up only if his whole box is
      // above that centre.
      push.mX = heroCentreX > own.mX ? kThrow : (heroCentreX < own.mX ? -kThrow : 0.0f);
      push.mY = own.mY > heroMax.mY ? -kThrow : kThrow;
    }
    other->Hit(-1.0f, this, push, 1);
    return;
  }
  if ((other->mCategory & kEnemyCategoryBit) != 0) other->Hit(-1.0f, this, {0, 0}, 1);
}

}  // namespace Wexo
