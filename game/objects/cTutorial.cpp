/*
 * Drives a character that gestures and shows its message while the hero is near. Init takes the
 * animations and talk sound from the shared preset; Update steps the animation, tests the distance
 * and then either returns to idle or asks the context for the message. Whether the current
 * animation has ended decides when a gesture may be replaced.
 */
#include "game/objects/cTutorial.h"

#include "game/core/GameRandom.h"
#include "game/objects/cTutorialPreset.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagMessage = 97;
// Every animation after "idle": the talks and the pointings.
constexpr int kGestures = cTutorialPreset::kAnimations - 1;

}  // namespace

bool cTutorial::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag != kTagMessage) return cActionUnit::Transfer(tag, read, text, stream, type);
  TransferString(read, text, stream, mMessage);
  mMessage[kPropertyStringSize - 1] = '\0';
  return true;
}

void cTutorial::Init() {
  cActionUnit::Init();
  cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  mPreset = context != nullptr ? GetTutorialPreset(context->mPresets) : nullptr;
  if (mPreset == nullptr) return;
  SetAnimationTable(mPreset->mAnimations);
  PlayAnimation(0, true, false, true);
  mTalkSound = mPreset->mTalkSound;
}

bool cTutorial::IsHeroNear(const cInstance& hero, float margin) const {
  FPoint offset;
  FPoint size;
  hero.GetBox(offset, size);
  const FPoint position = hero.GetPosition();
  const float hx = position.mX + offset.mX;
  const float hy = position.mY + offset.mY;
  const float tx = mX + mBoxX - margin;
  const float ty = mY + mBoxY - margin;
  // Strict overlap of the hero's box with this box grown by the margin on all sides; boxes that
  // merely touch do not count.
  return hx < tx + mBoxW + 2 * margin && tx < hx + size.mX && hy < ty + mBoxH + 2 * margin && ty < hy + size.mY;
}

void cTutorial::Update() {
  // The step itself, as the base's Update runs it, for its answer: true when the animation
  // ended (or has nothing to play).
  const bool finished = mPlayer.Step();
  cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  if (context == nullptr || context->mHero == nullptr) return;
  // The wider margin while a tutorial is shown prevents flicker at the edge: a hero 160 pixels
  // away does not start the talk but keeps it going.
  if (!IsHeroNear(*context->mHero, context->IsTutorialShown() ? kKeepMargin : kStartMargin)) {
    if (mAnimIndex != 0 && finished) PlayAnimation(0, true, false, false);
    return;
  }
  UpdatePeriodicSoundAt(mTalkSound, *this);
  context->ShowTutorial(mMessage);
  // Idle is cut short at once, while a gesture plays to its end.
  if (mAnimIndex != 0 && !finished) return;
  // A draw of 16384 gives 1 + 4, animation 5; draws from 0 to 32767 cover 1 to 9.
  PlayAnimation(1 + gGameRandom.Next() * kGestures / 32768, false, false, false);
}

}  // namespace Wexo
