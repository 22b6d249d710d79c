#pragma once
// The level that the tick is measured on: the map writer's generated level (2000 objects, 30
// enemies) in a temporary folder, loaded into a runner with the scripted stand-ins, the hero
// running right and the camera streaming after it.

#include <memory>
#include <string>

#include "tools/levelrun/LevelRunner.h"

namespace Wexo {

class GeneratedLevelRun {
 public:
  static constexpr std::uint32_t kSeed = 2024;

  // Without bodies the hero and the enemies are taken out of play after the load: the same
  // level and camera path for scale. Aborts when the level cannot be written.
  explicit GeneratedLevelRun(bool withBodies);
  ~GeneratedLevelRun();
  GeneratedLevelRun(const GeneratedLevelRun&) = delete;
  GeneratedLevelRun& operator=(const GeneratedLevelRun&) = delete;

  LevelRunner& runner() { return *mRunner; }

 private:
  std::string mRoot;
  std::unique_ptr<LevelRunner> mRunner;
};

}  // namespace Wexo
