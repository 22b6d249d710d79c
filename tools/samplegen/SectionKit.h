#pragma once
// What the course sections (LevelSections.cpp and the Sections*.cpp files) share: where their
// pictures lie, the prototype flags of what moves, how long a jump key is held, the hero's
// physics (the hero's own constants) and how a distance is written into a way through.

#include <cmath>
#include <cstdint>
#include <string>

#include "game/core/ObjectTypes.h"
#include "game/world/cHero.h"
#include "tools/samplegen/LevelSections.h"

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
// Where the levels draw the line of their water (its physics starts at y 0): where the hero's
// splash and bubbles meet it, and where the swimming cat's head shows as it floats at the
// surface (the cat's swimming figure in HeroData.cpp).
inline constexpr float kDrawnWaterLine = 32;
// The water's surfaces and light follow the camera in their update: the level lists them as
// units, wherever the view is, or a surface keeps the place on the screen it had at the start.
inline constexpr std::uint16_t kWaterEffect = Wexo::kProtoUnit | Wexo::kProtoUncelled;
// The open ground after a tunnel's exit before anything the hero must jump or meet.
inline constexpr float kTunnelExitStrip = 400;
// How far below the feet of a hero standing at an edge the view shows the ground; a drop deeper
// than this is signed at its edge.
inline constexpr float kDropSeen = 160;
// A checkpoint's restart has this much ground ahead before a pit or a hazard: a player who
// holds Right through the restart sees the way only once its sparkles have gone (2.2 s after
// the restart, 0.7 s after the hero may move) and reacts 300 ms later, 300 px on at the hero's
// run (measured in the runner, with its half width).
inline constexpr float kRestartRunUp = 300;
// Where a player must react in the middle of a crossing (the falling plates), the course leaves
// room for one this many times as slow as a track's slack and a person's reaction.
inline constexpr float kSlowerPlayer = 1.5f;
// How far past a pit's far edge a jump that clears it comes down at least, and the room a
// landing keeps besides.
inline constexpr float kLandingRoom = 20;
// How long the jump key is held (a jump is as high either way).
inline constexpr int kFullJumpMs = 200;

// The hero's own physics, as its movement reads them (px, ticks of 10 ms): each tick in the air
// its speed is damped, then gravity is added, so that it falls faster and faster up to the
// speed where the two balance; it runs at its run limit and keeps that speed in the air.
inline constexpr float kGravity = Wexo::cHero::kGravity;
inline constexpr float kDamping = Wexo::cHero::kDamping;
inline constexpr float kRunSpeed = Wexo::cHero::kRunLimit;
static_assert(Wexo::cHero::kAirLimit >= Wexo::cHero::kRunLimit, "the hero keeps its run speed in the air");
// Half the hero's box, which stands on an edge until it has passed it.
inline constexpr float kHeroHalfWidth = 11;

// The ticks a hero falling from rest takes to come `fall` px down (falling faster every tick).
inline int FallTicks(float fall) {
  float speed = 0;
  float depth = 0;
  int ticks = 0;
  while (depth < fall && ticks < 10000) {
    speed = speed * kDamping + kGravity;
    depth += speed;
    ++ticks;
  }
  return ticks;
}

// How far on from an edge a hero running off it is when its feet have come `fall` px down: it
// stands until its box has passed the edge and a tick more, then falls, running on all the
// while. What it lands on, this far on, is met whatever the player's timing.
inline float RunOffReach(float fall) { return kHeroHalfWidth + kRunSpeed * static_cast<float>(FallTicks(fall) + 1); }

// How far on from its take-off a jump at full run comes down `fall` px below the take-off: it
// is back at that height a level jump's `length` on, and falls on from there as from its top
// `height` above. A double jump pressed again as late as a person does carries farthest: what
// a player running off an edge cannot see below it lies beyond where that one comes down.
inline float JumpOffReach(float fall, float length, float height) {
  const int level = static_cast<int>(length / kRunSpeed);
  const int down = level - FallTicks(height) + FallTicks(height + fall);
  return kHeroHalfWidth + kRunSpeed * static_cast<float>(down);
}
inline float FarthestJumpOffReach(float fall) {
  return JumpOffReach(fall, HeroReach::kDoubleJumpFarthest, HeroReach::kDoubleJumpHeight);
}

// A distance as a way's line names it: whole pixels.
inline std::string Number(float value) { return std::to_string(static_cast<long>(std::lround(value))); }

}  // namespace samplegen::sections
