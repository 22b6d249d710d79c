/*
 * Moves a mine along a path computed from a clock and blows it up when a hero, fish or bomb bird
 * touches it. Update turns the next path point into a velocity and Move applies it, while Reset
 * places the mine on the path directly. OnTouch runs the blast, which hits the units in range
 * through their own Hit, and then ends the mine.
 */
#include "game/enemies/cMine.h"

#include <cmath>
#include <numbers>

#include "game/effects/Explosions.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cEnemyPreset.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr const char* kMinePresetName = "o_mine";
constexpr const char* kMineIni = "DATA\\OBJECTS\\MINE\\mine.ini";
// The same bit as kFishTouchMask in cFishWarrior.cpp, so a fish's touch mask covers mines.
constexpr std::uint16_t kMineCategory = 0x400;

bool IsBlastTarget(std::int16_t type) { return type == kTypeHero || type == kTypeFish || type == kTypeBombBird; }

}  // namespace

void cMinePreset::Read(const char* name, const char* iniPath) {
  mName = name;
  ReadAnimDesc(iniPath, "idle", mIdle);
}

cMinePreset* GetMinePreset(cContext* context) {
  if (context == nullptr) return nullptr;
  return FindOrAppendPreset<cMinePreset>(context->mPresets, kMinePresetName, kMineIni);
}

bool cMine::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 53: TransferU32(read, text, stream, mPhase); return true;
    case 54: TransferS16(read, text, stream, mAmplitudeX); return true;
    case 55: TransferS16(read, text, stream, mAmplitudeY); return true;
    case 158: TransferS16(read, text, stream, mPeriodX); return true;
    case 159: TransferS16(read, text, stream, mPeriodY); return true;
    default: break;
  }
  return cActionUnit::Transfer(tag, read, text, stream, type);
}

void cMine::Init() {
  cActionUnit::Init();
  mCategory = kMineCategory;
  mPreset = GetMinePreset(mLevel != nullptr ? mLevel->mOwner : nullptr);
  if (mPreset == nullptr) return;
  mAnimTable = &mPreset->mIdle;
  PlayAnimation(0, true, false, true);
}

// Starting on the path rather than at mStart keeps the first Update from producing one large jump.
void cMine::Reset() {
  cActionUnit::Reset();
  mClock = mPhase;
  const FPoint p = PathPosition();
  mX = p.mX;
  mY = p.mY;
}

// Each period is half a cycle. With mAmplitudeX 100 and mPeriodX 1000 the x offset is 100 at clock
// 0, 0 at 500, -100 at 1000 and 100 again at 2000. A period of 0 holds that axis at mStart and
// avoids dividing by zero.
FPoint cMine::PathPosition() const {
  // The clock in ms as a double keeps every step of a long-running level exact.
  const double clock = static_cast<double>(mClock);
  FPoint p = mStart;
  if (mPeriodX != 0) {
    p.mX = mStart.mX + static_cast<float>(mAmplitudeX * std::cos(clock * std::numbers::pi / mPeriodX));
  }
  if (mPeriodY != 0) {
    p.mY = mStart.mY + static_cast<float>(mAmplitudeY * std::sin(clock * std::numbers::pi / mPeriodY));
  }
  return p;
}

void cMine::Update() {
  cActionUnit::Update();
  mClock += 10;
  const FPoint p = PathPosition();
  mVelocity = {p.mX - mX, p.mY - mY};
}

void cMine::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
}

void cMine::GetWorldBox(FPoint& min, FPoint& max) const {
  const float ax = std::fabs(static_cast<float>(mAmplitudeX));
  const float ay = std::fabs(static_cast<float>(mAmplitudeY));
  min = {mStart.mX - ax + mLocalMin.mX, mStart.mY - ay + mLocalMin.mY};
  max = {mStart.mX + ax + mLocalMax.mX, mStart.mY + ay + mLocalMax.mY};
}

// The toucher gets no hit of its own here; it is hurt as one of the units Blast finds in the
// update list.
void cMine::OnTouch(cInstance* other) {
  // Two touchers in one tick would otherwise set the mine off twice.
  if (!IsAlive() || other == nullptr || !IsBlastTarget(other->TypeId())) return;
  PlaySoundAt("MINE_EXPLOSION", 1.0f);
  Blast();
  SpawnExplosion(4, this, mLevel != nullptr ? mLevel->mParticles.get() : nullptr);
  mState &= static_cast<std::uint16_t>(~kStateAlive);
}

// The push points away from the mine and fades with distance: at 60 px it is 5 * (22500 - 3600) /
// 3600 = 26.25, at 30 px and nearer 120, and at 150 px 0. Beyond the radius it would turn into a
// pull, so callers have to filter by distance first.
FPoint MinePush(FPoint d) {
  const float lengthSq = d.mX * d.mX + d.mY * d.mY;
  const float length = std::sqrt(lengthSq);
  if (length <= 0.001f) return d;
  // Near the centre the push would grow without bound; it stays at its 30 px strength.
  const float nearest = length < cMine::kNearestPush ? cMine::kNearestPush : length;
  const float nearestSq = nearest * nearest;
  const float strength = 5.0f * (cMine::kBlastRadiusSq - nearestSq) / nearestSq;
  return {d.mX * strength / length, d.mY * strength / length};
}

void cMine::Blast() {
  if (mLevel == nullptr) return;
  const FPoint centre = GetCenter();
  PtrArray<cInstance>& list = mLevel->mUpdateList;
  for (int i = 0; i < list.Count(); ++i) {
    cInstance* unit = list[i];
    if (unit == nullptr || !unit->IsAlive() || !unit->IsAwake() || !IsBlastTarget(unit->TypeId())) continue;
    const FPoint c = unit->GetCenter();
    const FPoint d{c.mX - centre.mX, c.mY - centre.mY};
    // Comparing squares spares a root, and a unit at exactly 150 px is left out, where the push
    // would be 0 anyway.
    if (d.mX * d.mX + d.mY * d.mY >= kBlastRadiusSq) continue;
    unit->Hit(-1.0f, this, MinePush(d), 1);
  }
}

}  // namespace Wexo
