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
#include "bench/WorldMapFixture.h"
#include "game/effects/EmitterTemplateTable.h"
#include "game/world/cFolder.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Matrix3x3.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"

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

// Keeps the frame's coloured quads, matrix paints and turned paints in their order, with every
// argument.
class FrameCapture : public Wexo::Image {
 public:
  FrameCapture() {
    mWidth = 800;
    mHeight = 600;
  }
  void PaintColoredTriangles(Wexo::Image* src, const Wexo::QuadVertex* vertices, int triangleCount,
                             const Wexo::Rect& clip, const Wexo::Color& color, int drawMode, float tx, float ty,
                             bool linearBlend) override {
    Paint& paint = paints.emplace_back();
    paint.src = src;
    paint.clip = clip;
    paint.color = color;
    paint.drawMode = drawMode;
    paint.linearBlend = linearBlend;
    paint.tx = tx;
    paint.ty = ty;
    paint.triangles = triangleCount;
    paint.first = vertices_.size();
    vertices_.insert(vertices_.end(), vertices, vertices + 3 * triangleCount);
  }
  void PaintWithMatrix(Wexo::Image* src, float x, float y, const Wexo::Matrix3x3& matrix, const Wexo::Rect& clip,
                       const Wexo::Color& color, int drawMode, const Wexo::Rect& srcRect, bool linearBlend) override {
    Paint& paint = paints.emplace_back();
    paint.src = src;
    paint.clip = clip;
    paint.color = color;
    paint.drawMode = drawMode;
    paint.linearBlend = linearBlend;
    paint.kind = Kind::kMatrix;
    paint.tx = x;
    paint.ty = y;
    paint.matrix = matrix;
    paint.source = srcRect;
  }
  void PaintRotated(Wexo::Image* src, float x, float y, const Wexo::Rect& srcRect, const Wexo::Rect& clip,
                    const Wexo::Color& color, int drawMode, double angle, float centerX, float centerY) override {
    Paint& paint = paints.emplace_back();
    paint.src = src;
    paint.clip = clip;
    paint.color = color;
    paint.drawMode = drawMode;
    paint.kind = Kind::kRotated;
    paint.tx = x;
    paint.ty = y;
    paint.source = srcRect;
    paint.angle = angle;
    paint.centerX = centerX;
    paint.centerY = centerY;
  }
  void Replay(Wexo::Image& dest) const {
    for (const Paint& p : paints) {
      switch (p.kind) {
        case Kind::kTriangles:
          dest.PaintColoredTriangles(p.src, &vertices_[p.first], p.triangles, p.clip, p.color, p.drawMode, p.tx,
                                     p.ty, p.linearBlend);
          break;
        case Kind::kMatrix:
          dest.PaintWithMatrix(p.src, p.tx, p.ty, p.matrix, p.clip, p.color, p.drawMode, p.source, p.linearBlend);
          break;
        case Kind::kRotated:
          dest.PaintRotated(p.src, p.tx, p.ty, p.source, p.clip, p.color, p.drawMode, p.angle, p.centerX, p.centerY);
          break;
      }
    }
  }
  std::size_t Count() const { return paints.size(); }

 private:
  enum class Kind { kTriangles, kMatrix, kRotated };
  struct Paint {
    Kind kind = Kind::kTriangles;
    Wexo::Image* src = nullptr;
    Wexo::Rect clip;
    Wexo::Color color;
    int drawMode = 0;
    bool linearBlend = false;
    float tx = 0;
    float ty = 0;
    int triangles = 0;
    std::size_t first = 0;
    Wexo::Matrix3x3 matrix;
    Wexo::Rect source;
    double angle = 0;
    float centerX = 0;
    float centerY = 0;
  };
  std::vector<Paint> paints;
  std::vector<Wexo::QuadVertex> vertices_;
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
  FrameCapture capture;
  Wexo::Graphics captureGraphics(&capture);
  d.map->screen->Draw(&captureGraphics);
  Wexo::Image& screen = *d.device.ScreenGraphics().mDestImage;
  for (auto _ : state) d.device.Frame([&] { capture.Replay(screen); });
  state.counters["paints"] = static_cast<double>(capture.Count());
}
BENCHMARK(BM_WorldMapQuadsDirect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
