#include "tools/levelrun/GeneratedLevelRun.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "game/screens/LevelObjectClasses.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/ScriptedBodies.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace Wexo {

namespace {
constexpr std::int16_t kTypeWarrior = 1107;
}  // namespace

GeneratedLevelRun::GeneratedLevelRun(bool withBodies) {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexo-level-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  mRoot = pattern;
  const std::string map = mRoot + "/gen.map";
  std::string error;
  if (!WriteGeneratedLevel(map, kSeed, kGeneratedObjects, kGeneratedEnemies, &error)) std::abort();
  RegisterLevelObjectClasses();
  RegisterScriptedBodies();
  mRunner = std::make_unique<LevelRunner>();
  mRunner->Load(map);
  cContext& context = mRunner->context();
  context.SetHeroKey(1, true, 0);
  if (!withBodies) {
    for (cInstance* object : context.mLevel->mObjects) {
      if (object->TypeId() == kTypeHero || object->TypeId() == kTypeWarrior) object->mState &= static_cast<std::uint16_t>(~kStateAlive);
    }
  }
}

GeneratedLevelRun::~GeneratedLevelRun() {
  mRunner.reset();
  RestoreScriptedBodies();
  std::error_code ignored;
  std::filesystem::remove_all(mRoot, ignored);
}

}  // namespace Wexo
