/*
 * Builds an image of the given size and counts each lock attempt, even one set to fail.
 */
#include "tests/support/widgets/FakeSurfaceImage.h"

namespace Wexo::testing {

FakeSurfaceImage::FakeSurfaceImage(int width, int height) : MemoryImage(nullptr) {
  Create(width, height);
}

bool FakeSurfaceImage::LockSurface() {
  ++mLocks;
  return mLockResult;
}

bool FakeSurfaceImage::UnlockSurface() {
  ++mUnlocks;
  return true;
}

}  // namespace Wexo::testing
