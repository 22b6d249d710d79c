// One update of the level play screen on the map writer's generated level (2000 objects, 30
// scripted enemies) with a busy display: three captions in flight, four power-ups, 20 flying
// icons and a tutorial page shown; beside it the same level through the context's UpdateLevel
// alone. The screen's own part of an update is the difference; the target is within 1.05x.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/effects/HomingItems.h"
#include "game/screens/LevelObjectClasses.h"
#include "game/screens/cGame.h"
#include "tools/levelrun/ScriptedBodies.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace {

using namespace Wexo;

constexpr std::uint32_t kSeed = 2024;
constexpr int kObjects = 2000;
constexpr int kEnemies = 30;
constexpr int kFlyingIcons = 20;

std::string GeneratedMap() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-game-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::string map = pattern + "/gen.map";
    std::string error;
    if (!WriteGeneratedLevel(map, kSeed, kObjects, kEnemies, &error)) std::abort();
    RegisterLevelObjectClasses();
    RegisterScriptedBodies();
    return map;
  }();
  return path;
}

std::unique_ptr<cGame> BuildGame() {
  auto game = std::make_unique<cGame>("mnGame", false, false, GeneratedMap(), false);
  if (game->mHero != nullptr) game->SetHeroKey(1, true, 1);
  return game;
}

// Keeps the display busy: what ran out since the last call is started again.
void KeepBusy(cGame& game) {
  CaptionAnim in;
  CaptionAnim out;
  StandardCaptionAnims(in, out, 0);
  for (Caption& caption : game.mCaptions) {
    if (caption.letters.empty() || caption.elapsed > 2000) {
      CaptionSetText("LEVEL UP", caption, nullptr, 400, 280, -1, in, out);
      CaptionStartIn(caption);
    }
  }
  if (game.mActivePowerUps.size() < kPowerUpCount) {
    game.mActivePowerUps.clear();
    for (PowerUpSlot& slot : game.mPowerUps) {
      slot.duration = 1000000;
      slot.timeLeft = 1000000;
      game.mActivePowerUps.push_back(&slot);
    }
  }
  if (game.mFlyingIcons != nullptr && game.mFlyingIcons->mList.size() < kFlyingIcons) {
    for (std::size_t i = game.mFlyingIcons->mList.size(); i < kFlyingIcons; ++i) {
      HomingItem item;
      item.Init(20, 20, game.mBonusKinds[0].mAnimation, 0, 0xFFFFFFFFu, 0, 700.0f - static_cast<float>(i) * 10, 500, 1);
      game.mFlyingIcons->Add(item);
    }
  }
  if (game.mTutorial.pages.empty()) AddTutorialPage(game.mTutorial, "tu_bench");
  RequestTutorialPage(game.mTutorial, "tu_bench");
}

void BM_GameUpdate(benchmark::State& state) {
  std::unique_ptr<cGame> game = BuildGame();
  for (auto _ : state) {
    KeepBusy(*game);
    game->Update();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameUpdate);

void BM_UpdateLevelOnly(benchmark::State& state) {
  std::unique_ptr<cGame> game = BuildGame();
  for (auto _ : state) game->UpdateLevel();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateLevelOnly);

}  // namespace

BENCHMARK_MAIN();
