// Program entry. Until the game's own application object exists, the entry runs a small
// application whose one widget fills the screen with a colour that changes every update.

#include <memory>

#include "app/CrashReporter.h"
#include "app/WexoAppBase.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/SoftwareTriangles.h"
#include "platform/w32/user.h"
#include "swtri/SoftwareTriangleStrip.h"
#include "swtri/TriangleRasterizers.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace {

// The crash reporter watches the whole run: installed before anything else starts, and the
// previous handler put back when the program ends.
struct CrashHandlerScope {
  CrashHandlerScope() { Wexo::InstallCrashHandler(); }
  ~CrashHandlerScope() { Wexo::RemoveCrashHandler(); }
} gCrashHandlerScope;

w32::HINSTANCE gInstance = nullptr;
w32::HCURSOR gArrowCursor = nullptr;

class ColourCycleWidget : public Wexo::Widget {
 public:
  void Update() override {
    Widget::Update();
    step_ = (step_ + 1) % 768;
    Invalidate();
  }

  void Draw(Wexo::Graphics* g) override {
    // A slow walk around the colour wheel: one channel rises while the next falls.
    const int ramp = step_ % 256;
    int red = 0, green = 0, blue = 0;
    if (step_ < 256) {
      red = 255 - ramp;
      green = ramp;
    } else if (step_ < 512) {
      green = 255 - ramp;
      blue = ramp;
    } else {
      blue = 255 - ramp;
      red = ramp;
    }
    g->SetColor(Wexo::Color(red, green, blue));
    g->FillRect(0, 0, mWidth, mHeight);
  }

 private:
  int step_ = 0;
};

class PlaceholderApp : public Wexo::WexoAppBase {
 public:
  PlaceholderApp() {
    // Memory images hand their matrix and triangle paints to the software rasterizer.
    Wexo::InitTriangleRasterizerTable();
    Wexo::SetTriangleStripFunction(&Wexo::DrawTriangleStripSoftware);
    title = "Wexo";
    productName = "Wexo";
    registryKey = "Wexo";
  }

  ~PlaceholderApp() override {
    if (Wexo::WidgetManager* manager = GetToolkitWidgetManager()) manager->RemoveWidget(&widget_);
  }

  void PostInitHook() override {
    widget_.Resize(0, 0, width, height);
    if (Wexo::WidgetManager* manager = GetToolkitWidgetManager()) manager->AddWidget(&widget_);
  }

 private:
  ColourCycleWidget widget_;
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
