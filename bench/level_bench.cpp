// The level container on one generated level: 20,000 x 2,000 px, four layers of parallax 0.5,
// 1, 1 and 1.5 holding 2,000 static scenery objects, and 31 animated units (a hero and 30
// enemies) walking 1 px a tick while the camera pans 2 px a tick.
//
// BM_LevelDraw draws the visible members onto a 640 x 480 screen with 3D on; beside it
// BM_LevelQuadsDirect hands the very same vertices straight to Graphics::DrawQuadTexColored, so
// the gap is what the level's walk over its layers and the objects' corner building cost.
// BM_LevelTick runs SetCamera and one Update; beside it BM_UnitCallsOnly makes the 31 units'
// own calls of a tick in phase order, so the gap is the level's bookkeeping (streaming,
// activation, the lists, the particle system).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/Device3D.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cActionUnit.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "game/world/sAnimDesc.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"

namespace {

using namespace Wexo;

constexpr int kLevelWidth = 20000;
constexpr int kLevelHeight = 2000;
constexpr int kSceneryCount = 2000;
constexpr int kUnitCount = 31;
constexpr int kSceneryImages = 8;
constexpr float kCameraStart = -9000;
constexpr float kCameraEnd = 9000;

// A unit that walks right by a pixel each tick and animates.
class WalkingUnit : public cActionUnit {
 public:
  void Update() override {
    cActionUnit::Update();
    mX += 1;
  }
};

std::vector<std::uint32_t> Pixels(std::mt19937& rng, int count) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
  for (std::uint32_t& p : pixels) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  return pixels;
}

// The generated level, its images made by `texture` (pixels, width, height, rows).
struct BenchLevel {
  using TextureMaker = std::function<std::unique_ptr<MemoryImage>(const std::vector<std::uint32_t>&, int, int, int)>;

  explicit BenchLevel(const TextureMaker& texture) {
    InitTrigTables();
    std::mt19937 rng(20261215);
    for (int i = 0; i < kSceneryImages; ++i) images.push_back(texture(Pixels(rng, 64 * 64), 64, 64, 1));
    unitImage = texture(Pixels(rng, 32 * 256), 32, 256, 8);
    for (const auto& image : images) {
      if (image == nullptr) return;
    }
    if (unitImage == nullptr) return;

    level.Reset();
    level.mWidth = kLevelWidth;
    level.mHeight = kLevelHeight;
    level.mProtoCount = kSceneryImages;
    level.mProtos = std::make_unique<cProto[]>(kSceneryImages);
    for (int i = 0; i < kSceneryImages; ++i) level.mProtos[i].mImage = images[static_cast<std::size_t>(i)].get();
    const float parallaxes[4] = {0.5f, 1, 1, 1.5f};
    const char* names[4] = {"sky", "back", "player", "front"};
    for (int j = 0; j < 4; ++j) {
      cProto layerProto(kTypeLayer);
      auto* layer = new cLayer();
      layer->Setup(&level, &layerProto);
      layer->mParallaxX = layer->mParallaxY = parallaxes[j];
      std::snprintf(layer->mName, sizeof layer->mName, "%s", names[j]);
      layer->mIndex = static_cast<std::uint8_t>(j);
      level.mLayers.Push(layer);
    }

    level.mSceneryCount = kSceneryCount;
    level.mScenery = std::make_unique<cInstance[]>(kSceneryCount);
    level.mObjects.Reserve(kSceneryCount + kUnitCount + cLevel::kSpareObjects);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < kSceneryCount; ++i) {
      cInstance& object = level.mScenery[static_cast<std::size_t>(i)];
      object.Setup(&level, &level.mProtos[static_cast<int>(rng() % kSceneryImages)]);
      cLayer* layer = level.mLayers[i % 4];
      const float reach = layer->mParallaxX * kLevelWidth / 2;
      object.mX = (unit(rng) * 2 - 1) * reach;
      object.mY = (unit(rng) * 2 - 1) * 300;
      object.mBoxW = 32 + unit(rng) * 64;
      object.mBoxH = 32 + unit(rng) * 64;
      object.mBoxX = -object.mBoxW / 2;
      object.mBoxY = -object.mBoxH / 2;
      object.mLayer = layer;
      level.mObjects.Push(&object);
    }

