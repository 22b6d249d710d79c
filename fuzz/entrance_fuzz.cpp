// The exit gate's entrance.ini and face image of any bytes. The first two bytes give the face's
// width and height (0 to 95 each), the next width x height x 4 bytes its BGRA pixels (zeros where
// the input ends), the rest is "data\objects\entrance\entrance.ini". A level of one gate with its
// flag in a folder and a hero is built with the map writer, the gate is touched, and the level
// runs up to 400 ticks, or up to 40 ticks after the gate opened, drawn every few onto a memory
// image.
// The gate must reach its open state or stay harmlessly where it is: no crash, no division by
// zero, no read outside its grid.
// The input's last byte picks how long the run is (RunLength.h).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/RunLength.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/objects/cEntrance.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 400;
constexpr int kTicksOpen = 40;
// The gate's face pieces are drawn as textured triangles, which took twice the time of the
// ticks: every 8th tick is drawn, twice as seldom as the other level targets draw.
constexpr int kDrawEvery = 2 * wexo_fuzz::kDrawEvery;
constexpr int kSideLimit = 96;

struct Harness : wexo_fuzz::AppHarness {
  Harness() : AppHarness({"/data", "/data/objects", "/data/objects/entrance"}, 160, 120) {
    MapBuilder map;
    map.Size(2000, 1000);
    MapLayerBuilder& layer = map.Layer("player");
    MapObjectBuilder& group = map.Object(map.Proto(kTypeFolder));
    map.Object(map.Proto(cEntrance::kTypeId).Image("face.tga").Flags(0x0008))
        .Position(200, 100).Box(0, 0, 64, 64).Parent(group).Layer(layer);
    map.Object(map.Proto(1106).Flags(0x0008)).Position(180, 100).Box(0, 0, 16, 60).Parent(group).Layer(layer);
    map.Object(map.Proto(kTypeHero)).Position(220, 120).Box(0, 0, 10, 10).Layer(layer);
    mapPath = wexo_fuzz::FuzzFolder() + "/level.map";
    if (!map.Write(mapPath)) std::abort();
    RegisterLevelObjectClasses();
  }
  std::string mapPath;
};

// A 32-bit TGA, top row first.
std::vector<std::uint8_t> Tga(int width, int height, const std::uint8_t* pixels, std::size_t available) {
  std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   static_cast<std::uint8_t>(width), 0, static_cast<std::uint8_t>(height), 0, 32, 0x28};
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  out.insert(out.end(), pixels, pixels + std::min(bytes, available));
  out.resize(18 + bytes, 0);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  const int width = size > 0 ? data[0] % kSideLimit : 0;
  const int height = size > 1 ? data[1] % kSideLimit : 0;
  const std::size_t header = std::min<std::size_t>(size, 2);
  const std::size_t pixelBytes = std::min(static_cast<std::size_t>(width) * height * 4, size - header);
  const std::vector<std::uint8_t> face = Tga(width, height, data + header, pixelBytes);
  wexo_fuzz::WriteInput(face.data(), face.size(), "face.tga");
  wexo_fuzz::WriteInput(data + header + pixelBytes, size - header - pixelBytes, "data/objects/entrance/entrance.ini");
  Graphics graphics(&harness->target);
  gLevelGraphics = &graphics;
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    CreateTextureCache();
    {
      cContext context;
      context.NewLevel();
      context.LoadLevel(harness->mapPath.c_str());
      cLevel* level = context.mLevel;
      cEntrance* gate = nullptr;
      for (cInstance* object : level->mObjects) {
        if (gate == nullptr) gate = dynamic_cast<cEntrance*>(object);
      }
      if (gate != nullptr && context.mHero != nullptr) {
        context.OnExitTouched(gate);
        gate->OnTouch(context.mHero);
      }
      // Once the gate is open nothing of it changes but the pupils and the fading fireworks:
      // the run ends a few draws later. Most faces open within the first half of the run.
      int openFor = 0;
      for (int tick = 0; tick < ticks && openFor <= kTicksOpen; ++tick) {
        level->Update();
        if (tick % kDrawEvery == 0) level->Draw(0, 0);
        if (gate != nullptr && gate->mGateState == cEntrance::kStateOpen) ++openFor;
      }
    }
    FreeTextureCache();
  });
  gLevelGraphics = nullptr;
  return 0;
}
