#pragma once
// What the course sections (LevelSections.cpp and the Sections*.cpp files) share: where their
// pictures lie, the prototype flags of what moves, how long a jump key is held, and how a
// distance is written into a way through.

#include <cmath>
#include <cstdint>
#include <string>

#include "game/core/ObjectTypes.h"

namespace samplegen::sections {

inline constexpr const char* kPictureFolder = "data\\maps\\pictures\\";
inline constexpr const char* kObjectFolder = "data\\objects\\other\\";
// Units that collide and are updated wherever they are.
inline constexpr std::uint16_t kMoving = Wexo::kProtoUnit | Wexo::kProtoCollides | Wexo::kProtoUncelled;
// The margin every jump keeps to what the hero can reach.
inline constexpr float kMargin = 40;
// How late (a jump also how early) a player of each track may press a key and still win: the
// first track forgives most. The ways take off this much before their latest point, and a jump
// is single only where it clears its pit from anywhere in that window.
inline constexpr std::uint32_t kTrackSlackMs[5] = {150, 100, 100, 60, 60};
// How long the jump key is held (a jump is as high either way).
inline constexpr int kFullJumpMs = 200;

// The hero falling, as measured (px a tick): its gravity and its greatest speed.
inline constexpr float kGravity = 0.235f;
inline constexpr float kFallSpeed = 6;

// How far on from an edge a hero running off it (at the run speed, 3 px a tick) is when its
// feet have come `fall` px down: it falls faster and faster up to its greatest speed, running
// on all the while. What it lands on, this far on, is met whatever the player's timing.
inline float RunOffReach(float fall) {
  const float speedTicks = kFallSpeed / kGravity;
  const float speedDepth = kFallSpeed * speedTicks / 2;
  const float ticks =
      fall <= speedDepth ? std::sqrt(2 * fall / kGravity) : speedTicks + (fall - speedDepth) / kFallSpeed;
  return 3 * ticks - 10;
}

// A distance as a way's line names it: whole pixels.
inline std::string Number(float value) { return std::to_string(static_cast<long>(std::lround(value))); }

}  // namespace samplegen::sections
