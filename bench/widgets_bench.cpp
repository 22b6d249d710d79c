// The widget tree's hot walks beside the plainest code doing the same work:
// - the update walk of a 3-level tree of 1000 widgets against calling the same widgets'
//   Update from a vector behind the same once-per-tick guard (aim: within 2.5x);
// - hit testing 4096 points among 200 top-level widgets against a front-to-back scan of the
//   same rectangles, both giving the point in the hit's coordinates (aim: within 2x);
// - drawing 50 dirty 64 x 64 widgets that fill their rectangles into a 640 x 480 screen
//   against the same 50 fills on one Graphics (aim: within 1.2x).
// Each reports the heap allocations per iteration; the update walk and the hit test make none.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace {

std::atomic<long long> gAllocations{0};

}  // namespace

// The replacements stay out of line like the library's own: inlined into a caller, their
// malloc() and free() would meet the other side's operator new or delete there and read to the
// compiler as mismatched pairs.
[[gnu::noinline]] void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace Wexo {
namespace {

class TickWidget : public Widget {
 public:
  long long mTicks = 0;
  void Update() override { ++mTicks; }
};

class FillWidget : public Widget {
 public:
  void Draw(Graphics* g) override {
    g->SetColor(Color(200, 100, 50, 255));
    g->FillRect(0, 0, mWidth, mHeight);
  }
};

void ReportAllocations(benchmark::State& state, long long before) {
  state.counters["allocs_per_iter"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

struct UpdateTree {
  WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<TickWidget>> widgets;

  UpdateTree() {
    for (int a = 0; a < 10; ++a) {
      TickWidget* top = Make();
      for (int b = 0; b < 9; ++b) {
        TickWidget* mid = Make();
        for (int c = 0; c < 10; ++c) mid->AddWidget(Make());
        top->AddWidget(mid);
      }
      manager.AddWidget(top);
    }
  }
  ~UpdateTree() {
    for (auto& w : widgets) w->mChildren.clear();
    manager.mChildren.clear();
  }
  TickWidget* Make() {
    widgets.push_back(std::make_unique<TickWidget>());
    widgets.back()->Resize(0, 0, 10, 10);
    return widgets.back().get();
  }
};

void BM_UpdateAllWidgets(benchmark::State& state) {
  UpdateTree tree;
  const long long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(tree.manager.UpdateAllWidgets());
  ReportAllocations(state, before);
}
BENCHMARK(BM_UpdateAllWidgets);

void BM_UpdateFlatVector(benchmark::State& state) {
  UpdateTree tree;
  std::vector<Widget*> flat;
  for (auto& w : tree.widgets) flat.push_back(w.get());
  std::uint32_t count = 0;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    ++count;
    // The guard that keeps any widget from updating twice in one tick, as the walk does.
    for (Widget* w : flat) {
      if (w->mLastUpdateCount != count) {
        w->mLastUpdateCount = count;
        w->Update();
      }
    }
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_UpdateFlatVector);

struct HitScene {
  WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<Widget>> widgets;
  std::vector<Rect> rects;
  std::vector<Point> points;

  HitScene() {
    manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
      const Rect r(static_cast<int>(random() % 600), static_cast<int>(random() % 440),
                   8 + static_cast<int>(random() % 40), 8 + static_cast<int>(random() % 40));
      widgets.push_back(std::make_unique<Widget>());
      widgets.back()->Resize(r.mX, r.mY, r.mWidth, r.mHeight);
      rects.push_back(r);
    }
    for (auto& w : widgets) manager.AddWidget(w.get());
    for (int i = 0; i < 4096; ++i) {
      points.push_back(Point{static_cast<int>(random() % 640), static_cast<int>(random() % 480)});
    }
  }
  ~HitScene() { manager.mChildren.clear(); }
};

void BM_HitTestFindChildAt(benchmark::State& state) {
  HitScene scene;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    for (const Point& p : scene.points) {
      int lx = 0;
      int ly = 0;
      benchmark::DoNotOptimize(scene.manager.HitTest(p.mX, p.mY, &lx, &ly));
      benchmark::DoNotOptimize(lx);
      benchmark::DoNotOptimize(ly);
    }
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_HitTestFindChildAt);

void BM_HitTestLinearScan(benchmark::State& state) {
  HitScene scene;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    for (const Point& p : scene.points) {
      int hit = -1;
      int lx = 0;
      int ly = 0;
      for (int i = static_cast<int>(scene.rects.size()) - 1; i >= 0; --i) {
        const Rect& r = scene.rects[static_cast<std::size_t>(i)];
        if (p.mX >= r.mX && p.mY >= r.mY && p.mX < r.mX + r.mWidth && p.mY < r.mY + r.mHeight) {
          // The hit test gives the point in the widget's own coordinates too.
          hit = i;
          lx = p.mX - r.mX;
          ly = p.mY - r.mY;
          break;
        }
      }
      benchmark::DoNotOptimize(hit);
      benchmark::DoNotOptimize(lx);
      benchmark::DoNotOptimize(ly);
    }
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_HitTestLinearScan);

struct RenderScene {
  MemoryImage screen{nullptr};
  WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<FillWidget>> widgets;

  RenderScene() {
    screen.Create(640, 480);
    manager.mScreenImage = &screen;
    manager.Init(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480));
    for (int i = 0; i < 50; ++i) {
      widgets.push_back(std::make_unique<FillWidget>());
      widgets.back()->Resize((i % 10) * 60, (i / 10) * 80, 64, 64);
      manager.AddWidget(widgets.back().get());
    }
  }
  ~RenderScene() { manager.mChildren.clear(); }
};

void BM_RenderDirtyWidgets(benchmark::State& state) {
  RenderScene scene;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    for (auto& w : scene.widgets) w->mDirty = true;
    benchmark::DoNotOptimize(scene.manager.RenderDirtyWidgets());
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_RenderDirtyWidgets);

void BM_RenderDirectFills(benchmark::State& state) {
  RenderScene scene;
  const long long before = gAllocations.load();
  for (auto _ : state) {
    Graphics g(&scene.screen);
    for (auto& w : scene.widgets) {
      g.SetColor(Color(200, 100, 50, 255));
      g.FillRect(w->mX, w->mY, w->mWidth, w->mHeight);
    }
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_RenderDirectFills);

}  // namespace
}  // namespace Wexo

BENCHMARK_MAIN();
