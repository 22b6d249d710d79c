#pragma once
// Shared by the level play screen's tests: the menu test application with the layout sections
// of the level screen and its dialogs, the message texts, a bonus file and a HUD file written by
// the test, a current profile, and a level map with a hero on a floor and lucky stars 0 and 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/screens/menus/GameGlobals.h"
#include "game/core/ObjectTypes.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/cGame.h"
#include "game/world/LoadProgress.h"
#include "tests/game/screens/MenuTestKit.h"
#include "tests/support/game/IniWriter.h"
#include "tools/mapwriter/MapBuilder.h"
#include "widgets/WidgetManager.h"

namespace wexo_level_test {

constexpr std::int16_t kTagBonusKind = 75;
constexpr std::int16_t kTagCoinOrder = 157;

class ProgressRecorder : public Wexo::LoadProgressListener {
 public:
  void OnLoadProgress(int value) override { values.push_back(value); }
  std::vector<int> values;
};

// A particle system that notes every emitter started since its last update: the template slot
// and the centre of its spawn area. An emitter just started has not aged yet.
class EmitterSpy : public Wexo::cParticleSystem {
 public:
  struct Start {
    int slot;
    float x, y;
    bool operator==(const Start&) const = default;
  };
  void Update() override {
    for (int i = 0; i < GetEmitterCount(); ++i) {
      const Wexo::ParticleEmitter& emitter = *GetEmitter(i);
      if (!emitter.mActive || emitter.mAge != 0) continue;
      int slot = -1;
      for (int k = 0; k < Wexo::kEmitterTemplateCount; ++k) {
        if (Wexo::EmitterTemplateTable[k] != nullptr && Wexo::EmitterTemplateTable[k] == emitter.mTemplates[0]) slot = k;
      }
      const Wexo::FPoint centre = emitter.mPositionArea.Centre();
      starts.push_back({slot, centre.mX, centre.mY});
    }
    cParticleSystem::Update();
  }
  std::vector<Start> starts;
};

inline void PrintTo(const EmitterSpy::Start& s, std::ostream* os) {
  *os << "slot " << s.slot << " at (" << s.x << ", " << s.y << ")";
}

// The places of the glows the spy saw, in order, when every glow came with the sparks of slots
// 36 and 37 at its place and nothing else was started; otherwise an empty list.
inline std::vector<std::pair<float, float>> BurstPlaces(const EmitterSpy& spy) {
  std::vector<std::pair<float, float>> places;
  std::vector<EmitterSpy::Start> expected;
  for (const EmitterSpy::Start& s : spy.starts) {
    if (s.slot != 35) continue;
    places.emplace_back(s.x, s.y);
    for (int slot : {35, 36, 37}) expected.push_back({slot, s.x, s.y});
  }
  std::vector<EmitterSpy::Start> seen = spy.starts;
  const auto order = [](const EmitterSpy::Start& a, const EmitterSpy::Start& b) {
    return std::tie(a.x, a.y, a.slot) < std::tie(b.x, b.y, b.slot);
  };
  std::sort(seen.begin(), seen.end(), order);
  std::sort(expected.begin(), expected.end(), order);
  if (seen != expected) return {};
  return places;
}

class LevelScreenTest : public wexo_menu_test::MenuTest {
 protected:
  void SetUp() override {
    Wexo::LayoutWriter writer;
    auto& game = writer.AddSection("mnGame");
    game.Child("btnMenu", 5, 2).Prop("_intX", "700").Prop("_intWidth", "50").Prop("_intHeight", "20");
    game.Child("sprMenu", 3, 0);
    game.Child("btnSkip", 5, 2).Prop("_intX", "600").Prop("_intWidth", "50").Prop("_intHeight", "20");
    writer.AddSection("mnBare");
    auto& menu = writer.AddSection("dlgGame");
    for (const char* name : {"btnMenu", "btnRestart", "btnOptions", "btnBack"}) {
      menu.Child(name, 5, 2).Prop("_intWidth", "50").Prop("_intHeight", "20");
    }
    writer.AddSection("dlgOptions").Child("btnOk", 5, 2);
    for (const char* section : {"dlgLevelUp", "dlgBonusComplete"}) {
      auto& root = writer.AddSection(section);
      for (const char* name : {"txtScoresVal", "txtStarsVal", "txtSecretsVal", "txtMonstersVal", "txtTimeVal"}) {
        root.Child(name, 4, 0).Prop("_intX", "100").Prop("_intY", "100").Prop("_intWidth", "40").Prop("_intHeight", "20");
      }
      for (const char* name : {"btnReplay", "btnNextLevel", "btnMenu"}) root.Child(name, 5, 2);
    }
    auto& over = writer.AddSection("mnGameOver");
    over.Child("btnYes", 5, 2);
    over.Child("btnNo", 5, 2).Prop("_intWidth", "50").Prop("_intHeight", "20");
    for (const char* key : {"lost_life", "try_again", "game_over", "level_up", "game_win", "game_timeout",
                            "game_item_gather0", "game_item_gather1", "secret1", "secret2"}) {
      writer.AddTextEntry({{"key", key}, {"text", std::string("T_") + key}});
    }
    Load(writer);
    Wexo::testing::IniWriter bonus;
    bonus.Section("coin_small").Key("score", "10");
    bonus.Section("lucky_star").Key("score", "100");
    bonus.Write("data/objects/bonus/bonus.ini");
    Wexo::testing::IniWriter hud;
    hud.Section("scores").Key("text_x", "10").Key("text_y", "20");
    hud.Section("life").Key("text_x", "30").Key("text_y", "40");
    hud.Section("star").Key("text_x", "50").Key("text_y", "60");
    hud.Write("DATA/game_menu.ini");
    Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
    profile = &NewProfile("Tom");
    profile->track = 1;
    profile->level = 2;
    profile->lives = 5;
    profile->money = 700;
    app.app->StartScenes(Wexo::SCREEN_GAME_OVER);
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
    Wexo::gFadeLevel = 0;
    WriteMap("level.map");
  }
  void TearDown() override {
    Wexo::gLoadProgressListener = nullptr;
    app.app->DeleteAllScenes();
    app.app->DeleteQueuedWidgets();
    Wexo::DeleteEmitterTemplates();
  }

