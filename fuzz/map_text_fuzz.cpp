// The map writer's text description of any bytes: parsed into a map builder; a description that
// parses and keeps the writer's rules is written as "t.map" beside its ".wrf", loaded with every
// level-object class registered, run three ticks and destroyed. The parser must end every input
// with an answer, and the reader must take what the writer wrote.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "game/app/LevelObjectClasses.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Trig.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/MapText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string mapPath = [] {
    Wexo::RegisterLevelObjectClasses();
    Wexo::InitTrigTables();
    return wexo_fuzz::FuzzFolder() + "/t.map";
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Wexo::MapBuilder map;
  int line = 0;
  std::string error;
  if (!Wexo::ParseMapText(text, map, line, error)) {
    if (error.empty() || line < 1) std::abort();
    return 0;
  }
  // A map of more objects than a small level holds costs each run more than it finds.
  if (map.ObjectCount() > 64) return 0;
  const std::vector<std::uint8_t> bytes = map.Bytes();
  if (bytes.empty()) return 0;
  const std::vector<std::uint8_t> wrf = map.WrfBytes();
  wexo_fuzz::WriteInput(bytes.data(), bytes.size(), "t.map");
  wexo_fuzz::WriteInput(wrf.data(), wrf.size(), "t.wrf");
  Wexo::cContext context;
  Wexo::cLevel level(&context);
  level.Load(mapPath.c_str());
  level.ActivateAll();
  level.SetScreen(160, 120, {0, 0});
  for (int tick = 0; tick < 3; ++tick) level.Update();
  return 0;
}
