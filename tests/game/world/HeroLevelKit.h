#pragma once
// A level for the hero's water and holding modes: the game application with its recording
// sound manager, the cat's files, a sound table whose named events are logged, the fakes of
// the held objects, and a map written with MapBuilder around the hero.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/IniReader.h"
#include "game/core/ObjectTypes.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/HeroFixtures.h"
#include "tests/support/game/HoldFakes.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/TemplateFixtures.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_hero_test {

using namespace Wexo;

// The level play screen's restart values.
class PlayContext : public cContext {
 public:
  void Restart() override {
    mArmor = 4;
    mArmorMax = 5;
    mOxygen = 0;
    mOxygenMax = oxygenMax;
    cContext::Restart();
  }
  float oxygenMax = 40000;
};

// Key slots of the hero's controls.
enum Slot : int { kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kJump = 4, kSlink = 6 };

// The texture cache for as long as the level that takes images from it.
struct TextureCacheScope {
  TextureCacheScope() {
    CreateTextureCache();
    gTextureCache->Init();
  }
  ~TextureCacheScope() { FreeTextureCache(); }
};

class HeroLevel : public ::testing::Test {
 public:
  // Every event the hero plays by name, each bound to its own sound id.
  static constexpr const char* kEvents[] = {"HERO_JUMP0",        "HERO_LAND",       "HERO_WATER_ATTACK",
                                            "HERO_WATER_DROP",   "HERO_AIR_CHARGE", "HERO_WATER_IDLE",
                                            "HERO_DAMAGE0",      "HERO_DEATH"};

  HeroLevel() {
    wexo_game_test::WriteHeroFiles();
    Wexo::testing::IniWriter ini;
    for (std::size_t k = 0; k < std::size(kEvents); ++k) {
      int* global = static_cast<int*>(ResourceBindingTable[GetResourceIdByName(std::string("SOUND_") + kEvents[k])]);
      saved.emplace_back(global, *global);
      *global = 100 + static_cast<int>(k);
      ini.Section(kEvents[k]).Key("vol", "1");
    }
    // The hero plays groups of these two.
    ini.Section("HERO_JUMP").Key("link0", "HERO_JUMP0");
    ini.Section("HERO_DAMAGE").Key("link0", "HERO_DAMAGE0");
    ini.Write("data/sound/sound.ini");
    IniFreeCache();
    LoadSoundTable();
    game.sounds().givePlaybacks = true;
    layer = &map.Layer("player");
    map.Size(4000, 4000);
  }
  ~HeroLevel() override {
    gRunningLevel = nullptr;
    FreeSoundTable();
    for (auto& [global, value] : saved) *global = value;
  }

  // Writes and loads the map with the hero's feet at `feet` and its box 20 x 40.
  void Load(FPoint feet, std::uint8_t flags = 0x01) {
    settings.flags = flags;
    map.Settings(settings);
    map.Object(map.Proto(kTypeHero)).Position(feet.mX, feet.mY).Box(-10, -40, 20, 40).Layer(*layer);
    if (floorY.has_value()) map.Wall(-3000, *floorY, 3000, *floorY, 1);
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    context.mLives = 3;
    context.LoadLevel("x.map");
    ASSERT_NE(context.mHero, nullptr);
    hero = context.mHero;
    hero->mAppearing = 0;
    gRunningLevel = &context;
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      context.mGameTime += 10;
      context.UpdateLevel();
    }
  }
  void Key(int slot, bool down) { context.SetHeroKey(slot, down, context.mGameTime + 1); }
  template <typename T>
  T* Object(int mapIndex) {
    return dynamic_cast<T*>(context.mLevel->mObjects[mapIndex]);
  }
  cFolder* Folder(int mapIndex) { return context.mLevel->mObjects[mapIndex]->AsFolder(); }
  Wexo::testing::FakeRopePoint* Point(int folderIndex, int member) {
    return dynamic_cast<Wexo::testing::FakeRopePoint*>(Folder(folderIndex)->mChildren[member]);
  }

  // The events played so far, by name, in order.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const std::string& line : game.sounds().playbackLog) {
      if (line.rfind("New ", 0) != 0) continue;
      const int id = std::stoi(line.substr(4)) - 100;
      names.emplace_back(id >= 0 && id < static_cast<int>(std::size(kEvents)) ? kEvents[id] : line);
    }
    return names;
  }
  int Count(const std::string& name) {
    int n = 0;
    for (const std::string& played : Played()) n += played == name ? 1 : 0;
    return n;
  }
  // Looping playbacks of the event not yet disposed of.
  int Live(const std::string& name) {
    int n = 0;
    for (const auto& playback : game.sounds().playbacks) {
      const int id = playback->soundId - 100;
      if (id >= 0 && id < static_cast<int>(std::size(kEvents)) && name == kEvents[id] && playback->looping &&
          playback->disposes == 0) {
        ++n;
      }
    }
    return n;
  }
  float Oxygen() const { return context.mOxygen; }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  Wexo::testing::TemplateTableScope templates;
  Wexo::testing::HoldFakeMakers makers;
  std::vector<std::pair<int*, int>> saved;
  MapBuilder map;
  MapLayerBuilder* layer = nullptr;
  std::optional<float> floorY;
  // Load writes the flags into these.
  MapSettings settings;
  TextureCacheScope textures;
  PlayContext context;
  cHero* hero = nullptr;
};

}  // namespace wexo_hero_test
