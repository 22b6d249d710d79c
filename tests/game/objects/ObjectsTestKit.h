#pragma once
// Shared by the tests of the bonuses and the exit gate: the fixture INI files written in mixed
// case, their images kept in the texture cache across new levels, and a context with a loaded
// map-writer level.

#include <string>

#include "game/app/LevelObjectClasses.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/BonusFixtures.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_objects_test {

// Images that survive the purge of a new level.
inline Wexo::Image* AddKeptImage(wexo_world_test::FakeTextures& textures, const char* name, int w, int h,
                                 bool second = false) {
  Wexo::Image* image = textures.Add(name, w, h, second);
  auto& list = second ? Wexo::gTextureCache->mSecond : Wexo::gTextureCache->mMain;
  list[list.Count() - 1]->mPermanent = true;
  return image;
}

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wexo::RegisterLevelObjectClasses();
    Wexo::IniFreeCache();
    Wexo::testing::BonusIniFixture().Write("data/objects/bonus/bonus.ini");
    Wexo::testing::EntranceIniFixture().Write("data/objects/entrance/entrance.ini");
    for (const auto& image : Wexo::testing::BonusFixtureImages()) {
      AddKeptImage(textures, image.name, image.width, image.height);
    }
    for (const auto& image : Wexo::testing::EntranceFixtureImages()) {
      AddKeptImage(textures, image.name, image.width, image.height, std::string(image.name) == "blink.tga");
    }
    Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
  }
  void TearDown() override {
    Wexo::DeleteEmitterTemplates();
    Wexo::IniFreeCache();
  }
  // A new level of the map in the context.
  void Load(Wexo::MapBuilder& map) {
    ASSERT_TRUE(map.Write("level.map")) << map.Error();
    context.NewLevel();
    context.LoadLevel("level.map");
  }
  template <typename T>
  T* Find(int nth = 0) {
    for (Wexo::cInstance* object : context.mLevel->mObjects) {
      if (auto* found = dynamic_cast<T*>(object); found != nullptr && nth-- == 0) return found;
    }
    return nullptr;
  }

  wexo_game_test::GameGlobalsReset globals;
  Wexo::testing::ScratchFolder folder{"wexo-objects"};
  wexo_world_test::FakeTextures textures;
  Wexo::cContext context;
};

}  // namespace wexo_objects_test
