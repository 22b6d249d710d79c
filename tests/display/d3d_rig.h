#pragma once
// The renderer's tests: a windowed display opened with 3D on a desktop of a chosen format, an
// application that keeps what the renderer stores and whose window can be minimized, memory
// images filled by a function of their coordinates, and reads of the draw surface as 0xRRGGBB.

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "display/TextureGrid.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults.h"
#include "platform/testing/faults_d3d.h"
#include "platform/w32/user.h"
#include "tests/support/display/DisplayFixture.h"

namespace d3d_rig {

namespace wt = w32::testing;

class RendererApp : public display_test::FakeDisplayApp {
 public:
  bool StoreSettingString(const std::string& name, const std::string& text) override {
    settings[name] = text;
    return true;
  }
  // Answered by the window itself, so the tests minimize it as a user would.
  bool IsMinimized() override { return window != nullptr && w32::IsIconic(window); }
  // As the application does: an image leaving takes its texture pieces with it.
  void UnregisterImage(Wexo::MemoryImage* image) override {
    FakeDisplayApp::UnregisterImage(image);
    if (renderer != nullptr) renderer->ReleaseImageTextures(image);
  }
  bool CopyTexturesToBits(Wexo::MemoryImage* image) override {
    return renderer != nullptr && renderer->CopyTexturesToBits(image);
  }

  Wexo::D3DInterface* renderer = nullptr;
  std::map<std::string, std::string> settings;
  w32::HWND window = nullptr;
};

struct TargetFormat {
  const char* name;
  int bits;
  w32::DWORD red, green, blue;
};
inline constexpr TargetFormat kX8R8G8B8{"x8r8g8b8", 32, 0xFF0000, 0xFF00, 0xFF};
inline constexpr TargetFormat kR5G6B5{"r5g6b5", 16, 0xF800, 0x07E0, 0x001F};
inline constexpr TargetFormat kX1R5G5B5{"x1r5g5b5", 16, 0x7C00, 0x03E0, 0x001F};

// A display of width x height in a window of that client size, set up with 3D (unless asked
// not to, so that faults can be installed after the host session first).
class Rig {
 public:
  explicit Rig(const TargetFormat& format = kX8R8G8B8, int width = 320, int height = 240,
               bool open = true)
      : desktop(format.bits, format.red, format.green, format.blue), format_(format) {
    w32::WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &w32::DefWindowProcA;
    windowClass.lpszClassName = "RendererTest";
    w32::RegisterClassA(&windowClass);
    window = w32::CreateWindowExA(0, "RendererTest", "renderer", w32::WS_POPUP | w32::WS_VISIBLE,
                                  0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    app.window = window;
    app.width = width;
    app.height = height;
    app.hardware = true;
    display = std::make_unique<Wexo::DDInterface>(&app);
    app.nativeDisplay = display.get();
    app.renderer = display->mD3DInterface;
    if (open) Open();
  }
  // Opens DirectDraw, a windowed primary and a draw surface the device can render into, as the
  // display's set-up leaves them with 3D, then sets the renderer up; a display result.
  int Open() {
    result = display_test::OpenWindowed3D(*display, window, app.width, app.height);
    return result;
  }
  ~Rig() { Close(); }
  void Close() {
    app.renderer = nullptr;
    app.window = nullptr;
    display.reset();
    if (window != nullptr) w32::DestroyWindow(window);
    window = nullptr;
    Wexo::gD3DLastError.clear();
    Wexo::gD3DRenderTargetFailed = false;
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  Wexo::D3DInterface& renderer() { return *display->mD3DInterface; }

  // The draw surface's pixel as 0xRRGGBB, 16-bit channels widened by bit replication.
  std::uint32_t Pixel(int x, int y) {
    Wexo::D3DInterface& r = renderer();
    r.EndScene();
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    if (display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY,
                                    nullptr) != w32::DD_OK) {
      return 0xDEADBEEF;
    }
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    std::uint32_t value = 0;
    if (format_.bits == 32) {
      value = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    } else {
      const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
      value = (Widen(p, format_.red) << 16) | (Widen(p, format_.green) << 8) |
              Widen(p, format_.blue);
    }
    display->mDrawSurface->Unlock(nullptr);
    return value;
  }

  // Every pixel of the draw surface, as Pixel reads them, row after row.
  std::vector<std::uint32_t> Pixels() {
    std::vector<std::uint32_t> out;
    renderer().EndScene();
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    if (display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY,
                                    nullptr) != w32::DD_OK) {
      return out;
    }
    for (int y = 0; y < app.height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
      for (int x = 0; x < app.width; ++x) {
        if (format_.bits == 32) {
          out.push_back(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF);
        } else {
          const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
          out.push_back((Widen(p, format_.red) << 16) | (Widen(p, format_.green) << 8) |
                        Widen(p, format_.blue));
        }
      }
    }
    display->mDrawSurface->Unlock(nullptr);
    return out;
  }

  // What the target stores for an 8-bit channel value and reads back.
  std::uint32_t Stored(std::uint32_t rgb) const {
    if (format_.bits == 32) return rgb & 0xFFFFFF;
    auto channel = [&](std::uint32_t v, w32::DWORD mask) {
      const int bits = std::popcount(mask);
      const std::uint32_t kept = v >> (8 - bits);
      return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
    };
    return (channel((rgb >> 16) & 0xFF, format_.red) << 16) |
           (channel((rgb >> 8) & 0xFF, format_.green) << 8) | channel(rgb & 0xFF, format_.blue);
  }

  // Clears the target to 0xRRGGBB outside any scene.
  void ClearTo(std::uint32_t rgb) {
    renderer().EndScene();
    renderer().mD3DDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF000000 | rgb, 1.0f, 0);
  }

  wt::NullHostSession host;
  wt::DesktopFormat desktop;
  RendererApp app;
  w32::HWND window = nullptr;
  std::unique_ptr<Wexo::DDInterface> display;
  int result = -1;

 private:
  static std::uint32_t Widen(std::uint32_t p, w32::DWORD mask) {
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t v = (p & mask) >> shift;
    return ((v << (8 - bits)) | (v >> (2 * bits - 8))) & 0xFF;
  }
  TargetFormat format_;
};

// A memory image of the application whose pixel (x, y) is f(x, y).
inline std::unique_ptr<Wexo::MemoryImage> MakeImage(
    Rig& rig, int width, int height, const std::function<std::uint32_t(int, int)>& f) {
  auto image = std::make_unique<Wexo::MemoryImage>(&rig.app);
  image->Create(width, height);
  std::uint32_t* bits = image->GetPixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bits[y * width + x] = f(x, y);
  }
  image->OnPixelsChanged();
  return image;
}

}  // namespace d3d_rig