  static void WriteMap(const std::string& path, bool withHero = true) {
    Wexo::MapBuilder map;
    map.Size(2000, 2000);
    if (withHero) map.Object(map.Proto(Wexo::kTypeHero)).Position(100, 100).Box(0, 0, 40, 80);
    // A floor under the hero's feet: a hero falling out of the level would lose it.
    map.Wall(-1000, 180, 1000, 180, 1);
    for (int order : {0, 2}) {
      map.Object(map.Proto(Wexo::kTypeStaticCoin))
          .Position(300.0f + 50.0f * static_cast<float>(order), 100)
          .Prop(kTagBonusKind, Wexo::MapValue::Integer(Wexo::MapKind::kU8, 18))
          .Prop(kTagCoinOrder, Wexo::MapValue::Integer(Wexo::MapKind::kU16, order));
    }
    ASSERT_TRUE(map.Write(path)) << map.Error();
  }

  // The level screen in slot 15, as the loading screen leaves it.
  Wexo::cGame* Build(bool bonus = false, bool lastOfTrack = false, bool lastOfGame = false,
                     const std::string& section = "mnGame", const std::string& map = "level.map") {
    auto* game = new Wexo::cGame(section, lastOfGame, lastOfTrack, map, bonus);
    app.app->scenes[Wexo::SCREEN_GAME] = game;
    game->Resize(0, 0, 800, 600);
    manager->AddWidget(game);
    manager->SetFocus(game);
    return game;
  }

  Wexo::PlayerProfile* profile = nullptr;
};

}  // namespace wexo_level_test
