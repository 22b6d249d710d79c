#pragma once
// The player of an animation descriptor: a position in 1/1024 of a frame advanced once per
// tick, forward or backward, looping or played once and held at its end, with the count of
// wraps or arrivals; and the current frame's size, offset and box, mirrored and scaled.

#include <cstdint>

#include "graphics/Point.h"

namespace Wexo {

struct sAnimDesc;

// Flags of a player.
enum : std::uint8_t {
  kAnimLoop = 0x1,
  kAnimReverse = 0x2,
  kAnimPlaying = 0x4,
  kAnimMirrorX = 0x8,
  kAnimMirrorY = 0x10,
};

constexpr std::int32_t kAnimFrameUnit = 1024;

struct sAnimState {
  // Not owned; null when none.
  const sAnimDesc* mDesc = nullptr;
  std::int32_t mPosition = 0;
  // Frames x 1024.
  std::int32_t mLength = 0;
  // Position change per tick.
  std::int32_t mStep = 0;
  std::uint8_t mFlags = 0;
  // Wraps (looping) or arrivals at the end (once) since the last start.
  std::int32_t mLoopCount = 0;
  // The loop count before the latest step: the latest step wrapped or ended when they differ.
  std::int32_t mPreviousLoopCount = 0;
  float mScaleX = 1;
  float mScaleY = 1;
  // A factor on the duration: 2 plays half as fast.
  float mSpeed = 1;

  // Restarts at frame `frame` (backward: from the end minus that frame) with only the playing
  // flag, plus loop and reverse as asked; the descriptor's reverse flag also plays backward.
  // Mirror flags are cleared. Nothing happens without a descriptor.
  void Play(int frame, bool loop, bool reverse);
  // Attaches the descriptor. Without reset, a switch between two descriptors with frames keeps
  // the relative place (position x new frames / old frames); otherwise the loop counts restart
  // and the position stays.
  void SetDesc(const sAnimDesc* desc, bool reset);
  // Length and step from the descriptor and the speed (step 0 when speed x time rounds to 0
  // or below, or is not finite); the position stays.
  void UpdateTiming();

  // One tick in the current mode: true when it wrapped or ended, or when there is nothing to
  // play (not playing, no descriptor or no image).
  bool Step();
  // The single-mode steps; without a descriptor they answer true and change nothing.
  bool StepLoop();
  bool StepReverseLoop();
  // At the end the position holds at length - 1 and every further tick answers true again.
  bool StepOnce();

  int Frame() const { return mPosition / kAnimFrameUnit; }

  // The current frame's offset and size, and the descriptor's box offset and size, scaled by
  // the player's scales (the box only with `scaleBox`). Nothing is written without a
  // descriptor or image.
  void GetFrameGeometry(FPoint& offset, FPoint& size, FPoint& boxOffset, FPoint& boxSize,
                        bool scaleBox) const;

 private:
  // One step in either direction: past the end a looping player wraps, the other stops on its
  // last position (length - 1 forward, 0 backward); both count the loop and answer true.
  bool Advance(bool backward, bool wrap);
};

}  // namespace Wexo
