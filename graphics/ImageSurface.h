#pragma once
// What GDI text drawing and the screen lock need of an image that lives on a display surface.
// Display images answer it; memory images have none.

#include "platform/w32/gdi.h"

namespace Wexo {

class ImageSurface {
 public:
  virtual ~ImageSurface() = default;

  // The image has a surface, or can make one from its pixels now.
  virtual bool HasSurface() = 0;
  // Above 0 while the surface is locked for pixel access.
  virtual int GetLockCount() const = 0;
  // Counted: a nested lock only raises the count.
  virtual bool LockSurface() = 0;
  virtual bool UnlockSurface() = 0;
  // The surface's own unlock and lock, leaving the count alone; the lock waits for the device
  // and returns its result code (DD_OK, DDERR_WASSTILLDRAWING, ...).
  virtual bool UnlockRaw() = 0;
  virtual w32::HRESULT LockRaw() = 0;
  // A DC drawing onto the surface, or null when the surface cannot give one.
  virtual w32::HDC GetSurfaceDC() = 0;
  virtual void ReleaseSurfaceDC(w32::HDC dc) = 0;
  // Drops the memory-side pixel buffers, rebuilt from the surface when next needed.
  virtual void FreeMemoryBits() = 0;
};

}  // namespace Wexo
