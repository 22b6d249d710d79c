#pragma once
// Shared images handed out with a reference count, and the handle that holds either a shared
// entry or an unshared image.

#include <atomic>

namespace Wexo {

class Image;

// The loading thread fills and counts entries while the main thread draws with them, so the
// image is published whole and the count changes without a lock.
struct PooledImage {
  std::atomic<Image*> mImage{nullptr};
  std::atomic<int> mRefCount{0};
};

class PooledImageHandle {
 public:
  PooledImage* mPooledImage = nullptr;
  Image* mUnsharedImage = nullptr;
  bool mOwnsUnshared = false;

  PooledImageHandle() = default;
  // An unshared image, deleted on release when owned.
  explicit PooledImageHandle(Image* unshared, bool owns = false);
  // Shares the entry (count + 1) and refers to the same unshared image without owning it.
  PooledImageHandle(const PooledImageHandle& other);
  ~PooledImageHandle();

  // Takes only the other's shared entry.
  PooledImageHandle& operator=(const PooledImageHandle& other);
  PooledImageHandle& operator=(PooledImage* pooled);
  PooledImageHandle& operator=(Image* unshared);

  // Drops the unshared image (deleting it when owned) and the shared entry; the last release
  // of an entry asks the application to prune shared images, the image itself stays.
  void Release();

  void SetOwnsUnshared(bool owns) { mOwnsUnshared = owns; }
  Image* GetImage() const;
  Image* GetPooledImage() const;
  operator Image*() const { return GetImage(); }  // NOLINT: handles stand in for images
};

}  // namespace Wexo
