/*
 * Tests the hero's box against the trigger's on each update while armed, and reports the secret to
 * the level's context on the first overlap. The armed flag carries the state: Init sets it, and
 * that overlap clears it here and in the sibling triggers of the same folder.
 */
#include "game/world/cSecretTrigger.h"

#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

// Overlap on one axis; boxes that only touch do not overlap.
bool Overlaps(float aMin, float aMax, float bMin, float bMax) { return aMin > bMin ? aMin < bMax : bMin < aMax; }

}  // namespace

void cSecretTrigger::Init() {
  UpdateBounds();
  mArmed = 1;
  mCategory = 0;
}

void cSecretTrigger::Update() {
  if (mArmed == 0 || mLevel == nullptr || mLevel->mOwner == nullptr) return;
  cContext& context = *mLevel->mOwner;
  cInstance* hero = context.mHero;
  if (hero == nullptr) return;
  FPoint heroOffset, heroSize;
  hero->GetBox(heroOffset, heroSize);
  const FPoint heroPosition = hero->GetPosition();
  const FPoint heroMin{heroPosition.mX + heroOffset.mX, heroPosition.mY + heroOffset.mY};
  const FPoint heroMax{heroMin.mX + heroSize.mX, heroMin.mY + heroSize.mY};
  const FPoint min{mX + mBoxX, mY + mBoxY};
  const FPoint max{min.mX + mBoxW, min.mY + mBoxH};
  if (!Overlaps(min.mX, max.mX, heroMin.mX, heroMax.mX) || !Overlaps(min.mY, max.mY, heroMin.mY, heroMax.mY)) {
    return;
  }
  // Cleared before the context is told, so the armed test already fails if that call leads back
  // here.
  mArmed = 0;
  context.OnSecret();
  cFolder* folder = mParent != nullptr ? mParent->AsFolder() : nullptr;
  if (folder == nullptr) return;
  // The loop also meets this trigger, which is merely disarmed again.
  for (cInstance* child : folder->mChildren) {
    if (child == nullptr || child->TypeId() != kTypeSecretTrigger) continue;
    if (auto* trigger = dynamic_cast<cSecretTrigger*>(child)) trigger->mArmed = 0;
    child->mCategory = 0;
  }
}

}  // namespace Wexo
