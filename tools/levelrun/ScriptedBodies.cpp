#include "tools/levelrun/ScriptedBodies.h"

#include <cmath>
#include <new>

#include "game/world/Collision.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTypeWarrior = 1107;
// A normal this horizontal is a wall.
constexpr float kWallNormal = 0.7f;

ObjectMaker gPreviousHero = nullptr;
ObjectMaker gPreviousWarrior = nullptr;

cInstance* MakeHero() { return new (std::nothrow) ScriptedHero(); }
cInstance* MakeBody() { return new (std::nothrow) ScriptedBody(); }

}  // namespace

ScriptedHero::ScriptedHero() {
  mCategory = 0x1;
  mTouchMask = 0xffff;
  mSolidMask = 0x0b72;
  mWeight = 2;
}

void ScriptedHero::Update() {
  cHero::Update();
  const float left = mKeys[0].mDown != 0 ? kRunSpeed : 0;
  const float right = mKeys[1].mDown != 0 ? kRunSpeed : 0;
  mVelocity.mX = right - left;
  mVelocity.mY += kGravity;
}

ScriptedBody::ScriptedBody() {
  mCategory = 0x4;
  mTouchMask = 0x60 | 0x4;
  mSolidMask = 0x4;
  mWeight = 1;
}

void ScriptedBody::Update() {
  cKinematic::Update();
  mVelocity.mX = mWalkSpeed;
  mVelocity.mY += mGravity;
}

void ScriptedBody::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  cKinematic::ApplyContact(contact, position, velocity);
  if (std::fabs(contact.mNormal.mX) > kWallNormal && contact.mNormal.mX * mWalkSpeed < 0) mWalkSpeed = -mWalkSpeed;
}

void RegisterScriptedBodies() {
  if (gPreviousHero == nullptr) gPreviousHero = FindObjectMaker(kTypeHero);
  if (gPreviousWarrior == nullptr) gPreviousWarrior = FindObjectMaker(kTypeWarrior);
  RegisterObjectMaker(kTypeHero, &MakeHero);
  RegisterObjectMaker(kTypeWarrior, &MakeBody);
}

void RestoreScriptedBodies() {
  if (gPreviousHero != nullptr) RegisterObjectMaker(kTypeHero, gPreviousHero);
  if (gPreviousWarrior != nullptr) RegisterObjectMaker(kTypeWarrior, gPreviousWarrior);
  gPreviousHero = gPreviousWarrior = nullptr;
}

}  // namespace Wexo
