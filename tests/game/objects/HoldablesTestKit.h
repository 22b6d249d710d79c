#pragma once
// Shared by the tests of ropes, pads, cannons, checkpoints and rolling items: the enemies' world
// (a floor, the hero, logged sounds, the blast observer) with the sound events of these objects
// and a pad preset writer.

#include <map>
#include <string>

#include "game/core/IniReader.h"
#include "game/objects/cJumpadPreset.h"
#include "game/world/SoundTable.h"
#include "tests/game/enemies/EnemyTestKit.h"
#include "tests/support/game/IniWriter.h"

namespace wexo_holdables_test {

using wexo_enemy_test::SoundIds;

// As the map editor marks moving units: collides, kept out of the cell grids, updated.
constexpr std::uint16_t kUnitFlags = Wexo::kProtoCollides | Wexo::kProtoUncelled | Wexo::kProtoUnit;

// The events these objects play, mapped onto the enemy world's distinct ids.
struct HoldSounds {
  static constexpr int kMove = SoundIds::kLoop;
  static constexpr int kDestroy = SoundIds::kImpact;
  static constexpr int kCheckpoint = SoundIds::kMonster;
  static constexpr int kPad = SoundIds::kFire;
};

class HoldablesWorld : public wexo_enemy_test::EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    Wexo::testing::IniWriter()
        .Section("HERO_RUN0").Key("vol", "1")
        .Section("HERO_RUN2").Key("vol", "1")
        .Section("HERO_ROPE2").Key("vol", "1")
        .Section("HERO_STAIR0").Key("vol", "1")
        .Section("BAREL_MOVE").Key("link0", "HERO_STAIR0")
        .Section("STONE_MOVE").Key("link0", "HERO_STAIR0")
        .Section("BAREL_DESTROY").Key("link0", "HERO_ROPE2")
        .Section("STONE_DESTROY").Key("link0", "HERO_ROPE2")
        .Section("CHECKPOINT").Key("link0", "HERO_RUN0")
        .Section("PAD").Key("link0", "HERO_RUN2")
        .Write("data/sound/sound.ini");
    Wexo::IniFreeCache();
    Wexo::LoadSoundTable();
    for (int i = 0; i < Wexo::gTextureCache->mMain.Count(); ++i) Wexo::gTextureCache->mMain[i]->mPermanent = true;
    Keep("pad.tga", 40, 40);
    Keep("rope.tga", 10, 10);
  }
  // An image that survives the purge of loading a level.
  Wexo::Image* Keep(const char* name, int width, int height) {
    Wexo::Image* image = textures.Add(name, width, height);
    Wexo::gTextureCache->mMain[Wexo::gTextureCache->mMain.Count() - 1]->mPermanent = true;
    return image;
  }

  // A pad preset: two 100 ms frames of "pad.tga" from "default", a 100 ms idle, and the options
  // animate 1, time 300 and sound "PAD" unless `options` sets them.
  static Wexo::testing::IniWriter PadIni(const std::map<std::string, std::string>& options = {}) {
    std::map<std::string, std::string> all = {{"animate", "1"}, {"time", "300"}, {"sound", "PAD"}};
    for (const auto& [key, value] : options) all[key] = value;
    Wexo::testing::IniWriter ini;
    ini.Section("default").Key("frames", "2").Key("time", "200");
    // The image name has no default.
    ini.Section("idle").Key("time", "100").Key("name", "pad.tga");
    ini.Section("active").Key("name", "pad.tga");
    ini.Section("options");
    for (const auto& [key, value] : all) ini.Key(key, value);
    return ini;
  }
  // The kind's file under a mixed-case path, which the resolver finds.
  static std::string PadPath(int kind) {
    std::string file = Wexo::kJumpadKindTable[kind].mIniPath;
    file = file.substr(file.rfind('\\') + 1);
    return "Data/Objects/JumpAd/" + file;
  }
  template <typename T>
  T* Nth(int n = 0) {
    for (int i = 0; i < context.mLevel->mObjects.Count(); ++i) {
      if (auto* found = dynamic_cast<T*>(context.mLevel->mObjects[i]); found != nullptr && n-- == 0) return found;
    }
    return nullptr;
  }
  int Blasts(int kind) const {
    int n = 0;
    for (const auto& blast : wexo_enemy_test::gBlasts) n += blast.kind == kind ? 1 : 0;
    return n;
  }
};

}  // namespace wexo_holdables_test
