#pragma once
// A display with 3D on over the null host (640 x 480 unless a benchmark asks for another
// size), for benchmarks that draw level objects through gLevelGraphics on the software device;
// and an image that keeps the quads handed to it, so that a benchmark can hand the very same
// vertices to the renderer directly.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchApp.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/TriangleVertex.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/user.h"

namespace wexo_bench {

constexpr int kDeviceWidth = 640;
constexpr int kDeviceHeight = 480;

// Images made on `app` after the device must go before it (declare them later).
class Device3D {
 public:
  explicit Device3D(int width = kDeviceWidth, int height = kDeviceHeight) {
    app.width = width;
    app.height = height;
    w32::WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &w32::DefWindowProcA;
    windowClass.lpszClassName = "Device3DBench";
    w32::RegisterClassA(&windowClass);
    mWindow = w32::CreateWindowExA(0, "Device3DBench", "bench", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0, width,
                                   height, nullptr, nullptr, nullptr, nullptr);
    mDisplay = std::make_unique<Wexo::DDInterface>(&app);
    mDisplay->mIs3D = true;
    if (mDisplay->Init(mWindow, true) != Wexo::RESULT_OK || !mDisplay->mIs3D ||
        mDisplay->mD3DInterface == nullptr || mDisplay->GetBackBufferImage() == nullptr) {
      return;
    }
    app.renderer = mDisplay->mD3DInterface;
    mGraphics = std::make_unique<Wexo::Graphics>(mDisplay->GetBackBufferImage());
  }
  ~Device3D() {
    mGraphics.reset();
    app.renderer = nullptr;
    mDisplay.reset();
    w32::DestroyWindow(mWindow);
  }
  Device3D(const Device3D&) = delete;
  Device3D& operator=(const Device3D&) = delete;

  bool Ok() const { return mGraphics != nullptr; }
  Wexo::D3DInterface& Renderer() { return *mDisplay->mD3DInterface; }
  Wexo::Graphics& ScreenGraphics() { return *mGraphics; }

  // A texture of the given pixels, prepared on the renderer; null when it could not be.
  std::unique_ptr<Wexo::MemoryImage> Texture(const std::vector<std::uint32_t>& pixels, int width, int height,
                                             int rows) {
    auto image = std::make_unique<Wexo::MemoryImage>(&app);
    image->SetPixels(pixels.data(), width, height);
    image->SetRows(rows);
    if (!Renderer().PrepareImage(image.get())) return nullptr;
    return image;
  }

  // One frame: `draw` inside a scene with gLevelGraphics on the screen, then the draw surface
  // locked, as a present would.
  template <typename Draw>
  void Frame(Draw&& draw) {
    Wexo::gLevelGraphics = mGraphics.get();
    Renderer().BeginScene();
    draw();
    Renderer().EndScene();
    Wexo::gLevelGraphics = nullptr;
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    w32::IDirectDrawSurface* target = mDisplay->mDrawSurface;
    target->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr);
    benchmark::DoNotOptimize(desc.lpSurface);
    target->Unlock(nullptr);
  }

  RendererBenchApp app;

 private:
  w32::testing::NullHostSession mHost;
  w32::HWND mWindow = nullptr;
  std::unique_ptr<Wexo::DDInterface> mDisplay;
  std::unique_ptr<Wexo::Graphics> mGraphics;
};

// Keeps the vertices and source image of every quad handed over.
class VertexCapture : public Wexo::Image {
 public:
  VertexCapture() {
    mWidth = kDeviceWidth;
    mHeight = kDeviceHeight;
  }
  void PaintColoredTriangles(Wexo::Image* source, const Wexo::QuadVertex* vertices, int triangleCount,
                             const Wexo::Rect&, const Wexo::Color&, int, float, float, bool) override {
    for (int i = 0; i + 2 <= triangleCount; i += 2) sources.push_back(source);
    captured.insert(captured.end(), vertices, vertices + 3 * triangleCount);
  }
  std::vector<Wexo::QuadVertex> captured;
  // One per quad of six vertices.
  std::vector<Wexo::Image*> sources;
};

}  // namespace wexo_bench
