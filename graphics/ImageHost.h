#pragma once
// What memory images and the drawing context need from the application and its display,
// which live above the drawing layer. The application implements it and sets gImageHost.

#include <string>

#include "graphics/PooledImage.h"
#include "platform/w32/user.h"

namespace Wexo {

class Image;
class MemoryImage;
class NativeDisplay;

class ImageHost {
 public:
  virtual ~ImageHost() = default;

  // The set of live images, kept so display copies can be freed or rebuilt around display
  // changes. Unregistering also releases the image's texture pieces.
  virtual void RegisterImage(MemoryImage* image) = 0;
  virtual void UnregisterImage(MemoryImage* image) = 0;
  virtual void ReleaseImageTextures(MemoryImage* image) = 0;
  virtual bool IsHardwareDrawing() = 0;
  // The display's pixel format, or null while there is no display.
  virtual NativeDisplay* GetNativeDisplay() = 0;
  // Copies the image's texture pieces back into its (just allocated) pixel buffer when they
  // match its current pixels; false leaves the buffer alone.
  virtual bool CopyTexturesToBits(MemoryImage* image) = 0;
  // Asks for shared images no longer referenced to be pruned at the next update.
  virtual void RequestPooledImagePrune() = 0;
  // True for the display image the hardware renderer draws on.
  virtual bool IsScreenSurfaceImage(const Image* image) = 0;

  // Used by the fonts; the defaults answer as an application without a window or display.
  // The main window, whose DC measures system fonts; null when there is none.
  virtual w32::HWND GetMainWindow() { return nullptr; }
  // The shared image of (path, variant), loaded on first request; isNew tells whether this
  // call made the entry. The handle holds no image when the file cannot be loaded.
  virtual PooledImageHandle AcquirePooledImage(const std::string& path,
                                               const std::string& variant, bool& isNew);
  // A new display image copying the whole image; the caller owns it. Null when none can be
  // made.
  virtual Image* DuplicateImage(Image* image);
  virtual void ShowErrorPopupA(const std::string& text);
  // Ends the open hardware scene, so that what GDI draws next lands after it.
  virtual void EndScene() {}
};

// A host without an application: images register nowhere, there is no display and no
// hardware drawing. Tools, benchmarks and fuzz targets derive their hosts from it.
class DetachedImageHost : public ImageHost {
 public:
  void RegisterImage(MemoryImage*) override {}
  void UnregisterImage(MemoryImage*) override {}
  void ReleaseImageTextures(MemoryImage*) override {}
  bool IsHardwareDrawing() override { return false; }
  NativeDisplay* GetNativeDisplay() override { return nullptr; }
  bool CopyTexturesToBits(MemoryImage*) override { return false; }
  void RequestPooledImagePrune() override {}
  bool IsScreenSurfaceImage(const Image*) override { return false; }
};

// The application, or null (then images register nowhere and there is no display).
extern ImageHost* gImageHost;

}  // namespace Wexo
