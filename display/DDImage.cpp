#include "display/DDImage.h"

#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"

namespace Wexo {

DDImage::DDImage(DDInterface* display)
    : MemoryImage(display != nullptr ? display->mApp : nullptr), mDDInterface(display) {
  if (mDDInterface != nullptr) {
    EnterCriticalSection(&mDDInterface->mCritSect.mCriticalSection);
    mDDInterface->mDDImageSet.insert(this);
    LeaveCriticalSection(&mDDInterface->mCritSect.mCriticalSection);
  }
}

DDImage::~DDImage() {
  if (mDDInterface != nullptr) {
    EnterCriticalSection(&mDDInterface->mCritSect.mCriticalSection);
    mDDInterface->mDDImageSet.erase(this);
    LeaveCriticalSection(&mDDInterface->mCritSect.mCriticalSection);
  }
}

bool DDImage::LockSurface() {
  if (mDDInterface != nullptr && mDDInterface->mIs3D && mDDInterface->mScreenImage == this) {
    return false;
  }
  ++mLockCount;
  return true;
}

bool DDImage::UnlockSurface() {
  if (mDDInterface != nullptr && mDDInterface->mIs3D && mDDInterface->mScreenImage == this) {
    return false;
  }
  if (mLockCount > 0) --mLockCount;
  return true;
}

}  // namespace Wexo
