#pragma once
// The application side a benchmark's display and images need: a 32-bit display of 640 x 480
// unless a benchmark sets another size, with 3D off, settings and demos left out; and the same with 3D on, whose images take
// their renderer textures along when they go.

#include <string>

#include "display/D3DInterface.h"
#include "display/DisplayAppLink.h"
#include "graphics/MemoryImage.h"

namespace wexo_bench {

class BenchApp : public Wexo::DisplayAppLink {
 public:
  void RegisterImage(Wexo::MemoryImage*) override {}
  void UnregisterImage(Wexo::MemoryImage*) override {}
  void ReleaseImageTextures(Wexo::MemoryImage*) override {}
  bool IsHardwareDrawing() override { return false; }
  Wexo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
  bool CopyTexturesToBits(Wexo::MemoryImage*) override { return false; }
  void RequestPooledImagePrune() override {}
  bool IsScreenSurfaceImage(const Wexo::Image*) override { return false; }
  int DisplayWidth() override { return width; }
  int DisplayHeight() override { return height; }
  int DisplayColorDepth() override { return 32; }
  Wexo::ReducedFraction DisplayAspect() override { return {3, 4}; }
  int MinVideoMemoryMb() override { return 6; }
  int RecommendedVideoMemoryMb() override { return 14; }
  bool AllowPageFlip() override { return true; }
  bool SystemDialogShown() override { return false; }
  bool WaitForVSync() override { return false; }
  bool Hardware3DFromSettings() override { return false; }
  void SetVSyncBroken(bool) override {}
  bool StoreSettingString(const std::string&, const std::string&) override { return false; }
  void RecordOrReplayString(std::string&) override {}
  void RecordOrReplayBool(bool&) override {}

  // Read when the display starts; both sizes keep the aspect 4:3.
  int width = 640;
  int height = 480;
};

// The application side of a display with 3D on: images that leave take their textures along.
class RendererBenchApp : public BenchApp {
 public:
  void UnregisterImage(Wexo::MemoryImage* image) override { ReleaseImageTextures(image); }
  void ReleaseImageTextures(Wexo::MemoryImage* image) override {
    if (renderer != nullptr) renderer->ReleaseImageTextures(image);
  }
  bool IsHardwareDrawing() override { return true; }
  bool CopyTexturesToBits(Wexo::MemoryImage* image) override {
    return renderer != nullptr && renderer->CopyTexturesToBits(image);
  }

  Wexo::D3DInterface* renderer = nullptr;
};

}  // namespace wexo_bench
