// Map files of any bytes: each input is loaded as "x.map" beside a fixed valid "x.wrf" (so the
// cache is read, never written) with every level-object class registered, the level runs three
// ticks and is drawn once into a small image, and is destroyed. Reads stay inside the file,
// allocations stay within what the file can justify, and nothing recurses without bound.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "game/app/LevelObjectClasses.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

struct Harness {
  std::string mapPath;
  Wexo::MemoryImage screen;
  Harness() {
    Wexo::RegisterLevelObjectClasses();
    Wexo::InitTrigTables();
    screen.Create(160, 120);
    Wexo::MapBuilder walls;
    walls.Wall(-500, 100, 500, 100, 0x01).Wall(-200, 0, 200, -20, 0x00).Wall(0, -300, 0, 100, 0x09);
    const std::vector<std::uint8_t> wrf = walls.WrfBytes();
    wexo_fuzz::WriteInput(wrf.data(), wrf.size(), "x.wrf");
    mapPath = wexo_fuzz::FuzzFolder() + "/x.map";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  wexo_fuzz::WriteInput(data, size, "x.map");
  Wexo::cContext context;
  {
    Wexo::cLevel level(&context);
    level.Load(harness.mapPath.c_str());
    level.ActivateAll();
    level.SetScreen(160, 120, {0, 0});
    for (int tick = 0; tick < 3; ++tick) level.Update();
    Wexo::Graphics graphics(&harness.screen);
    Wexo::gLevelGraphics = &graphics;
    level.Draw(0, 0);
    Wexo::gLevelGraphics = nullptr;
  }
  return 0;
}
