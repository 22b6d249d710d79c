#include "tools/levelrun/GeneratedLevelRun.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "game/objects/cCannon.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cEntrance.h"
#include "game/screens/LevelObjectClasses.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/MemoryImage.h"
#include "tools/levelrun/ScriptedBodies.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace Wexo {

namespace {
constexpr std::int16_t kTypeWarrior = 1107;
constexpr int kJumpKey = 4;
constexpr int kTurnAfterTicks = 60;
}  // namespace

GeneratedLevelRun::GeneratedLevelRun(bool withBodies, bool withBonuses, bool withHazards,
                                     bool withSurfaces, bool withHolders) {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexo-level-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  mRoot = pattern;
  const std::string map = mRoot + "/gen.map";
  std::string error;
  if (!WriteGeneratedLevel(map, kSeed, kGeneratedObjects, kGeneratedEnemies, &error, withBonuses, withHazards,
                           withSurfaces, withHolders)) {
    std::abort();
  }
  RegisterLevelObjectClasses();
  RegisterScriptedBodies();
  mRunner = std::make_unique<LevelRunner>();
  mRunner->Load(map);
  cContext& context = mRunner->context();
  if (cHero* hero = context.mHero) {
    // The floor runs along the bottom, 96 px above the level's edge.
    const float floorY = static_cast<float>(context.mLevel->mHeight) / 2 - 96;
    hero->SetPosition({static_cast<float>(-context.mLevel->mWidth / 2 + 100), floorY - hero->mBoundY - hero->mBoundH - 1});
    mLastX = hero->mX + 1;
  }
  // A press stamped 0 never counts for a direction.
  context.SetHeroKey(mRunKey, true, 1);
  for (cInstance* object : context.mLevel->mObjects) {
    if (auto* cannon = dynamic_cast<cCannon*>(object)) mCannons.push_back(cannon);
  }
  if (!withBodies) {
    for (cInstance* object : context.mLevel->mObjects) {
      if (object->TypeId() == kTypeHero || object->TypeId() == kTypeWarrior) object->mState &= static_cast<std::uint16_t>(~kStateAlive);
    }
  }
}

void GeneratedLevelRun::Tick() {
  cContext& context = mRunner->context();
  if (cHero* hero = context.mHero; hero != nullptr && hero->IsAlive()) {
    // Stopped by a wall: the jump key, held while it stays stopped, then a double jump clears
    // the walls of the generated level; a hero that stays stopped turns round.
    const bool stopped = hero->mX == mLastX && hero->mAppearing == 0;
    context.SetHeroKey(kJumpKey, stopped && (mStoppedTicks % 20) < 10, context.mGameTime);
    if (stopped) {
      if (++mStoppedTicks > kTurnAfterTicks) {
        context.SetHeroKey(mRunKey, false, context.mGameTime);
        mRunKey = 1 - mRunKey;
        context.SetHeroKey(mRunKey, true, context.mGameTime);
        mStoppedTicks = 0;
      }
    } else {
      mStoppedTicks = 0;
    }
    mLastX = hero->mX;
  }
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
    return;
  }
}

GeneratedLevelRun::~GeneratedLevelRun() {
  mRunner.reset();
  RestoreScriptedBodies();
  std::error_code ignored;
  std::filesystem::remove_all(mRoot, ignored);
}

}  // namespace Wexo
