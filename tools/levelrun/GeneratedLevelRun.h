#pragma once
// The level that the tick is measured on: the map writer's generated level (2000 objects, 30
// enemies: warriors with their presets, half of them chasing the hero) in a temporary folder,
// loaded into a runner with the scripted hero (HeroSteering).

#include <memory>
#include <string>
#include <vector>

#include "tools/mapwriter/LevelGenerator.h"

#include "tools/levelrun/HeroSteering.h"
#include "tools/levelrun/LevelRunner.h"

namespace Wexo {

class MemoryImage;
class cCannon;

class GeneratedLevelRun {
 public:
  static constexpr std::uint32_t kSeed = 2024;

  // Without bodies the hero and the enemies are taken out of play after the load: the same
  // level and camera path for scale. Aborts when the level cannot be written.
  // `options` adds the generator's extra objects (bonuses, hazards, reacting terrain, holders);
  // the warriors always get their presets. With holders, every cannon is told to fire each tick
  // (each fires as often as its reload lets it).
  explicit GeneratedLevelRun(bool withBodies, const GeneratedLevelOptions& options = {});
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
  HeroSteering mSteering;
  // Not owned.
  std::vector<cCannon*> mCannons;
};

}  // namespace Wexo
