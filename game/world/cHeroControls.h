#pragma once
// The hero's input record: the screens write key slots with the game time, the hero condenses
// them once per tick into direction and action bytes that every movement rule reads. A plain
// second base of the hero, without virtual operations.

#include <cstdint>

namespace Wexo {

struct HeroKey {
  // Game time (ms) of the latest press or release.
  std::uint32_t mTime = 0;
  std::uint8_t mDown = 0;
  // Pressed since the last update, even if released again: a tap shorter than one update
  // counts as held for that update.
  std::uint8_t mTapped = 0;
  // Found held rather than seen going down (see cHeroControls::HoldKey), until the next update.
  std::uint8_t mFoundHeld = 0;
};

class cHeroControls {
 public:
  // Left, right, up, down, jump, left mouse button, slink, right mouse button, walk.
  static constexpr int kKeySlots = 9;

  // One key slot pressed or released at a game time.
  void SetKey(int slot, bool down, std::uint32_t time);
  // A key slot found held that went down while the game took no input (in a menu over the
  // level, say): held from the game time on, as a key held since before, but no new press. The
  // press was the menu's: it must not throw the hero off a pad, a rope or a ladder, nor give a
  // second jump.
  void HoldKey(int slot, std::uint32_t time);
  // Everything 0, except the keyboard steering, which is on, and the pointer, which stays where
  // it was and becomes the anchor: a pointer at rest never steers after a reset.
  void Reset();
  // Once per tick: the previous bytes, then the directions (the latest press of a pair that is
  // still down or was tapped since the last update; a press stamped 0 never counts, equal stamps
  // go to the lower slot) and the actions (any of their slots down or tapped). A byte fed by a
  // slot found held (HoldKey) takes its previous value from the new one: no change shows.
  void Update();

  std::int8_t mMoveX = 0;
  std::int8_t mPrevMoveX = 0;
  std::int8_t mMoveY = 0;
  std::int8_t mPrevMoveY = 0;
  std::uint8_t mJump = 0;
  std::uint8_t mPrevJump = 0;
  std::uint8_t mSlink = 0;
  std::uint8_t mPrevSlink = 0;
  std::uint8_t mWalk = 0;
  std::uint8_t mPrevWalk = 0;
  HeroKey mKeys[kKeySlots];
  // Pointer minus the hero's screen centre; 0 while the pointer is over the hero's screen box
  // on that axis.
  std::int16_t mAimX = 0;
  std::int16_t mAimY = 0;
  // Where the dead zones are measured from.
  std::int16_t mAnchorX = 0;
  std::int16_t mAnchorY = 0;
  // The pointer as the steering last saw it.
  std::int16_t mPointerX = 0;
  std::int16_t mPointerY = 0;
  std::uint8_t mLatchX = 0;
  std::uint8_t mLatchY = 0;
  // As the aim, but 0 while the axis is latched.
  std::int16_t mSteerX = 0;
  std::int16_t mSteerY = 0;
  std::uint8_t mKeyboardMode = 1;
  // The horizontal direction of the keys alone.
  std::int8_t mKeyMoveX = 0;
  std::int8_t mPrevKeyMoveX = 0;
  // Set every tick by the level play screen while a story scene or tutorial plays.
  std::uint8_t mStoryLock = 0;
};

}  // namespace Wexo
