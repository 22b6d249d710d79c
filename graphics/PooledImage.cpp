#include "graphics/PooledImage.h"

#include "graphics/Image.h"
#include "graphics/ImageHost.h"

namespace Wexo {

PooledImageHandle::PooledImageHandle(Image* unshared, bool owns)
    : mUnsharedImage(unshared), mOwnsUnshared(owns) {}

PooledImageHandle::PooledImageHandle(const PooledImageHandle& other)
    : mPooledImage(other.mPooledImage), mUnsharedImage(other.mUnsharedImage) {
  if (mPooledImage != nullptr) ++mPooledImage->mRefCount;
}

PooledImageHandle::~PooledImageHandle() { Release(); }

PooledImageHandle& PooledImageHandle::operator=(const PooledImageHandle& other) {
  // Counting the new entry up before releasing keeps a self-assignment from dropping the
  // count to 0 on the way.
  PooledImage* pooled = other.mPooledImage;
  if (pooled != nullptr) ++pooled->mRefCount;
  Release();
  mPooledImage = pooled;
  return *this;
}

PooledImageHandle& PooledImageHandle::operator=(PooledImage* pooled) {
  if (pooled != nullptr) ++pooled->mRefCount;
  Release();
  mPooledImage = pooled;
  return *this;
}

PooledImageHandle& PooledImageHandle::operator=(Image* unshared) {
  if (unshared != nullptr && unshared == mUnsharedImage) {
    // The image already held: releasing it first would delete what is being assigned.
    const bool owns = mOwnsUnshared;
    mUnsharedImage = nullptr;
    mOwnsUnshared = false;
    Release();
    mUnsharedImage = unshared;
    mOwnsUnshared = owns;
    return *this;
  }
  Release();
  mUnsharedImage = unshared;
  return *this;
}

void PooledImageHandle::Release() {
  if (mOwnsUnshared) delete mUnsharedImage;
  mUnsharedImage = nullptr;
  // Ownership went with the image: an unshared image assigned later belongs to the caller.
  mOwnsUnshared = false;
  if (mPooledImage != nullptr) {
    if (--mPooledImage->mRefCount == 0 && gImageHost != nullptr)
      gImageHost->RequestPooledImagePrune();
    mPooledImage = nullptr;
  }
}

Image* PooledImageHandle::GetImage() const {
  if (mUnsharedImage != nullptr) return mUnsharedImage;
  return mPooledImage != nullptr ? mPooledImage->mImage.load() : nullptr;
}

Image* PooledImageHandle::GetPooledImage() const {
  return mPooledImage != nullptr ? mPooledImage->mImage.load() : nullptr;
}

}  // namespace Wexo
