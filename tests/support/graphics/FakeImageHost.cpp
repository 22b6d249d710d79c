/*
 * Writes each request into mCalls by name, then applies its effect to the image or to the host's
 * own records, so a test can check both the order of calls and the state they leave.
 */
#include "tests/support/graphics/FakeImageHost.h"

#include <algorithm>

#include "graphics/MemoryImage.h"

namespace Wexo::testing {

void FakeImageHost::RegisterImage(MemoryImage* image) {
  mCalls.push_back("Register");
  mLiveImages.insert(image);
}

void FakeImageHost::UnregisterImage(MemoryImage* image) {
  mCalls.push_back("Unregister");
  mLiveImages.erase(image);
  image->mTextureGrid = nullptr;
}

void FakeImageHost::ReleaseImageTextures(MemoryImage* image) {
  mCalls.push_back("ReleaseTextures");
  image->mTextureGrid = nullptr;
}

bool FakeImageHost::CopyTexturesToBits(MemoryImage* image) {
  mCalls.push_back("CopyTextures");
  // Pixels are written only for a true answer and into bits that already exist; an image without
  // bits still gets the true answer.
  if (mCopyTexturesResult && image->mBits != nullptr && image->mWidth > 0 && image->mHeight > 0)
    std::fill(image->mBits,
              image->mBits + static_cast<std::size_t>(image->mWidth) * image->mHeight,
              mCopyTexturesFill);
  return mCopyTexturesResult;
}

void FakeImageHost::RequestPooledImagePrune() {
  mCalls.push_back("Prune");
  ++mPruneRequests;
}

int FakeImageHost::Count(const std::string& call) const {
  return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), call));
}

}  // namespace Wexo::testing
