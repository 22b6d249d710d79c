#pragma once
// A memory image that also answers as a display surface, counting locks and unlocks.

#include "graphics/ImageSurface.h"
#include "graphics/MemoryImage.h"

namespace Wexo::testing {

class FakeSurfaceImage : public MemoryImage, public ImageSurface {
 public:
  int mLocks = 0;
  int mUnlocks = 0;
  bool mLockResult = true;

  FakeSurfaceImage(int width, int height);

  ImageSurface* GetImageSurface() override { return this; }

  bool HasSurface() override { return true; }
  int GetLockCount() const override { return mLocks - mUnlocks; }
  bool LockSurface() override;
  bool UnlockSurface() override;
  bool UnlockRaw() override { return true; }
  w32::HRESULT LockRaw() override { return 0; }
  w32::HDC GetSurfaceDC() override { return nullptr; }
  void ReleaseSurfaceDC(w32::HDC) override {}
  void FreeMemoryBits() override {}
};

}  // namespace Wexo::testing
