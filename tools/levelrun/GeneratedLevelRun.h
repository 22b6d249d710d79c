#pragma once
// The level that the tick is measured on: the map writer's generated level (2000 objects, 30
// warriors with their presets, half of them chasing the hero) in a temporary folder, loaded into
// a runner. The hero starts at the left end of the floor running right, jumps where a wall stops
// it and turns round where it stays stopped, so that the camera keeps streaming after it.

#include <memory>
#include <string>

#include "tools/levelrun/LevelRunner.h"

namespace Wexo {

class MemoryImage;

class GeneratedLevelRun {
 public:
  static constexpr std::uint32_t kSeed = 2024;

  // Without bodies the hero and the enemies are taken out of play after the load: the same
  // level and camera path for scale. Aborts when the level cannot be written.
  // `withBonuses` generates the level with 280 more placed coins and an exit gate with its flag.
  explicit GeneratedLevelRun(bool withBodies, bool withBonuses = false);
  ~GeneratedLevelRun();
  GeneratedLevelRun(const GeneratedLevelRun&) = delete;
  GeneratedLevelRun& operator=(const GeneratedLevelRun&) = delete;

  // One tick of the runner, the hero steered first when the last tick left it in place.
  void Tick();
  // Throws 40 flying coins behind the hero and lets the hero touch the gate (a level with
  // bonuses), whose face is an opaque 64 x 64 image made here.
  void SprayAndTouchGate();
  LevelRunner& runner() { return *mRunner; }

 private:
  std::string mRoot;
  std::unique_ptr<LevelRunner> mRunner;
  // The runner loads no images; the gate breaks this face instead.
  std::unique_ptr<MemoryImage> mGateFace;
  int mRunKey = 1;
  float mLastX = 0;
  int mStoppedTicks = 0;
};

}  // namespace Wexo
