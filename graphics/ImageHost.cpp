/*
 * Defines the global host pointer, null until something sets it, and default answers that yield no
 * image and show nothing.
 */
#include "graphics/ImageHost.h"

namespace Wexo {

ImageHost* gImageHost = nullptr;

PooledImageHandle ImageHost::AcquirePooledImage(const std::string&, const std::string&,
                                                bool& isNew) {
  isNew = false;
  return PooledImageHandle();
}

Image* ImageHost::DuplicateImage(Image*) { return nullptr; }

void ImageHost::ShowErrorPopupA(const std::string&) {}

}  // namespace Wexo
