#pragma once
// What the level-object fuzz targets share: the application session with the object classes, a
// small sound table and the folders the inputs go to; and the run of a map for some ticks, drawn
// every few ticks, with the INI cache and sound table fresh each run and the image cache kept
// from one run to the next.
// The hero and the sound table read their files by paths relative to the working folder, so the
// run happens in the fuzz folder.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzMapFile.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/IniReader.h"
#include "game/core/ObjectTypes.h"
#include "game/core/TextureCache.h"
#include "game/world/SoundTable.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_fuzz {

// The `bytes`-byte little-endian value at `at`; bytes past the end read 0.
inline std::uint32_t Little(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::size_t k = at + static_cast<std::size_t>(i);
    if (k < size) value |= static_cast<std::uint32_t>(data[k]) << (8 * i);
  }
  return value;
}

// A level `w` x `h` with its "player" layer and on it the hero standing at (x, y) in its usual
// box: the layer, for the objects under test.
inline Wexo::MapLayerBuilder& PlayerLayerWithHero(Wexo::MapBuilder& map, float x, float y, std::int32_t w = 4000,
                                                  std::int32_t h = 2000) {
  map.Size(w, h);
  Wexo::MapLayerBuilder& layer = map.Layer("player");
  map.Object(map.Proto(Wexo::kTypeHero)).Position(x, y).Box(-10, -40, 20, 40).Layer(layer);
  return layer;
}

struct LevelHarness : AppHarness {
  static constexpr const char* kMonsterSounds = "[default]\r\nvol=1\r\n[HERO_MONSTER]\r\nname=monster\r\n";
  static constexpr const char* kBoxSounds = "[default]\r\nvol=1\r\n[BOX]\r\nname=box\r\n";

  // `folders` below the fuzz folder, created in order after the data folders; `sounds` is the
  // sound table's text.
  explicit LevelHarness(const std::vector<std::string>& folders, const std::string& sounds = kMonsterSounds)
      : AppHarness(DataFolders(folders), 320, 240) {
    WriteInput(reinterpret_cast<const std::uint8_t*>(sounds.data()), sounds.size(), "data/sound/sound.ini");
    mapPath = FuzzFolder() + "/level.map";
    Wexo::RegisterLevelObjectClasses();
  }

  // `timeline`, when not empty, steers the hero from the load on; `beforeTick` and `afterTick`,
  // when given, see the runner around each tick.
  void Run(int ticks, std::vector<Wexo::TimelineEvent> timeline = {},
           const std::function<void(Wexo::LevelRunner&, int)>& beforeTick = {},
           const std::function<void(Wexo::LevelRunner&)>& afterTick = {}) {
    Wexo::Graphics graphics(&target);
    Wexo::LevelRunOptions options;
    options.graphics = &graphics;
    options.drawEvery = kDrawEvery;
    KeepCachesFromThirdRun();
    InFuzzFolder([&] {
      Wexo::IniFreeCache();
      Wexo::LoadSoundTable();
      Wexo::LevelRunner runner(options);
      runner.Load(mapPath);
      if (!timeline.empty()) runner.SetTimeline(std::move(timeline));
      for (int tick = 0; tick < ticks; ++tick) {
        if (beforeTick) beforeTick(runner, tick);
        runner.Tick();
        if (afterTick) afterTick(runner);
      }
    });
    Wexo::FreeSoundTable();
    Wexo::IniFreeCache();
  }

  std::string mapPath;

  // From the third run on, one image cache serves every run, as the game keeps one from level
  // to level: a runner then leaves it standing, and each load drops the images the level before
  // used and this one does not. Without it each run loaded every picture again and looked again
  // for every missing one. The first two runs make and free their own cache as before, and start
  // without the particle system the level before left, so making both stays covered (libFuzzer
  // does not count its first run, an empty input); the third run takes over the second's
  // particle system. No input of these targets is a picture (a target's fixed pictures are
  // written once).
  static void KeepCachesFromThirdRun() {
    static int runs = 0;
    if (runs < 2) {
      ++runs;
      Wexo::cLevel::FreeSpareParticles();
      return;
    }
    if (Wexo::gTextureCache != nullptr) return;
    Wexo::CreateTextureCache();
    Wexo::gTextureCache->Init();
  }

 private:
  static std::vector<std::string> DataFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> all = {"/data", "/data/sound", "/data/objects"};
    all.insert(all.end(), folders.begin(), folders.end());
    return all;
  }
};

}  // namespace wexo_fuzz
