// Reads the input as a resource manifest, with 3D drawing on and off; only parses, loads nothing.

#include <cstdint>

#include "fuzz/FuzzFiles.h"
#include "resources/ResourceManager.h"

namespace {

// An application that answers only the drawing mode; parsing asks nothing else.
class ParseOnlyApp : public Wexo::ResourceAppLink {
 public:
  explicit ParseOnlyApp(bool hardware) : mHardware(hardware) {}
  Wexo::PooledImageHandle AcquirePooledImage(const std::string&, const std::string&,
                                             bool& isNew) override {
    isNew = false;
    return Wexo::PooledImageHandle();
  }
  Wexo::Image* GetImage(const std::string&, bool) override { return nullptr; }
  Wexo::SoundManager* GetSoundManager() override { return nullptr; }
  bool IsHardwareDrawing() override { return mHardware; }
  bool HasDisplaySurface(Wexo::MemoryImage*) override { return false; }
  void SetWantsDisplaySurface(Wexo::MemoryImage*) override {}

 private:
  bool mHardware;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = wexo_fuzz::WriteInput(data, size, "data.xml");
  for (bool hardware : {false, true}) {
    ParseOnlyApp app(hardware);
    Wexo::ResourceManager manager(&app);
    manager.ParseManifestFile(name);
  }
  return 0;
}
