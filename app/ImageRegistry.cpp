// The application's two image collections: the set of every live memory image, walked around
// display changes, and the shared images handed out per (path, variant) with counted handles.
// Both change under the display lock because the loading thread creates images while the main
// thread draws.

#include <memory>

#include "app/WexoAppBase.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "platform/w32/sync.h"
#include "formats/ImageLib.h"

namespace Wexo {

namespace {

class LockGuard {
 public:
  explicit LockGuard(w32::CRITICAL_SECTION* lock) : lock_(lock) { w32::EnterCriticalSection(lock_); }
  ~LockGuard() { w32::LeaveCriticalSection(lock_); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  w32::CRITICAL_SECTION* lock_;
};

}  // namespace

w32::CRITICAL_SECTION* WexoAppBase::ImageLock() {
  return display != nullptr ? &display->mCritSect.mCriticalSection : &critSect_.mCriticalSection;
}

void WexoAppBase::RegisterImage(MemoryImage* image) {
  LockGuard lock(ImageLock());
  images_.insert(image);
}

void WexoAppBase::UnregisterImage(MemoryImage* image) {
  // The texture pieces go under the same lock: images die on the loading thread too, and the
  // display's texture bookkeeping is shared with the main thread's drawing.
  LockGuard lock(ImageLock());
  // A display image leaves at the start of its own destructor; the memory image's destructor
  // then finds nothing left to do.
  if (images_.erase(image) == 0) return;
  ReleaseImageTextures(image);
}

void WexoAppBase::ReleaseImageTextures(MemoryImage* image) {
  if (display != nullptr) display->ReleaseImageTextures(image);
}

bool WexoAppBase::CopyTexturesToBits(MemoryImage* image) {
  return display != nullptr && display->mD3DInterface != nullptr &&
         display->mD3DInterface->CopyTexturesToBits(image);
}

void WexoAppBase::EndScene() {
  if (display != nullptr && display->mD3DInterface != nullptr) display->mD3DInterface->EndScene();
}

bool WexoAppBase::IsHardwareDrawing() { return display != nullptr && display->mIs3D; }

NativeDisplay* WexoAppBase::GetNativeDisplay() { return display; }

bool WexoAppBase::IsScreenSurfaceImage(const Image* image) {
  return display != nullptr && display->mIs3D && image != nullptr &&
         image == display->GetBackBufferImage();
}

// The walks hold the lock throughout: the loading thread may be creating or deleting images
// while the main thread reopens the display.
void WexoAppBase::ReleaseImageSurfaces() {
  LockGuard lock(ImageLock());
  for (MemoryImage* image : images_) image->DropDisplayCopies();
}

void WexoAppBase::RebuildImageSurfaces() {
  LockGuard lock(ImageLock());
  for (MemoryImage* image : images_) image->Regenerate();
}

void WexoAppBase::PurgeImageData() {
  LockGuard lock(ImageLock());
  for (MemoryImage* image : images_) image->FreeDerivedData();
}

std::size_t WexoAppBase::CountRegisteredImages() {
  LockGuard lock(ImageLock());
  return images_.size();
}

PooledImageHandle WexoAppBase::AcquirePooledImage(const std::string& path,
                                                  const std::string& variant, bool& isNew) {
  PooledImageHandle handle;
  PooledImage* entry = nullptr;
  {
    LockGuard lock(ImageLock());
    auto [it, inserted] = sharedImages_.try_emplace(std::make_pair(path, variant));
    entry = &it->second;
    handle = entry;
    isNew = inserted;
  }
  if (!isNew) return handle;

  // Loaded outside the lock so the main thread keeps drawing; whoever asks for the same key
  // meanwhile gets the entry still without its image.
  Image* image = nullptr;
  if (!path.empty() && path[0] == '!') {
    image = new DDImage(display);
  } else {
    image = GetImage(path, false);
  }
  entry->mImage.store(image);
  return handle;
}

PooledImage* WexoAppBase::FindPooledImage(const std::string& path, const std::string& variant) {
  LockGuard lock(ImageLock());
  auto it = sharedImages_.find(std::make_pair(path, variant));
  return it != sharedImages_.end() ? &it->second : nullptr;
}

void WexoAppBase::RequestPooledImagePrune() { pruneShared_ = true; }

void WexoAppBase::PrunePooledImages() {
  // One flag test per update unless a handle was released.
  if (!pruneShared_) return;
  LockGuard lock(ImageLock());
  pruneShared_ = false;
  for (auto it = sharedImages_.begin(); it != sharedImages_.end();) {
    if (it->second.mRefCount == 0) {
      delete it->second.mImage.exchange(nullptr);
      it = sharedImages_.erase(it);
    } else {
      ++it;
    }
  }
}

Image* WexoAppBase::GetImage(const std::string& path, bool commit) {
  std::unique_ptr<ImageLib::Image> loaded(ImageLib::LoadAnyImage(path, true));
  if (loaded == nullptr) return nullptr;
  // The new image is in the image set from its construction on, so a walk on the main thread
  // must not meet it half filled.
  LockGuard lock(ImageLock());
  auto* image = new DDImage(display);
  image->mFilePath = path;
  image->SetPixels(loaded->mBits, loaded->mWidth, loaded->mHeight, commit);
  return image;
}

Image* WexoAppBase::DuplicateImageRect(Image* image, const Rect& rect) {
  if (image == nullptr) return nullptr;
  LockGuard lock(ImageLock());
  auto* copy = new DDImage(display);
  copy->Create(rect.mWidth, rect.mHeight);
  {
    Graphics g(copy);
    g.DrawImage(image, -rect.mX, -rect.mY);
  }
  copy->CopyLayoutFrom(*image);
  return copy;
}

Image* WexoAppBase::DuplicateImage(Image* image) {
  if (image == nullptr) return nullptr;
  return DuplicateImageRect(image, Rect(0, 0, image->mWidth, image->mHeight));
}

bool WexoAppBase::HasDisplaySurface(MemoryImage* image) {
  auto* displayImage = dynamic_cast<DDImage*>(image);
  return displayImage != nullptr && displayImage->mSurface != nullptr;
}

void WexoAppBase::SetWantsDisplaySurface(MemoryImage* image) {
  if (auto* displayImage = dynamic_cast<DDImage*>(image)) displayImage->mWantDDSurface = true;
}

void WexoAppBase::LoadResourceIndex(const std::string& path) {
  if (!resourceManager->ParseManifestFile(path)) ReportResourceFailure(true);
}

void WexoAppBase::ReportResourceFailure(bool exit) {
  ShowFatalError(resourceManager->GetFailureText());
  if (exit) ExitNow(1);
}

}  // namespace Wexo
