#pragma once
// The double jump as a player times it: the hero jumps on a flat floor, the jump key pressed
// again a while after the first press, and the runner records how high its feet rose and how
// far on it came down again at the height it took off from. The second press counts only while
// the first jump still pushes, and what it adds depends on when in that time it comes.

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo {

struct DoubleJumpSample {
  // The second press, in ms after the first (0: none).
  std::uint32_t pressMs = 0;
  // How high the feet rose above the floor, and how far on from the first press's place the
  // hero came down on it (px).
  float height = 0;
  float width = 0;
  // The highest step top the hero came down on, taking off `stepTakeOff` px before the
  // step's face (0 when not measured).
  float stepTop = 0;
  // Where the hero was at the first press.
  float pressX = 0;
  // Whether the second press did anything.
  bool doubled = false;
};

struct DoubleJumpCurve {
  // Standing still at the first press (right held from it on), or running at full speed.
  bool running = false;
  DoubleJumpSample single;
  // Every `stepMs` from `stepMs` on, to `pastMs` beyond the last press that still did anything.
  std::vector<DoubleJumpSample> samples;

  // The first and the last press time that doubled the jump (0 when none did).
  std::uint32_t WindowOpenMs() const;
  std::uint32_t WindowCloseMs() const;
  // The press time that rises highest.
  std::uint32_t BestMs() const;
  // The lowest height and the shortest width over presses from `fromMs` to `toMs`, both
  // included; the single jump's when no sample lies there.
  float LowestHeight(std::uint32_t fromMs, std::uint32_t toMs) const;
  float ShortestWidth(std::uint32_t fromMs, std::uint32_t toMs) const;
  float LowestStepTop(std::uint32_t fromMs, std::uint32_t toMs) const;
};

// Plays the jumps on a flat map written to `scratchMap` (the level's classes registered and a
// host running, as for any run); with `stepTakeOff` > 0 also on maps with a step that far
// ahead of the take-off, for the highest one the hero comes down on. False with the reason when
// a map cannot be written or the hero never stood on it.
bool MeasureDoubleJump(const std::string& scratchMap, bool running, std::uint32_t stepMs, std::uint32_t pastMs,
                       float stepTakeOff, DoubleJumpCurve& curve, std::string& error);

// The curve as a table: one line a press time with the height, the width and the step top.
std::string DoubleJumpTable(const DoubleJumpCurve& curve);

}  // namespace Wexo
