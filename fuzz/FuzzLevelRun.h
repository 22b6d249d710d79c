#pragma once
// What the level-object fuzz targets share: a session on the null host with an application,
// the object classes, a small sound table and the folders the inputs go to; and the run of a
// map for some ticks, drawn after every tick, with the INI cache and sound table fresh each run.

#include <cstdint>
#include <initializer_list>
#include <string>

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

struct LevelHarness {
  // `folders` below the fuzz folder, created in order.
  explicit LevelHarness(std::initializer_list<const char*> folders) {
    const std::string root = FuzzFolder();
    for (const char* dir : {"/data", "/data/sound", "/data/objects"}) plat::mkdir((root + dir).c_str());
    for (const char* dir : folders) plat::mkdir((root + dir).c_str());
    const std::string sounds = "[default]\r\nvol=1\r\n[HERO_MONSTER]\r\nname=monster\r\n";
    WriteInput(reinterpret_cast<const std::uint8_t*>(sounds.data()), sounds.size(), "data/sound/sound.ini");
    mapPath = root + "/level.map";
    Wexo::RegisterLevelObjectClasses();
    target.Create(320, 240);
  }

  void Run(int ticks) {
    Wexo::Graphics graphics(&target);
    Wexo::LevelRunOptions options;
    options.graphics = &graphics;
    InFuzzFolder([&] {
      Wexo::IniFreeCache();
      Wexo::LoadSoundTable();
      Wexo::LevelRunner runner(options);
      runner.Load(mapPath);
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
