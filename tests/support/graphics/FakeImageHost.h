#pragma once
// An image host for tests: records what images ask of it and answers from settable values.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "graphics/ImageHost.h"

namespace Wexo::testing {

class FakeImageHost : public ImageHost {
 public:
  // Answers.
  bool mHardwareDrawing = false;
  NativeDisplay* mDisplay = nullptr;
  bool mCopyTexturesResult = false;
  std::uint32_t mCopyTexturesFill = 0;  // written into every pixel when the copy answers true
  const Image* mScreenSurface = nullptr;

  // Records, in call order: "Register", "Unregister", "ReleaseTextures", "CopyTextures",
  // "Prune".
  std::vector<std::string> mCalls;
  std::set<MemoryImage*> mLiveImages;
  int mPruneRequests = 0;

  void RegisterImage(MemoryImage* image) override;
  // Also drops the image's texture pieces, as the application does.
  void UnregisterImage(MemoryImage* image) override;
  void ReleaseImageTextures(MemoryImage* image) override;
  bool IsHardwareDrawing() override { return mHardwareDrawing; }
  NativeDisplay* GetNativeDisplay() override { return mDisplay; }
  bool CopyTexturesToBits(MemoryImage* image) override;
  void RequestPooledImagePrune() override;
  bool IsScreenSurfaceImage(const Image* image) override {
    return image != nullptr && image == mScreenSurface;
  }

  int Count(const std::string& call) const;
};

// Installs a host as gImageHost for one scope.
class ScopedImageHost {
 public:
  explicit ScopedImageHost(ImageHost* host) : mPrevious(gImageHost) { gImageHost = host; }
  ~ScopedImageHost() { gImageHost = mPrevious; }
  ScopedImageHost(const ScopedImageHost&) = delete;
  ScopedImageHost& operator=(const ScopedImageHost&) = delete;

 private:
  ImageHost* mPrevious;
};

}  // namespace Wexo::testing
