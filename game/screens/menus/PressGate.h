#pragma once
// Which presses a screen, a dialog or a message takes. Presses meant for what was shown before
// must not act on what replaced it: a key held or repeating from before, or a button held from
// before, is no press here, and the release of a press never taken is none either.

#include <bitset>
#include <cstdint>

namespace Wexo {

class PressGate {
 public:
  // About half a second at the update rate: what comes on its own takes presses only once the
  // player has had time to see it.
  static constexpr int kShownUpdates = 50;

  // Once per update; `shown`: fully in view (no fade is bringing it in).
  void Count(bool shown);
  // For what the player brought up on purpose: new presses are taken from now on.
  void Open() { mShownUpdates = kShownUpdates; }
  bool IsOpen() const { return mShownUpdates >= kShownUpdates; }
  // Whether a key event is taken. `repeat`: the keyboard repeating a key held already, which
  // goes on only for a press taken here.
  bool TakeKey(int key, bool down, bool repeat);
  // Typed text once open, but not the characters of a key press just refused.
  bool TakeChar() const { return IsOpen() && !mLastKeyRefused; }
  bool TakeButton(int code, bool down);
  // What was held when the focus went elsewhere is the other side's to release.
  void ForgetHeld();

 private:
  int mShownUpdates = 0;
  std::bitset<256> mHeldKeys;
  std::uint32_t mHeldButtons = 0;
  bool mLastKeyRefused = false;
};

}  // namespace Wexo
