/*
 * Logs each call before any base-class work, so a unit's entry comes ahead of whatever that work
 * causes. Init, Draw, Update, Activate and Hit continue into cActionUnit, while the removal,
 * collision, movement, touch and Deactivate overrides only log.
 */
#include "tests/support/game/RecordingUnit.h"

namespace Wexo::testing {

void RecordingUnit::Record(const std::string& operation) const {
  if (mLog != nullptr) mLog->push_back(mName + " " + operation);
}

void RecordingUnit::Init() {
  Record("Init");
  cActionUnit::Init();
  // Both flags are cleared before the chosen ones are set, so the base Init's choice cannot leak
  // through; the other state bits survive.
  mState = static_cast<std::uint16_t>((mState & ~(kStateAlive | kStateAwake)) | mStateAfterInit);
}

void RecordingUnit::Draw() {
  Record("Draw");
  cActionUnit::Draw();
}

void RecordingUnit::OnRemove() { Record("OnRemove"); }

void RecordingUnit::Forget(cInstance* /*other*/) { Record("Forget"); }

void RecordingUnit::Update() {
  Record("Update");
  cActionUnit::Update();
  if (mOnUpdate) mOnUpdate(*this);
}

void RecordingUnit::PreCollide() { Record("PreCollide"); }
void RecordingUnit::CollideWorld() { Record("CollideWorld"); }
void RecordingUnit::Move() { Record("Move"); }
void RecordingUnit::OnTouch(cInstance* /*other*/) { Record("OnTouch"); }

bool RecordingUnit::IsInActiveArea() {
  // A forced answer skips the base test altogether.
  const bool active = mActive.has_value() ? *mActive : cActionUnit::IsInActiveArea();
  if (mLogActivityTests) Record(active ? "IsInActiveArea 1" : "IsInActiveArea 0");
  return active;
}

void RecordingUnit::Activate() {
  Record("Activate");
  cActionUnit::Activate();
}

void RecordingUnit::Deactivate() { Record("Deactivate"); }

bool RecordingUnit::Hit(float amount, cInstance* source, FPoint push, int share) {
  Record("Hit " + std::to_string(share));
  return cActionUnit::Hit(amount, source, push, share);
}

}  // namespace Wexo::testing
