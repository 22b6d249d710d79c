#pragma once
// Shared by the tests of the reacting terrain (breaking and falling surfaces, boxes, bubbles,
// elevators, clouds, tutorial signs): a level built with the map writer, sound events that log
// their own ids, images without files, a context whose tutorial questions the test answers,
// and a recording screen.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/world/SegmentGrid.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/TemplateFixtures.h"
#include "tools/mapwriter/EffectKeys.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_surfaces_test {

// Units as the map editor marks them: collide, kept out of the cell grids, updated.
constexpr std::uint16_t kUnitFlags = Wexo::kProtoCollides | Wexo::kProtoUncelled | Wexo::kProtoUnit;
constexpr std::uint8_t kEdgeWall = Wexo::kSegmentSolid | Wexo::kSegmentObjectEdge;

class TutorialContext : public Wexo::cContext {
 public:
  bool IsTutorialShown() override { return shown; }
  void ShowTutorial(const char* message) override {
    messages.emplace_back(message);
    shown = true;
  }
  bool shown = false;
  std::vector<std::string> messages;
};

class SurfacesWorld : public ::testing::Test {
 protected:
  // The classes register before a derived fixture's own makers (its members) take their ids.
  SurfacesWorld() { Wexo::RegisterLevelObjectClasses(); }
  // The sound events of these objects, each bound to its own id.
  struct Bound {
    const char* name;
    int* binding;
  };
  static std::vector<Bound> Events() {
    return {{"BREAK_SURFACE", &Wexo::SOUND_BREAK_SURFACE}, {"DESTROY_SURFACE", &Wexo::SOUND_DESTROY_SURFACE},
            {"SHAKE_PLATE", &Wexo::SOUND_SHAKE_PLATE},     {"FALL_PLATE", &Wexo::SOUND_FALL_PLATE},
            {"BOX", &Wexo::SOUND_BOX},                     {"ELEVATOR_START", &Wexo::SOUND_ELEVATOR_START},
            {"ELEVATOR_FINISH", &Wexo::SOUND_ELEVATOR_FINISH}, {"PLATE_START", &Wexo::SOUND_PLATE_START},
            {"PLATE_FINISH", &Wexo::SOUND_PLATE_FINISH},   {"HERO_KICK", &Wexo::SOUND_HERO_KICK}};
  }

  void SetUp() override {
    Wexo::testing::IniWriter ini;
    int id = 101;
    for (const Bound& event : Events()) {
      saved.push_back(*event.binding);
      *event.binding = id;
      names[id++] = event.name;
      ini.Section(event.name).Key("vol", "1").Key("rad_vol", "100000").Key("rad_pan", "100000");
    }
    ini.Write("data/sound/sound.ini");
    Wexo::IniFreeCache();
    Wexo::LoadSoundTable();
    savedManager = game.app->soundManager;
    game.app->soundManager = &sounds;
    sounds.givePlaybacks = true;
    textures.Add("DATA\\OBJECTS\\CRACK\\crack.tga", 64, 9 * 16);
    textures.Add("DATA\\FX\\bubble_body.jpg", 100, 80);
    textures.Add("DATA\\FX\\bubble_dust.tga", 8, 8);
    textures.Add("DATA\\FX\\bubble_glow.tga", 16, 16);
    textures.Add("plate.tga", 64, 16);
    textures.Add("talk.tga", 40, 60);
    // Loading a level purges the cache's temporary entries.
    for (int i = 0; i < Wexo::gTextureCache->mMain.Count(); ++i) Wexo::gTextureCache->mMain[i]->mPermanent = true;
  }
  void TearDown() override {
    game.app->soundManager = savedManager;
    const std::vector<Bound> events = Events();
    for (std::size_t i = 0; i < events.size(); ++i) *events[i].binding = saved[i];
    Wexo::FreeSoundTable();
    Wexo::IniFreeCache();
  }

  // Writes and loads the map as built so far; no tick. Without a hero the camera centre is
  // (0, 0): the view spans (-400, -300) to (400, 300).
  void Load() {
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    context.LoadLevel("x.map");
  }
  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      context.mGameTime += 10;
      context.UpdateLevel();
    }
  }
  // How often the event played since the level was loaded.
  int Played(const std::string& name) const {
    int n = 0;
    for (const std::string& line : sounds.playbackLog) {
      if (line.rfind("New ", 0) != 0) continue;
      auto found = names.find(std::stoi(line.substr(4)));
      n += found != names.end() && found->second == name ? 1 : 0;
    }
    return n;
  }
  template <typename T>
  T* Find(int nth = 0) {
    for (Wexo::cInstance* object : context.mLevel->mObjects) {
      if (auto* found = dynamic_cast<T*>(object); found != nullptr && nth-- == 0) return found;
    }
    return nullptr;
  }
  // Enabled segments of the level's grid.
  int EnabledSegments() const {
    int n = 0;
    for (const Wexo::WallSegment& s : context.mLevel->mSegmentGrid.Segments()) n += (s.mFlags & Wexo::kSegmentDisabled) == 0;
    return n;
  }
  // The four edges of an axis-aligned box as object-edge walls.
  void BoxWalls(float x, float y, float w, float h) {
    map.Wall(x, y, x + w, y, kEdgeWall).Wall(x + w, y, x + w, y + h, kEdgeWall);
    map.Wall(x + w, y + h, x, y + h, kEdgeWall).Wall(x, y + h, x, y, kEdgeWall);
  }
  int Draws(const std::string& image) const {
    int n = 0;
    for (const std::string& call : screen.Calls("PaintColoredTriangles")) n += call.find(image) != std::string::npos;
    return n;
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  wexo_test::RecordingSoundManager sounds;
  Wexo::SoundManager* savedManager = nullptr;
  std::vector<int> saved;
  std::map<int, std::string> names;
  Wexo::testing::TemplateTableScope templates;
  wexo_world_test::FakeTextures textures;
  wexo_world_test::RecordingScreen screen;
  Wexo::MapBuilder map;
  Wexo::MapLayerBuilder& layer = map.Layer("player");
  TutorialContext context;
};

}  // namespace wexo_surfaces_test
