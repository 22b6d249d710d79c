/*
 * Runs the figure's animations and moves the hero's start position here on the first touch.
 * mWoken, cleared by Init, lets the touch count once and decides what Update plays next. Without a
 * preset nothing is animated, but the touch still sets the start position.
 */
#include "game/objects/cCheckpoint.h"

#include "game/core/GameRandom.h"
#include "game/objects/cCheckpointPreset.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr int kSleep = 0;
constexpr int kWakeUp = 1;
constexpr int kFirstIdle = 2;
constexpr int kIdles = 6;

}  // namespace

void cCheckpoint::Init() {
  cActionUnit::Init();
  cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  mPreset = context != nullptr ? context->GetPreset<cCheckpointPreset>(cCheckpointPreset::kName,
                                                                         cCheckpointPreset::kIniPath)
                               : nullptr;
  if (mPreset != nullptr) {
    SetAnimationTable(mPreset->mAnims);
    PlayAnimation(kSleep, true, false, true);
  }
  mWoken = 0;
}

void cCheckpoint::Update() {
  mPlayer.Step();
  // The next animation is chosen only on a tick whose step completed a loop.
  if (mPlayer.mLoopCount == mPlayer.mPreviousLoopCount || mPreset == nullptr) return;
  int index = kSleep;
  if (mWoken != 0) {
    const int r = gGameRandom.Next();
    // Scales 0 to 32767 down to 0 to 5: a draw of 16384 gives 3, hence index 5, "idle4".
    index = kFirstIdle + ((r * kIdles) >> 15);
  }
  PlayAnimation(index, false, false, false);
}

void cCheckpoint::OnTouch(cInstance* other) {
  if (other == nullptr || other->TypeId() != kTypeHero || mWoken != 0) return;
  mWoken = 1;
  if (mPreset != nullptr) PlayAnimation(kWakeUp, false, false, false);
  cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  if (context != nullptr && context->mHero != nullptr) context->mHero->mStart = {mX, mY};
  PlaySoundAt("CHECKPOINT", 1.0f);
}

}  // namespace Wexo
