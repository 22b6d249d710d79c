/*
 * Drives an enemy through its tick, its contacts and its power-up states. Update advances the
 * animation, counts the time in view and turns the context's freeze and sleep states into single
 * calls of the hooks that subclasses override. A touch ends in Hit on this enemy, in Hit on the
 * hero or in nothing, depending on the frozen and danger flags, the water rule, the hero's height
 * and the time in view. The level must be set before LoadPreset, since the preset list is reached
 * through it, and the preset then feeds the damage, the bounce and the coin drop.
 */
#include "game/enemies/cEnemyUnit.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameRandom.h"
#include "game/core/WorldMath.h"
#include "game/enemies/cEnemyPreset.h"
#include "game/objects/cDynamicCoin.h"
#include "game/world/Collision.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr std::uint16_t kProbeMask = 0x62;
constexpr std::uint32_t kTintCorner = 0xFF8080FFu;
constexpr std::uint32_t kTintAdditive = 0x00181820u;
constexpr int kFadeInMs = 200;
constexpr int kBlinkWindowMs = 1000;
constexpr int kBlinkMs = 80;
// The hero's swimming animation: its water attack then aims along x.
constexpr int kHeroSwimAnimation = 11;
// The floor is exclusive and the ceiling inclusive: the attack works while mAttackTicks is 51 to
// 100.
constexpr std::uint32_t kWaterAttackFloor = 50;
constexpr std::uint32_t kWaterAttackCeiling = 100;
// Measured down from the top of the own box: with the top at 100 and a height of 40, the hero's
// feet must be above 132.
constexpr float kFeetAboveShare = 0.8f;

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

std::uint32_t Channel(std::uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

// Each channel of `own` moved towards `tint` by elapsed / 200, rounded to the nearest.
std::uint32_t FadeTowards(std::uint32_t own, std::uint32_t tint, int elapsed) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Worked in double because the difference can be negative: 255 towards 128 after 100 ms is
    // 191.5, which rounds to 192.
    const double a = Channel(own, shift);
    const double b = Channel(tint, shift);
    const long value = RoundHalfEven(a + (b - a) * elapsed / kFadeInMs);
    out |= static_cast<std::uint32_t>(std::clamp(value, 0L, 255L)) << shift;
  }
  return out;
}

}  // namespace

void TargetRect(const cInstance& target, FPoint& min, FPoint& max) {
  FPoint offset;
  FPoint size;
  target.GetBox(offset, size);
  const FPoint position = target.GetPosition();
  min = {position.mX + offset.mX, position.mY + offset.mY};
  max = {min.mX + size.mX, min.mY + size.mY};
}

cEnemyUnit::cEnemyUnit() {
  mWeight = 10;
  mRestitution = 0;
  mFriction = 0;
  mTouchMask = 0;
  mSolidMask = 0;
}

bool cEnemyUnit::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  // A subclass with tags of its own must pass the others on to here, or the patrol ranges are not
  // transferred.
  switch (tag) {
    case 53: TransferU32(read, text, stream, mKindValue); return true;
    case 54: TransferS16(read, text, stream, mPatrolRangeX); return true;
    case 55: TransferS16(read, text, stream, mPatrolRangeY); return true;
    default: break;
  }
  return cInstance::Transfer(tag, read, text, stream, type);
}

void cEnemyUnit::Init() {
  InitWithStartPosition();
  // White corners without an additive part are the untinted look that the freeze tint fades from.
  for (int i = 0; i < 4; ++i) {
    mCornerColor[i] = 0xFFFFFFFFu;
    mAdditiveColor[i] = 0;
  }
  mTickLimit = 700;
  mFrozen = false;
  mAsleepByPowerUp = false;
  mShownTicks = 0;
}

void cEnemyUnit::Reset() {
  cUnit::Reset();
  mDangerous = false;
  mTouchable = true;
  mHarmless = false;
  // With both flags cleared, a power-up that is still active triggers OnFreeze or OnSleep again in
  // the next Update.
  mFrozen = false;
  mAsleepByPowerUp = false;
  // Back at its start the enemy is somewhere the player has not seen it yet, even where the
  // view still shows it.
  mShownTicks = 0;
}

