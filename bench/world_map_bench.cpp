// The world map's update: one CMapMenu::Update of a generated map of 60 points (5 tracks of 12,
// 6 of them bonus levels) with the token walking between two points, one spark burst and three
// flying stars kept going: the pan, the points' animations, the token, the particles and the
// homing items. Without an application its pictures are empty, so the numbers are the map's
// logic, not the image decoders'. Target: under 300,000 instructions per update (region
// world-map-update), no allocation after the first update.
// The map's frame on the software 3D device, 800 x 600, its pictures one texture given in
// code (BM_WorldMapDraw), beside the same frame's quads handed straight to the renderer
// (BM_WorldMapQuadsDirect: the frame's coloured quads and its sparks' paints, taken once and
// handed to the screen image with the very arguments they had): the difference is the
// point logic, the star rows and the hover text. Target: within 1.1x.

#include <benchmark/benchmark.h>

#include "tests/support/CountingNew.h"

#include <memory>
#include <vector>

#include "bench/Device3D.h"
#include "bench/PaintCapture.h"
#include "bench/WorldMapFixture.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/cFolder.h"
#include "graphics/Graphics.h"

namespace {

using wexo_bench::GeneratedWorldMap;

GeneratedWorldMap& WorldMap() {
  static GeneratedWorldMap map;
  return map;
}

void BM_WorldMapUpdate(benchmark::State& state) {
  GeneratedWorldMap& map = WorldMap();
  const long before = wexo_test::HeapAllocations();
  for (auto _ : state) {
    map.KeepBusy();
    map.screen->Update();
    benchmark::DoNotOptimize(map.screen->mViewX);
  }
  // The map's fixture made its first update; none after it allocates.
  state.counters["allocs_per_iter"] = static_cast<double>(wexo_test::HeapAllocations() - before) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorldMapUpdate);

// The map on an 800 x 600 device with every picture it draws (points, flags, stars, token,
// sparks) one texture of four 32 x 32 frames, the token walking and a point hovered.
struct DeviceMap {
  DeviceMap() : device(800, 600) {
    if (!device.Ok()) return;
    texture = device.Texture(std::vector<std::uint32_t>(32 * 128, 0xFFE0C080u), 32, 128, 4);
    if (texture == nullptr) return;
    Wexo::CreateEmitterTemplates([this](const std::string&) { return texture.get(); });
    map = std::make_unique<GeneratedWorldMap>();
    Wexo::CMapMenu& screen = *map->screen;
    Wexo::sAnimDesc picture;
    picture.mFrames = 4;
    picture.mTime = 40;
    picture.mImage = texture.get();
    picture.mSprX = picture.mBbx = -16;
    picture.mSprY = picture.mBby = -16;
    picture.mBbxs = picture.mBbys = 32;
    for (Wexo::sAnimDesc& anim : screen.mMapHero->mAnims) anim = picture;
    screen.mLuckyStar.mAnimation = picture;
    Wexo::cMapPoint* first = nullptr;
    for (Wexo::cInstance* child : screen.mPoints->mChildren) {
      auto* point = dynamic_cast<Wexo::cMapPoint*>(child);
      if (point == nullptr || point->mPreset == nullptr) continue;
      for (Wexo::sAnimDesc& anim : point->mPreset->mAnims) anim = picture;
      point->Init();
      if (first == nullptr) first = point;
    }
    if (first == nullptr) return;
    first->mSelected = true;
    first->mHovered = true;
    screen.mHovered = first;
    for (int i = 0; i < 50; ++i) {
      map->KeepBusy();
      screen.Update();
    }
    ok = true;
  }
  ~DeviceMap() {
    map.reset();
    Wexo::DeleteEmitterTemplates();
  }
  DeviceMap(const DeviceMap&) = delete;
  DeviceMap& operator=(const DeviceMap&) = delete;

  wexo_bench::Device3D device;
  std::unique_ptr<Wexo::MemoryImage> texture;
  std::unique_ptr<GeneratedWorldMap> map;
  bool ok = false;
};

void BM_WorldMapDraw(benchmark::State& state) {
  DeviceMap d;
  if (!d.ok) {
    state.SkipWithError("the map could not be set up on the software 3D device");
    return;
  }
  for (auto _ : state) d.device.Frame([&] { d.map->screen->Draw(&d.device.ScreenGraphics()); });
}
BENCHMARK(BM_WorldMapDraw)->Unit(benchmark::kMicrosecond);

void BM_WorldMapQuadsDirect(benchmark::State& state) {
  DeviceMap d;
  if (!d.ok) {
    state.SkipWithError("the map could not be set up on the software 3D device");
    return;
  }
  // The quads and the sparks; the star rows' blits are the map's own cost.
  wexo_bench::PaintCapture capture(800, 600, false);
  Wexo::Graphics captureGraphics(&capture);
  d.map->screen->Draw(&captureGraphics);
  Wexo::Image& screen = *d.device.ScreenGraphics().mDestImage;
  for (auto _ : state) d.device.Frame([&] { capture.Replay(screen); });
  state.counters["paints"] = static_cast<double>(capture.Count());
}
BENCHMARK(BM_WorldMapQuadsDirect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
