/*
 * Sets up a generated level in its own temporary folder and drives it tick by tick. The
 * constructor writes the map, registers the object classes, loads the map from inside that folder,
 * then starts the steering and gathers the cannons. Each tick steers the hero and fires the
 * cannons before the runner advances. The destructor takes down the runner and then the folder.
 */
#include "tools/levelrun/GeneratedLevelRun.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "game/app/LevelObjectClasses.h"
#include "game/objects/cCannon.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cEntrance.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/crt.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace Wexo {

GeneratedLevelRun::GeneratedLevelRun(bool withBodies, const GeneratedLevelOptions& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexo-level-run-XXXXXX").string();
  // mkdtemp fills in the X's in place, so the path is only known after this call.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  mRoot = pattern;
  const std::string map = mRoot + "/gen.map";
  std::string error;
  GeneratedLevelOptions generated = options;
  generated.warriorPresets = true;
  if (!WriteGeneratedLevel(map, kSeed, kGeneratedObjects, kGeneratedEnemies, &error, generated)) {
    std::abort();
  }
  RegisterLevelObjectClasses();
  mRunner = std::make_unique<LevelRunner>();
  // The warriors read their presets at load, by paths relative to the current directory.
  std::error_code ignored;
  const std::filesystem::path previous = std::filesystem::current_path(ignored);
  if (plat::chdir(mRoot.c_str()) != 0) std::abort();
  mRunner->Load(map);
  // The working directory belongs to the whole process, so it is put back once the load is done,
  // unless it could not be read before.
  if (!previous.empty()) plat::chdir(previous.string().c_str());
  cContext& context = mRunner->context();
  mSteering.Start(context);
  for (cInstance* object : context.mLevel->mObjects) {
    if (auto* cannon = dynamic_cast<cCannon*>(object)) mCannons.push_back(cannon);
  }
  if (!withBodies) {
    for (cInstance* object : context.mLevel->mObjects) {
      // Only the alive bit is cleared; the objects stay in the level's list.
      if (object->TypeId() == kTypeHero || object->TypeId() == kTypeWarrior) object->mState &= static_cast<std::uint16_t>(~kStateAlive);
    }
  }
}

void GeneratedLevelRun::Tick() {
  mSteering.Steer(mRunner->context());
  for (cCannon* cannon : mCannons) cannon->Fire();
  mRunner->Tick();
}

void GeneratedLevelRun::SprayAndTouchGate() {
  cContext& context = mRunner->context();
  cHero* hero = context.mHero;
  if (hero == nullptr) return;
  // Behind the running hero, so that the coins keep flying instead of being picked up at once.
  const FPoint behind{hero->mX - 300, hero->mY - 100};
  SprayDynamicCoins(40, behind, context.mLevel, {1, 3}, {2, 5}, nullptr, hero->mLayer, 0, 3.1415927f);
  for (cInstance* object : context.mLevel->mObjects) {
    auto* gate = dynamic_cast<cEntrance*>(object);
    if (gate == nullptr || gate->mProto == nullptr) continue;
    // A gate that already has an image keeps it. Otherwise the prototype gets a plain pointer to
    // the face owned here, and Init runs again with the image in place.
    if (gate->mProto->mImage == nullptr) {
      mGateFace = std::make_unique<MemoryImage>();
      mGateFace->Create(64, 64);
      std::uint32_t* pixels = mGateFace->GetPixels();
      for (int i = 0; pixels != nullptr && i < 64 * 64; ++i) pixels[i] = 0xFF5A6E82u;
      gate->mProto->mImage = mGateFace.get();
      gate->Init();
    }
    context.OnExitTouched(gate);
    gate->OnTouch(hero);
    // Only the first gate with a prototype is touched.
    return;
  }
}

GeneratedLevelRun::~GeneratedLevelRun() {
  // The runner goes first, while the gate face its level may point to still exists; by member
  // order alone the face would be destroyed before it.
  mRunner.reset();
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(mRoot, ignored);
}

}  // namespace Wexo
