#pragma once
// What the level-object fuzz targets share: a session on the null host with an application,
// the object classes, a small sound table and the folders the inputs go to; and the run of a
// map for some ticks, drawn after every tick, with the INI cache and sound table fresh each run.
// The hero and the sound table read their files by paths relative to the working folder, so the
// run happens in the fuzz folder.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/screens/LevelObjectClasses.h"
#include "game/world/IniReader.h"
#include "game/world/SoundTable.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "tools/levelrun/LevelRunner.h"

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

struct LevelHarness {
  static constexpr const char* kMonsterSounds = "[default]\r\nvol=1\r\n[HERO_MONSTER]\r\nname=monster\r\n";

  // `folders` below the fuzz folder, created in order; `sounds` is the sound table's text.
  explicit LevelHarness(const std::vector<std::string>& folders, const std::string& sounds = kMonsterSounds) {
    const std::string root = FuzzFolder();
    for (const char* dir : {"/data", "/data/sound", "/data/objects"}) plat::mkdir((root + dir).c_str());
    for (const std::string& dir : folders) plat::mkdir((root + dir).c_str());
    WriteInput(reinterpret_cast<const std::uint8_t*>(sounds.data()), sounds.size(), "data/sound/sound.ini");
    mapPath = root + "/level.map";
    Wexo::RegisterLevelObjectClasses();
    target.Create(320, 240);
  }

  // `timeline`, when not empty, steers the hero from the load on.
  void Run(int ticks, std::vector<Wexo::TimelineEvent> timeline = {}) {
    Wexo::Graphics graphics(&target);
    Wexo::LevelRunOptions options;
    options.graphics = &graphics;
    InFuzzFolder([&] {
      Wexo::IniFreeCache();
      Wexo::LoadSoundTable();
      Wexo::LevelRunner runner(options);
      runner.Load(mapPath);
      if (!timeline.empty()) runner.SetTimeline(std::move(timeline));
      for (int tick = 0; tick < ticks; ++tick) runner.Tick();
    });
    Wexo::FreeSoundTable();
    Wexo::IniFreeCache();
  }

  w32::testing::NullHostSession host;
  Wexo::WexoAppBase app;
  std::string mapPath;
  Wexo::MemoryImage target;
};

}  // namespace wexo_fuzz