cContext* cEnemyUnit::Context() const { return mLevel != nullptr ? mLevel->mOwner : nullptr; }

cHero* cEnemyUnit::Hero() const {
  cContext* context = Context();
  return context != nullptr ? context->mHero : nullptr;
}

void cEnemyUnit::Update() {
  cActionUnit::Update();
  // Runs after the base step, so it judges the box where that step left it, and before the context
  // check, so it does not depend on a context.
  CountShown();
  cContext* context = Context();
  if (context == nullptr) return;
  if (context->IsFreezeActive()) {
    if (!mFrozen) {
      // The flag is set after the hook, so OnFreeze still sees mFrozen false and runs once per
      // freeze. The sleep branch below keeps the same order.
      OnFreeze();
      mFrozen = true;
    }
  } else if (mFrozen) {
    mFrozen = false;
    // There is no thaw hook: the animation is set playing here, even if it stood still before the
    // freeze.
    mPlayer.mFlags |= kAnimPlaying;
  }
  if (context->IsSleepActive()) {
    if (!mAsleepByPowerUp) {
      OnSleep();
      mAsleepByPowerUp = true;
    }
  } else if (mAsleepByPowerUp) {
    OnWake();
    mAsleepByPowerUp = false;
  }
}

void cEnemyUnit::OnFreeze() { mPlayer.mFlags &= static_cast<std::uint8_t>(~kAnimPlaying); }

void cEnemyUnit::Draw() {
  DrawTinted([this] { cActionUnit::Draw(); });
}

// Both arguments go in as the unit's own colours and come out tinted. The tint fades in over the
// first 200 ms, holds, and blinks during the last second. With 9900 ms left, 100 have passed and
// the colours are halfway.
void cEnemyUnit::GetFreezeTint(std::uint32_t& corner, std::uint32_t& additive) {
  cContext* context = Context();
  const std::int32_t left = context != nullptr ? context->GetFreezeTimeLeft() : 0;
  const std::int64_t elapsed = static_cast<std::int64_t>(kFreezeLength) - left;
  if (elapsed < kFadeInMs) {
    // A time left above the freeze's length would give a negative share: no tint yet.
    const int share = static_cast<int>(std::max<std::int64_t>(elapsed, 0));
    corner = FadeTowards(corner, kTintCorner, share);
    additive = FadeTowards(additive, kTintAdditive, share);
    return;
  }
  // Returning here keeps the own colours for this frame. With 900 ms left, 900 / 80 is 11, odd, so
  // no tint shows; with 860 left it is 10 and the tint is back.
  if (left < kBlinkWindowMs && (left / kBlinkMs) % 2 != 0) return;
  corner = kTintCorner;
  additive = kTintAdditive;
}

void cEnemyUnit::OnTouch(cInstance* other) {
  if (other != nullptr && other->TypeId() == kTypeHero) OnHeroContact(other);
}

// The arguments are ignored and the unit is left as it is; an override has to call this for its
// knock-out to be counted.
bool cEnemyUnit::Hit(float /*amount*/, cInstance* /*source*/, FPoint /*push*/, int /*share*/) {
  if (cContext* context = Context()) ++context->mMonstersKnockedOut;
  return true;
}

void cEnemyUnit::LoadPreset(const char* name, const char* iniPath) {
  cContext* context = Context();
  // Without a preset a touch still reaches the hero's Hit but with zero damage, and DropItems
  // drops nothing.
  mPreset = context != nullptr ? GetEnemyPreset(name, context->mPresets, iniPath) : nullptr;
}

void cEnemyUnit::CountShown() {
  FPoint min;
  FPoint max;
  OwnRect(min, max);
  if (mLevel == nullptr || !mLevel->IsBoxWithinView(min, max)) {
    // One tick partly out of view starts the count again. Stopping at kShownTicks, 70, also keeps
    // the 8-bit counter from wrapping.
    mShownTicks = 0;
  } else if (mShownTicks < kShownTicks) {
    ++mShownTicks;
  }
}