    desc.mFrames = 8;
    desc.mTime = 40;
    desc.mImage = unitImage.get();
    desc.mSprX = -16;
    desc.mSprY = -32;
    desc.mBbxs = 32;
    desc.mBbys = 32;
    cProto unitProto(1200);
    unitProto.mFlags = kProtoUnit | kProtoUncelled;
    for (int i = 0; i < kUnitCount; ++i) {
      auto* walker = new WalkingUnit();
      walker->Setup(&level, &unitProto);
      walker->mX = kCameraStart + static_cast<float>(i) * 40;
      walker->mY = 100;
      walker->mLayer = level.mLayers[2];
      // Always active, as the hero and enemies near the player are.
      walker->mTickLimit = 65535;
      walker->SetAnimationTable(&desc);
      walker->PlayAnimation(0, true, false, true);
      level.mObjects.Push(walker);
      units.push_back(walker);
    }
    for (cInstance* object : level.mObjects) object->Init();
    level.PrepareGrids();
    level.ActivateAll();
    level.SetScreen(wexo_bench::kDeviceWidth, wexo_bench::kDeviceHeight, camera);
    ok = true;
  }

  // The camera's next place, back to the start past the end.
  void Pan() {
    camera.mX += 2;
    if (camera.mX > kCameraEnd) camera.mX = kCameraStart;
  }

  std::vector<std::unique_ptr<MemoryImage>> images;
  std::unique_ptr<MemoryImage> unitImage;
  sAnimDesc desc;
  cLevel level{nullptr};
  std::vector<WalkingUnit*> units;
  FPoint camera{kCameraStart, 0};
  bool ok = false;
};

// Images in memory only, for the ticks.
BenchLevel::TextureMaker MemoryTextures(wexo_bench::BenchApp& app) {
  return [&app](const std::vector<std::uint32_t>& pixels, int width, int height, int rows) {
    auto image = std::make_unique<MemoryImage>(&app);
    image->SetPixels(pixels.data(), width, height);
    image->SetRows(rows);
    return image;
  };
}

// The level with images in memory only; skips the benchmark when it could not be built.
struct MemoryLevel {
  explicit MemoryLevel(benchmark::State& state) : bench(MemoryTextures(app)) {
    if (!bench.ok) state.SkipWithError("the level could not be built");
  }
  wexo_bench::BenchApp app;
  BenchLevel bench;
};

void BM_LevelTick(benchmark::State& state) {
  MemoryLevel level(state);
  BenchLevel& bench = level.bench;
  if (!bench.ok) return;
  for (auto _ : state) {
    bench.Pan();
    bench.level.SetCamera(bench.camera);
    bench.level.Update();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelTick);

void BM_UnitCallsOnly(benchmark::State& state) {
  MemoryLevel level(state);
  BenchLevel& bench = level.bench;
  if (!bench.ok) return;
  for (auto _ : state) {
    for (WalkingUnit* unit : bench.units) {
      benchmark::DoNotOptimize(unit->IsInActiveArea());
      unit->Update();
      unit->PreCollide();
    }
    for (WalkingUnit* unit : bench.units) unit->CollideWorld();
    for (WalkingUnit* unit : bench.units) unit->Move();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnitCallsOnly);

// The level on the device with the camera where the scenery is dense enough to fill a screen.
struct DeviceLevel {
  DeviceLevel()
      : bench([this](const std::vector<std::uint32_t>& pixels, int width, int height, int rows) {
          return device.Ok() ? device.Texture(pixels, width, height, rows) : nullptr;
        }) {
    if (bench.ok) bench.level.SetScreen(wexo_bench::kDeviceWidth, wexo_bench::kDeviceHeight, {1000, 0});
  }
  bool Ok() const { return device.Ok() && bench.ok; }

  wexo_bench::Device3D device;
  BenchLevel bench;
};

void BM_LevelDraw(benchmark::State& state) {
  DeviceLevel d;
  if (!d.Ok()) {
    state.SkipWithError("the display could not be set up with 3D");
    return;
  }
  for (auto _ : state) d.device.Frame([&] { d.bench.level.Draw(0, 0); });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelDraw)->Unit(benchmark::kMillisecond);

void BM_LevelQuadsDirect(benchmark::State& state) {
  DeviceLevel d;
  if (!d.Ok()) {
    state.SkipWithError("the display could not be set up with 3D");
    return;
  }
  wexo_bench::VertexCapture capture;
  Graphics captureGraphics(&capture);
  gLevelGraphics = &captureGraphics;
  d.bench.level.Draw(0, 0);
  gLevelGraphics = nullptr;
  d.device.ScreenGraphics().SetTintImages(false);
  d.device.ScreenGraphics().SetDrawMode(DRAWMODE_NORMAL);
  for (auto _ : state) {
    d.device.Frame([&] {
      for (std::size_t i = 0; i < capture.sources.size(); ++i) {
        Graphics::DrawQuadTexColored(capture.sources[i], &capture.captured[6 * i]);
      }
    });
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["quads"] = static_cast<double>(capture.sources.size());
}
BENCHMARK(BM_LevelQuadsDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
