// Program entry. Until the game's own application object exists, the entry runs a small
// application whose one widget fills the screen with a colour that changes every update.

#include <cstdint>
#include <memory>

#include "app/WexoAppBase.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/user.h"

namespace {

w32::HINSTANCE gInstance = nullptr;
w32::HCURSOR gArrowCursor = nullptr;

class ColourCycleManager : public Wexo::StandInWidgetManager {
 public:
  bool UpdateAllWidgets() override {
    ++step_;
    return true;
  }

  bool RenderDirtyWidgets() override {
    auto* screen = dynamic_cast<Wexo::MemoryImage*>(screenImage_);
    if (screen == nullptr) return false;
    std::uint32_t* pixels = screen->GetPixels();
    if (pixels == nullptr) return false;
    // A slow walk around the colour wheel: one channel rises while the next falls.
    const std::uint32_t phase = step_ % 768;
    const std::uint32_t ramp = phase % 256;
    std::uint32_t red = 0, green = 0, blue = 0;
    if (phase < 256) {
      red = 255 - ramp;
      green = ramp;
    } else if (phase < 512) {
      green = 255 - ramp;
      blue = ramp;
    } else {
      blue = 255 - ramp;
      red = ramp;
    }
    const std::uint32_t colour = 0xFF000000u | (red << 16) | (green << 8) | blue;
    const long long count =
        static_cast<long long>(screen->GetWidth()) * static_cast<long long>(screen->GetHeight());
    for (long long i = 0; i < count; ++i) pixels[i] = colour;
    screen->OnPixelsChanged();
    return true;
  }

 private:
  std::uint32_t step_ = 0;
};

class PlaceholderApp : public Wexo::WexoAppBase {
 public:
  PlaceholderApp() {
    title = "Wexo";
    productName = "Wexo";
    registryKey = "Wexo";
    SetWidgetManager(std::make_unique<ColourCycleManager>());
  }
};

}  // namespace

int WinMain(w32::HINSTANCE instance, w32::HINSTANCE, char*, int) {
  w32::UseDesktopHost();
  gInstance = instance;
  gArrowCursor = w32::LoadCursorA(nullptr, w32::IDC_ARROW);
  auto* app = new PlaceholderApp();
  app->Init();
  app->Start();
  app->DestroyAndDelete(1);
  return 0;
}