void cEnemyUnit::OwnRect(FPoint& min, FPoint& max) const {
  min = {mX + mBoundX, mY + mBoundY};
  max = {min.mX + mBoundW, min.mY + mBoundH};
}

// Y grows downwards. With speeds of 8, an enemy centred at (100, 50) and a hero centred at x 120
// with its feet at 40, the push is (8, -8). Equal x centres give no sideways push.
FPoint cEnemyUnit::HurtPush(const cInstance& hero, float speedX, float speedY) const {
  FPoint heroMin;
  FPoint heroMax;
  TargetRect(hero, heroMin, heroMax);
  const FPoint own = GetCenter();
  const float heroCentreX = (heroMin.mX + heroMax.mX) * 0.5f;
  const float pushX = speedX * static_cast<float>(Sign(heroCentreX - own.mX));
  // Feet above the middle throw the hero up.
  const float pushY = own.mY > heroMax.mY ? -speedY : speedY;
  return {pushX, pushY};
}

std::uint8_t cEnemyUnit::HurtHero(cHero& hero, FPoint push) {
  const float damage = mPreset != nullptr ? mPreset->mCollDamage : 0.0f;
  hero.Hit(-damage, this, push, 1);
  OnHeroHurt();
  return kContactHeroHurt;
}

std::uint8_t cEnemyUnit::OnHeroContact(cInstance* other) {
  if (!mTouchable) return kContactNone;
  // Comes before the danger, height and view tests, so a frozen enemy takes the hit from a touch
  // on any side. The result stays kContactNone, so a caller cannot tell this knock-out from it.
  if (mFrozen) {
    Hit(-1, other, {0, 0}, 1);
    return kContactNone;
  }
  if (other == nullptr || other->TypeId() != kTypeHero) return kContactNone;
  auto* hero = dynamic_cast<cHero*>(other);
  if (hero == nullptr) return kContactNone;
  // The defaults stand in for a missing preset's speeds and impulse. HurtHero looks at mPreset
  // itself and then uses zero damage.
  const cEnemyPreset empty;
  const cEnemyPreset& preset = mPreset != nullptr ? *mPreset : empty;
  FPoint heroMin;
  FPoint heroMax;
  TargetRect(*hero, heroMin, heroMax);
  const FPoint heroCentre{(heroMin.mX + heroMax.mX) * 0.5f, (heroMin.mY + heroMax.mY) * 0.5f};
  const FPoint own = GetCenter();
  // mHarmless outweighs mDangerous: an enemy with both set can be knocked out.
  const bool knockable = !(mDangerous && !mHarmless);

  // Each path in this block returns, so the knock-out from above further down never applies to a
  // water target while the hero swims.
  if (IsWaterTarget() && hero->mSwimming != 0) {
    const FPoint velocity = hero->GetVelocity();
    const bool alongX = hero->mAnimIndex == kHeroSwimAnimation;
    // The hero must be moving towards the enemy's centre: an enemy at x 200 and a hero at 150 with
    // x speed 4 both give +1. A hero at rest gives 0, which matches only when the centres are
    // level on that axis.
    const bool towards = alongX ? Sign(own.mX - heroCentre.mX) == Sign(velocity.mX)
                                : Sign(own.mY - heroCentre.mY) == Sign(velocity.mY);
    if (hero->mAttackTicks > kWaterAttackFloor && hero->mAttackTicks <= kWaterAttackCeiling && knockable &&
        towards) {
      Hit(-1, hero, {0, 0}, 1);
      PlaySoundAt("HERO_MONSTER", 1.0f);
      return kContactKnockedOut;
    }
    if (mHarmless || !IsShownLongEnough()) return kContactNone;
    // Points from the enemy to the hero and is scaled by mDamageVelX on both axes, so the speed is
    // the same in every direction: an offset of (30, 40) becomes (0.6, 0.8), and at speed 8 the
    // push is (4.8, 6.4).
    FPoint push{heroCentre.mX - own.mX, heroCentre.mY - own.mY};
    Vec2SetLength(push, 1.0f);
    push = {push.mX * preset.mDamageVelX, push.mY * preset.mDamageVelX};
    return HurtHero(*hero, push);
  }

  FPoint ownMin;
  FPoint ownMax;
  OwnRect(ownMin, ownMax);
  const bool heroAbove = heroMax.mY < ownMin.mY + kFeetAboveShare * mBoundH;
  // Tested before the harmless and view checks, so neither of them keeps the hero from knocking
  // the enemy out from above.
  if (heroAbove && knockable) {
    Hit(-1, hero, {0, 0}, 1);
    PlaySoundAt("HERO_MONSTER", 1.0f);
    const FPoint impulse{0, -preset.mImpulseVel};
    hero->JumpadPush(impulse, impulse, preset.mImpulseTime);
    return kContactKnockedOut;
  }
  if (mHarmless || !IsShownLongEnough()) return kContactNone;
  return HurtHero(*hero, HurtPush(*hero, preset.mDamageVelX, preset.mDamageVelY));
}

