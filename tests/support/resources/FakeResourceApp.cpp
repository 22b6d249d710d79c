/*
 * Fakes the sound slots and the image pool behind the resource manager, recording what was asked
 * of them. Pool entries are made on first request and found again by path and variant. The pool
 * owns its entries and their images until the app is destroyed, while an image from a direct
 * GetImage call is left to the caller.
 */
#include "tests/support/resources/FakeResourceApp.h"

#include <memory>

#include "graphics/MemoryImage.h"
#include "formats/ImageLib.h"
#include "base/StringUtils.h"

namespace Wexo::testing {

bool FakeSoundManager::LoadSoundFile(int id, const std::string& fileName) {
  mCalls.push_back("load " + std::to_string(id) + " " + fileName);
  // A failed load is still logged, and the slot keeps whatever it held before.
  if (mMissing.count(fileName) != 0) return false;
  mLoaded[id] = fileName;
  return true;
}

void FakeSoundManager::FreeSound(int id) {
  mCalls.push_back("free " + std::to_string(id));
  mLoaded.erase(id);
}

bool FakeSoundManager::SetSlotVolume(int id, double volume) {
  mCalls.push_back(FormatString("volume %d %g", id, volume));
  return true;
}

bool FakeSoundManager::SetSlotPan(int id, int pan) {
  mCalls.push_back(FormatString("pan %d %d", id, pan));
  return true;
}

int FakeSoundManager::FirstFreeSlot() {
  // Gives the lowest gap: with slots 0, 1 and 3 loaded it returns 2.
  for (int id = 0; id < mSlotCount; ++id) {
    if (mLoaded.count(id) == 0) return id;
  }
  return -1;
}

FakeResourceApp::~FakeResourceApp() {
  for (auto& [key, pooled] : mPool) {
    delete pooled->mImage;
    delete pooled;
  }
}

PooledImageHandle FakeResourceApp::AcquirePooledImage(const std::string& path,
                                                      const std::string& variant, bool& isNew) {
  PooledImageHandle handle;
  // The reference points into the map, where a missing key has just been inserted as null, so
  // assigning to it fills the entry.
  PooledImage*& pooled = mPool[{path, variant}];
  isNew = pooled == nullptr;
  if (isNew) pooled = new PooledImage();
  handle = pooled;
  if (isNew) {
    // A path starting with '!' gets an empty image and no file is read, so mFilesLoaded does not
    // list it.
    if (!path.empty() && path[0] == '!')
      pooled->mImage = new MemoryImage();
    else
      pooled->mImage = GetImage(path, false);
  }
  return handle;
}

Image* FakeResourceApp::GetImage(const std::string& path, bool commit) {
  std::unique_ptr<ImageLib::Image> loaded(ImageLib::LoadAnyImage(path, true));
  // A file that fails to load is not listed in mFilesLoaded, and a pool entry made for it holds a
  // null image.
  if (loaded == nullptr) return nullptr;
  mFilesLoaded.push_back(path);
  auto* image = new MemoryImage();
  image->mFilePath = path;
  image->SetPixels(loaded->mBits, loaded->mWidth, loaded->mHeight, commit);
  return image;
}

PooledImage* FakeResourceApp::PoolEntry(const std::string& path, const std::string& variant) {
  // Uses find rather than the index operator, so asking about an absent entry does not create one.
  auto it = mPool.find({path, variant});
  return it == mPool.end() ? nullptr : it->second;
}

}  // namespace Wexo::testing
