#pragma once
// An image that may live on a display surface. Without a surface layer it is a memory image
// whose surface lock is counted, so callers can pair their locks as they will with surfaces.

#include "graphics/MemoryImage.h"

namespace Wexo {

class DDInterface;

class DDImage : public MemoryImage {
 public:
  explicit DDImage(DDInterface* display);
  ~DDImage() override;
  DDImage(const DDImage&) = delete;
  DDImage& operator=(const DDImage&) = delete;

  // Counted: a nested call only raises the count. False for the screen image that the 3D
  // renderer draws on.
  bool LockSurface();
  bool UnlockSurface();

  DDInterface* mDDInterface;
  int mLockCount = 0;
  bool mWantsSurface = false;
};

}  // namespace Wexo