void cEnemyUnit::GetWorldBox(FPoint& min, FPoint& max) const {
  cUnit::GetWorldBox(min, max);
  // Patrol ranges may be negative, hence the min and max below. A start at x 100 with range -60,
  // mBoxX -10 and mBoxW 20 covers 30 to 110.
  const float endX = mStart.mX + mPatrolRangeX;
  const float endY = mStart.mY + mPatrolRangeY;
  const FPoint patrolMin{std::min(mStart.mX, endX) + mBoxX, std::min(mStart.mY, endY) + mBoxY};
  const FPoint patrolMax{std::max(mStart.mX, endX) + mBoxX + mBoxW, std::max(mStart.mY, endY) + mBoxY + mBoxH};
  min = {std::min(min.mX, patrolMin.mX), std::min(min.mY, patrolMin.mY)};
  max = {std::max(max.mX, patrolMax.mX), std::max(max.mY, patrolMax.mY)};
}

void cEnemyUnit::DropItems() {
  cContext* context = Context();
  if (context == nullptr || context->mNoDrop != 0 || mPreset == nullptr) return;
  const std::int64_t r = gGameRandom.Next();
  // In 64 bits: a large delta would overflow the product.
  const std::int64_t extra = r * mPreset->mDropDelta / 32768;
  // Only the low 8 bits are kept: a sum of 256 would drop no coins.
  const auto count = static_cast<std::uint8_t>(static_cast<std::uint64_t>(mPreset->mDropMin + extra) & 0xFFu);
  constexpr float kDegrees = 3.1415927f / 180.0f;
  SprayDynamicCoins(count, GetCenter(), mLevel, {1, 3}, {2, 5}, context->mHero, mLayer,
                    static_cast<float>(mPreset->mDropA0) * kDegrees, static_cast<float>(mPreset->mDropA1) * kDegrees);
}

bool cEnemyUnit::CanMoveAhead(FPoint direction, float distance) {
  // Without a level the way counts as blocked, and IsWayBlocked then returns true.
  if (mLevel == nullptr) return false;
  FPoint min;
  FPoint max;
  OwnRect(min, max);
  FPoint a;
  FPoint b;
  // The edge furthest along the direction, spanning the box across it.
  if (std::fabs(direction.mX) >= std::fabs(direction.mY)) {
    const float x = direction.mX >= 0 ? max.mX : min.mX;
    a = {x, min.mY};
    b = {x, max.mY};
  } else {
    const float y = direction.mY >= 0 ? max.mY : min.mY;
    a = {min.mX, y};
    b = {max.mX, y};
  }
  Contact contact;
  return !ProbeMove(a, b, {direction.mX * distance, direction.mY * distance}, kProbeMask, this, false, *mLevel,
                    false, contact);
}

