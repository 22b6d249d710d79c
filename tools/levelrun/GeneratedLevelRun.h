#pragma once
// The level that the tick is measured on: the map writer's generated level (2000 objects, 30
// enemies) in a temporary folder, loaded into a runner with the scripted stand-ins. The hero
// starts at the left end of the floor running right, jumps where a wall stops it and turns round
// where it stays stopped, so that the camera keeps streaming after it.

#include <memory>
#include <string>
#include <vector>

#include "tools/levelrun/LevelRunner.h"

namespace Wexo {

class MemoryImage;
class cCannon;

class GeneratedLevelRun {
 public:
  static constexpr std::uint32_t kSeed = 2024;

  // Without bodies the hero and the enemies are taken out of play after the load: the same
  // level and camera path for scale. Aborts when the level cannot be written.
  // `withBonuses` generates the level with 280 more placed coins and an exit gate with its flag;
  // `withHazards` with 10 fish, 10 bomb birds and 40 mines, presses, spikes and traps;
  // `withSurfaces` with the reacting terrain (elevators, clouds, bubbles, breaking pieces ...);
  // `withHolders` with barrels, rolling stones, ropes, jump pads, checkpoints and 5 cannons,
  // which every tick is told to fire (each fires as often as its reload lets it).
  explicit GeneratedLevelRun(bool withBodies, bool withBonuses = false, bool withHazards = false,
                             bool withSurfaces = false, bool withHolders = false);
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
  // Not owned.
  std::vector<cCannon*> mCannons;
  int mRunKey = 1;
  float mLastX = 0;
  int mStoppedTicks = 0;
};

}  // namespace Wexo
