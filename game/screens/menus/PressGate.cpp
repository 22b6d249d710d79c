/*
 * Decides press by press what its owner may act on. A press is taken once the gate is open and is
 * then remembered as held; a release counts only if its press was taken.
 */
#include "game/screens/menus/PressGate.h"

#include "widgets/WidgetManager.h"

namespace Wexo {

void PressGate::Count(bool shown) {
  if (shown && mShownUpdates < kShownUpdates) ++mShownUpdates;
}

bool PressGate::TakeKey(int key, bool down, bool repeat) {
  // The widget manager tracks no other keys, so none of their presses can be told new.
  if (key < 0 || key >= static_cast<int>(mHeldKeys.size())) {
    if (down) mLastKeyRefused = true;
    return false;
  }
  const bool held = mHeldKeys.test(static_cast<std::size_t>(key));
  if (!down) {
    mHeldKeys.reset(static_cast<std::size_t>(key));
    return held;
  }
  const bool taken = repeat ? held : IsOpen();
  // A refused press clears the mark, so its repeats and its release are refused too, even if the
  // gate opens in between.
  mHeldKeys.set(static_cast<std::size_t>(key), taken);
  mLastKeyRefused = !taken;
  return taken;
}

bool PressGate::TakeButton(int code, bool down) {
  const std::uint32_t bit = MouseButtonBit(code);
  const bool held = (mHeldButtons & bit) != 0;
  if (!down) {
    mHeldButtons &= ~bit;
    return held;
  }
  if (!IsOpen()) return false;
  mHeldButtons |= bit;
  return true;
}

void PressGate::ForgetHeld() {
  mHeldKeys.reset();
  mHeldButtons = 0;
  mLastKeyRefused = false;
}

}  // namespace Wexo