bool cEnemyUnit::FloorContinues(FPoint forward, FPoint down, float depth, float ahead, float tolerance) {
  if (mLevel == nullptr) return false;
  const FPoint corners[4] = {{mBoundX, mBoundY}, {mBoundX + mBoundW, mBoundY}, {mBoundX + mBoundW, mBoundY + mBoundH},
                             {mBoundX, mBoundY + mBoundH}};
  // Starts from a real corner and not from 0, so a box lying wholly on the far side of the
  // position gets its correct negative extent.
  float extentDown = corners[0].mX * down.mX + corners[0].mY * down.mY;
  float extentForward = corners[0].mX * forward.mX + corners[0].mY * forward.mY;
  for (const FPoint& c : corners) {
    extentDown = std::max(extentDown, c.mX * down.mX + c.mY * down.mY);
    extentForward = std::max(extentForward, c.mX * forward.mX + c.mY * forward.mY);
  }
  // The first probe starts at the box's lower edge in line with the unit's position, the second
  // beyond its front. If the box reaches 10 pixels forward and ahead is 8, they are 18 apart.
  const FPoint below{mX + down.mX * extentDown, mY + down.mY * extentDown};
  const float reach = extentForward + ahead;
  const FPoint front{below.mX + forward.mX * reach, below.mY + forward.mY * reach};
  const FPoint sweep{down.mX * depth, down.mY * depth};
  Contact first;
  Contact second;
  if (!ProbeMove(below, {below.mX + 1, below.mY + 1}, sweep, kProbeMask, this, false, *mLevel, false, first)) {
    return false;
  }
  if (!ProbeMove(front, {front.mX + 1, front.mY + 1}, sweep, kProbeMask, this, false, *mLevel, false, second)) {
    return false;
  }
  // Both probes use the same sweep, so their mT values compare directly: with a depth of 20, a
  // difference of 0.25 is a 5 pixel step.
  return std::fabs(first.mT - second.mT) <= tolerance;
}

bool cEnemyUnit::IsWayBlocked(int facing, float distance) {
  const FPoint forward{static_cast<float>(facing), 0};
  if (!CanMoveAhead(forward, distance)) return true;
  // Looks four steps past the front and one box height down. The zero tolerance makes any
  // difference in floor height, up or down, a reason to turn back.
  return !FloorContinues(forward, {0, 1}, mBoundH, 4 * distance, 0);
}

int cEnemyUnit::TargetInReach(const cInstance* target, float reach, float margin, bool alongX) const {
  if (target == nullptr) return 0;
  FPoint t0;
  FPoint t1;
  TargetRect(*target, t0, t1);
  FPoint u0;
  FPoint u1;
  OwnRect(u0, u1);
  // The axis of the gap, and the one across it where the boxes must overlap.
  auto along = [alongX](FPoint p) { return alongX ? p.mX : p.mY; };
  auto across = [alongX](FPoint p) { return alongX ? p.mY : p.mX; };
  // The margin widens the own box on both sides, and merely touching is not enough: with the own
  // box ending at 20 and a margin of 5, a target starting at 24 passes and one at 25 does not.
  if (!(across(u0) - margin < across(t1) && across(t0) < across(u1) + margin)) return 0;
  // The positions choose which facing edges to compare. An own box ending at 20 and a target to
  // its right starting at 50 give a gap of 30, so a reach of 40 returns 1; the mirrored case gives
  // -30 and returns -1.
  const float gap = along(GetPosition()) <= along(target->GetPosition()) ? along(t0) - along(u1) : along(t1) - along(u0);
  if (std::fabs(gap) > reach) return 0;
  return gap > 0 ? 1 : -1;
}

int cEnemyUnit::TargetInReachX(const cInstance* target, float reach, float margin) const {
  return TargetInReach(target, reach, margin, true);
}

int cEnemyUnit::TargetInReachY(const cInstance* target, float reach, float margin) const {
  return TargetInReach(target, reach, margin, false);
}

int cEnemyUnit::TargetSideX(const cInstance* target) const {
  if (target == nullptr) return 0;
  FPoint t0;
  FPoint t1;
  TargetRect(*target, t0, t1);
  FPoint u0;
  FPoint u1;
  OwnRect(u0, u1);
  // Compares box centres, not positions, so a box set off from its position does not tip the
  // answer. Equal centres count as left.
  return (t0.mX + t1.mX) * 0.5f > (u0.mX + u1.mX) * 0.5f ? 1 : -1;
}

}  // namespace Wexo
