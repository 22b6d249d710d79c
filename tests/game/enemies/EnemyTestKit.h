#pragma once
// Shared by the enemies' tests: a level with a floor and the hero, a context whose power-ups the
// test switches, sound events that log distinct sound ids, images without files, a preset
// writer, and the blast observer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/IniReader.h"
#include "game/effects/Explosions.h"
#include "game/enemies/cWarrior.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/TemplateFixtures.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_enemy_test {

class PowerUpContext : public Wexo::cContext {
 public:
  bool IsFreezeActive() override { return freeze; }
  bool IsSleepActive() override { return sleep; }
  bool IsBootsActive() override { return boots; }
  std::int32_t GetFreezeTimeLeft() override { return freezeLeft; }
  std::int32_t GetSleepTimeLeft() override { return sleepLeft; }

  bool freeze = false;
  bool sleep = false;
  bool boots = false;
  std::int32_t freezeLeft = 0;
  std::int32_t sleepLeft = 0;
};

struct Blast {
  int kind;
  Wexo::cInstance* object;
};
inline std::vector<Blast> gBlasts;

// The sound events the enemies play, each a group of one bound sound with its own id.
struct SoundIds {
  static constexpr int kMonster = 31;
  static constexpr int kStun = 32;
  static constexpr int kFire = 33;
  static constexpr int kAttack = 34;
  static constexpr int kSleep = 35;
  static constexpr int kImpact = 36;
  static constexpr int kLoop = 37;
};

constexpr float kHeroW = 20;
// As the map editor marks moving units: collides, kept out of the cell grids, updated.
constexpr std::uint16_t kWarriorProtoFlags = Wexo::kProtoCollides | Wexo::kProtoUncelled | Wexo::kProtoUnit;
constexpr float kHeroH = 40;

// Where a unit whose box is centred on `centre` stands in an 800 x 600 view: wholly in it, or
// half out at its left, right or top edge.
enum class ViewEdge { kNone, kLeft, kRight, kTop };
inline Wexo::FPoint ViewCentreFor(Wexo::FPoint centre, ViewEdge halfOut) {
  if (halfOut == ViewEdge::kLeft) centre.mX += 400;
  if (halfOut == ViewEdge::kRight) centre.mX -= 400;
  if (halfOut == ViewEdge::kTop) centre.mY += 300;
  return centre;
}

class EnemyWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    Wexo::gGameRandom.mState = 1;
    saved = {Wexo::SOUND_HERO_RUN0, Wexo::SOUND_HERO_RUN1, Wexo::SOUND_HERO_RUN2, Wexo::SOUND_HERO_ROPE0,
             Wexo::SOUND_HERO_ROPE1, Wexo::SOUND_HERO_ROPE2, Wexo::SOUND_HERO_STAIR0};
    Wexo::SOUND_HERO_RUN0 = SoundIds::kMonster;
    Wexo::SOUND_HERO_RUN1 = SoundIds::kStun;
    Wexo::SOUND_HERO_RUN2 = SoundIds::kFire;
    Wexo::SOUND_HERO_ROPE0 = SoundIds::kAttack;
    Wexo::SOUND_HERO_ROPE1 = SoundIds::kSleep;
    Wexo::SOUND_HERO_ROPE2 = SoundIds::kImpact;
    Wexo::SOUND_HERO_STAIR0 = SoundIds::kLoop;
    Wexo::testing::IniWriter soundIni;
    soundIni
        .Section("HERO_RUN0").Key("vol", "1")
        .Section("HERO_RUN1").Key("vol", "1")
        .Section("HERO_RUN2").Key("vol", "1")
        .Section("HERO_ROPE0").Key("vol", "1")
        .Section("HERO_ROPE1").Key("vol", "1")
        .Section("HERO_ROPE2").Key("vol", "1")
        .Section("HERO_STAIR0").Key("vol", "1")
        .Section("HERO_MONSTER").Key("link0", "HERO_RUN0")
        .Section("STUN").Key("link0", "HERO_RUN1")
        .Section("FIRE").Key("link0", "HERO_RUN2")
        .Section("ATTACK").Key("link0", "HERO_ROPE0")
        .Section("SLEEP").Key("link0", "HERO_ROPE1")
        .Section("IMPACT").Key("link0", "HERO_ROPE2")
        .Section("LOOP").Key("link0", "HERO_STAIR0");
    AddSounds(soundIni);
    soundIni.Write("data/sound/sound.ini");
    Wexo::IniFreeCache();
    Wexo::LoadSoundTable();
    savedManager = game.app->soundManager;
    game.app->soundManager = &sounds;
    sounds.givePlaybacks = true;
    gBlasts.clear();
    previousObserver = Wexo::SetExplosionObserver(
        [](int kind, Wexo::cInstance* object, Wexo::cParticleSystem*) { gBlasts.push_back({kind, object}); });
    for (const char* name : {"idle.tga", "move.tga", "run.tga", "act.tga", "sleep.tga", "arrow.tga"}) {
      textures.Add(name, 20, 40);
    }
    textures.Add("DATA\\OBJECTS\\OTHER\\arrow.tga", 16, 8);
    // Loading a level purges the cache's temporary entries.
    for (int i = 0; i < Wexo::gTextureCache->mMain.Count(); ++i) Wexo::gTextureCache->mMain[i]->mPermanent = true;
  }
  void TearDown() override {
    Wexo::SetExplosionObserver(previousObserver);
    game.app->soundManager = savedManager;
    Wexo::SOUND_HERO_RUN0 = saved[0];
    Wexo::SOUND_HERO_RUN1 = saved[1];
    Wexo::SOUND_HERO_RUN2 = saved[2];
    Wexo::SOUND_HERO_ROPE0 = saved[3];
    Wexo::SOUND_HERO_ROPE1 = saved[4];
    Wexo::SOUND_HERO_ROPE2 = saved[5];
    Wexo::SOUND_HERO_STAIR0 = saved[6];
    Wexo::FreeSoundTable();
    Wexo::IniFreeCache();
  }

  // More sound events, linked to the sounds above, before the table is loaded.
  virtual void AddSounds(Wexo::testing::IniWriter& /*ini*/) {}

  // The map so far with a floor along y 0 from -1500 to 1500 and the hero standing at heroX,
  // loaded and ticked once.
  void Load(float heroX = 0, float heroFeet = 0, bool activate = true) {
    map.Size(8000, 8000);
    map.Object(map.Proto(Wexo::kTypeHero)).Position(heroX, heroFeet).Box(-kHeroW / 2, -kHeroH, kHeroW, kHeroH).Layer(layer);
    if (withFloor) map.Wall(-1500, 0, 1500, 0, 1);
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    context.mLives = 3;
    context.LoadLevel("x.map");
    ASSERT_NE(context.mHero, nullptr);
    hero = context.mHero;
    hero->mAppearing = 0;
    // The first tick activates (resets) every unit in view and updates it once.
    if (activate) Tick();
  }
  // A warrior of the kind at (x, feet), with its named properties.
  Wexo::MapObjectBuilder& PlaceWarrior(float x, float feet, int kind) {
    return map.Object(map.Proto(Wexo::kTypeWarrior).Flags(kWarriorProtoFlags)).Position(x, feet).Box(-10, -40, 20, 40).Layer(layer).Effect("kind", kind);
  }
  // The n-th object of the class in the level, in map order.
  template <typename T>
  T* Find(int n = 0) {
    for (int i = 0; i < context.mLevel->mObjects.Count(); ++i) {
      if (auto* o = dynamic_cast<T*>(context.mLevel->mObjects[i]); o != nullptr && n-- == 0) return o;
    }
    return nullptr;
  }
  // The n-th warrior of the level.
  Wexo::cWarrior* WarriorAt(int n = 0) {
    for (int i = 0; i < context.mLevel->mObjects.Count(); ++i) {
      if (auto* w = dynamic_cast<Wexo::cWarrior*>(context.mLevel->mObjects[i]); w != nullptr && n-- == 0) return w;
    }
    return nullptr;
  }
  void Tick() {
    context.mGameTime += 10;
    context.UpdateLevel();
  }
  // Playback ids started since the last call.
  std::vector<int> NewSounds() {
    std::vector<int> ids;
    for (std::size_t i = logged; i < sounds.playbackLog.size(); ++i) {
      const std::string& line = sounds.playbackLog[i];
      if (line.rfind("New ", 0) == 0) ids.push_back(std::stoi(line.substr(4)));
    }
    logged = sounds.playbackLog.size();
    return ids;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : sounds.playbackLog) n += l == line ? 1 : 0;
    return n;
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  wexo_test::RecordingSoundManager sounds;
  Wexo::SoundManager* savedManager = nullptr;
  std::vector<int> saved;
  Wexo::testing::TemplateTableScope templates;
  wexo_world_test::FakeTextures textures;
  Wexo::ExplosionObserver previousObserver = nullptr;
  Wexo::MapBuilder map;
  Wexo::MapLayerBuilder& layer = map.Layer("player");
  bool withFloor = true;
  PowerUpContext context;
  Wexo::cHero* hero = nullptr;
  std::size_t logged = 0;
};

// A warrior preset: [default] gives every animation one 20 x 40 frame of 100 ms standing on the
// position; `animations` names the sections that get an image.
inline Wexo::testing::IniWriter WarriorIni(const std::vector<std::string>& animations) {
  Wexo::testing::IniWriter ini;
  ini.Section("default")
      .Key("frames", "1").Key("time", "100")
      .Key("sprx", "-10").Key("spry", "-40")
      .Key("bbx", "-10").Key("bby", "-40").Key("bbxs", "20").Key("bbys", "40");
  for (const std::string& name : animations) ini.Section(name).Key("name", "act.tga");
  return ini;
}

}  // namespace wexo_enemy_test
