/*
 * Makes a walking body stand in for the warrior until the earlier maker is put back; a contact
 * flips only the walk speed, which Update copies into the velocity.
 */
#include "tools/levelrun/ScriptedBodies.h"

#include <cmath>
#include <new>

#include "game/world/Collision.h"

namespace Wexo {

namespace {

// A normal this horizontal is a wall.
constexpr float kWallNormal = 0.7f;

ObjectMaker gPreviousWarrior = nullptr;

cInstance* MakeBody() { return new (std::nothrow) ScriptedBody(); }

}  // namespace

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

// Turns only when the normal opposes the walk: at speed 1 a normal of -0.9 gives -1, and meeting
// that normal again changes nothing.
void ScriptedBody::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  cKinematic::ApplyContact(contact, position, velocity);
  if (std::fabs(contact.mNormal.mX) > kWallNormal && contact.mNormal.mX * mWalkSpeed < 0) mWalkSpeed = -mWalkSpeed;
}

// A maker already held is kept, so a repeated call cannot overwrite it with MakeBody.
void RegisterScriptedBodies() {
  if (gPreviousWarrior == nullptr) gPreviousWarrior = FindObjectMaker(kTypeWarrior);
  RegisterObjectMaker(kTypeWarrior, &MakeBody);
}

void RestoreScriptedBodies() {
  if (gPreviousWarrior != nullptr) RegisterObjectMaker(kTypeWarrior, gPreviousWarrior);
  gPreviousWarrior = nullptr;
}

}  // namespace Wexo
