#pragma once
// The level play screen the benchmarks and the instruction counter measure: the map writer's
// generated level (2000 objects, 30 warriors with their presets, half of them chasing the hero)
// with the scripted hero, set up as the level-tick measurements set it up, and a busy display:
// three captions in flight, four power-ups, 20 flying icons and a tutorial page shown.
// The map is written once into a temporary folder, which is the working folder while the
// screen loads (the warriors read their presets by relative paths); the HUD layout of the
// program folder is copied beside them.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "game/app/LevelObjectClasses.h"
#include "game/effects/HomingItems.h"
#include "game/screens/level/cGame.h"
#include "game/world/cHero.h"
#include "platform/w32/crt.h"
#include "tools/levelrun/HeroSteering.h"
#include "tools/mapwriter/LevelGenerator.h"

namespace wexo_bench {

class GameScreenFixture {
 public:
  static constexpr std::uint32_t kSeed = 2024;
  static constexpr std::size_t kFlyingIcons = 20;
  static constexpr int kWarmUpTicks = 200;

  GameScreenFixture() {
    const std::string map = GeneratedMap();
    std::error_code ignored;
    const std::filesystem::path previous = std::filesystem::current_path(ignored);
    if (plat::chdir(Wexo::FolderOf(map).c_str()) != 0) std::abort();
    game = std::make_unique<Wexo::cGame>("mnGame", false, false, map, false);
    if (!previous.empty()) plat::chdir(previous.string().c_str());
    steering.Start(*game);
    KeepPowerUps();
  }

  // One update of the screen as the game runs it, the display kept busy first.
  void Update() {
    KeepBusy();
    steering.Steer(*game);
    game->Update();
  }
  // The same level through the context's UpdateLevel alone, its clock and pointer stepped as
  // the screen steps them. The power-ups stay on as on the busy screen (freeze and sleep hold
  // the warriors there too), so both sides run the same level.
  void UpdateLevelOnly() {
    KeepPowerUps();
    steering.Steer(*game);
    if (game->mHero != nullptr && game->mHero->mDeathState == 0 && game->mHero->mWinState == 0) game->mGameTime += 10;
    game->HeroMouse(0, static_cast<std::int16_t>(game->mMouseX), static_cast<std::int16_t>(game->mMouseY));
    game->UpdateLevel();
  }

  void KeepPowerUps() {
    using namespace Wexo;
    if (game->mActivePowerUps.size() < kPowerUpCount) {
      game->mActivePowerUps.clear();
      for (PowerUpSlot& slot : game->mPowerUps) {
        slot.duration = 1000000;
        slot.timeLeft = 1000000;
        game->mActivePowerUps.push_back(&slot);
      }
    }
  }

  // Starts again what ran out since the last call.
  void KeepBusy() {
    using namespace Wexo;
    for (Caption& caption : game->mCaptions) {
      if (caption.letters.empty() || caption.elapsed > 2000) {
        CaptionAnim in;
        CaptionAnim out;
        StandardCaptionAnims(in, out, 0);
        CaptionSetText("LEVEL UP", caption, nullptr, 400, 280, -1, in, out);
        CaptionStartIn(caption);
      }
    }
    KeepPowerUps();
    if (game->mFlyingIcons != nullptr && game->mFlyingIcons->mList.size() < kFlyingIcons) {
      for (std::size_t i = game->mFlyingIcons->mList.size(); i < kFlyingIcons; ++i) {
        HomingItem item;
        item.Init(20, 20, game->mBonusKinds[0].mAnimation, 0, 0xFFFFFFFFu, 0,
                  700.0f - static_cast<float>(i) * 10, 500, 1);
        game->mFlyingIcons->Add(item);
      }
    }
    if (game->mTutorial.pages.empty()) AddTutorialPage(game->mTutorial, "tu_bench");
    RequestTutorialPage(game->mTutorial, "tu_bench");
  }

  std::unique_ptr<Wexo::cGame> game;
  Wexo::HeroSteering steering;

 private:
  static std::string GeneratedMap() {
    static const std::string path = [] {
      std::string pattern = (std::filesystem::temp_directory_path() / "wexo-game-bench-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      const std::string map = pattern + "/gen.map";
      std::string error;
      if (!Wexo::WriteGeneratedLevel(map, kSeed, Wexo::kGeneratedObjects, Wexo::kGeneratedEnemies, &error,
                                     Wexo::GeneratedLevelOptions{.warriorPresets = true})) {
        std::abort();
      }
      std::error_code ignored;
      std::filesystem::create_directories(pattern + "/data", ignored);
      std::filesystem::copy_file("data/game_menu.ini", pattern + "/data/game_menu.ini", ignored);
      Wexo::RegisterLevelObjectClasses();
      return map;
    }();
    return path;
  }
};

}  // namespace wexo_bench
