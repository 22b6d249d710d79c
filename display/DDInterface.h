#pragma once
// The display: opens the main window's drawing area in a window or full screen, owns the
// back-buffer image every frame is drawn into, presents it, and keeps the software cursor's
// picture and position. The result codes of Init say which step failed.

#include <cstdint>
#include <set>
#include <string>

#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "platform/dx/ddraw.h"
#include "platform/w32/user.h"
#include "resources/CriticalSection.h"
#include "resources/ReducedFraction.h"

namespace Wexo {

class DisplayAppLink;
class DDImage;
class Image;

// Result codes of DDInterface::Init.
enum DisplayResult : int {
  RESULT_OK = 0,
  RESULT_FAIL = 1,
  RESULT_DD_CREATE_FAIL = 2,
  RESULT_SURFACE_FAIL = 3,
  RESULT_EXCLUSIVE_FAIL = 4,
  RESULT_DISPCHANGE_FAIL = 5,
  RESULT_INVALID_COLORDEPTH = 6,
  RESULT_3D_FAIL = 7,
};

// The outcome of the 3D hardware test: why 3D cannot be used, a warning that it may not work
// well (both empty when fine), and whether the stored 3D choice is to be forgotten.
class D3DTester {
 public:
  std::string mFailureReason;
  std::string mWarning;
  bool mEraseIs3DSetting = false;
};

// Set when the 3D scene misbehaved during the run; cleared by a failed presentation.
extern bool gD3DRenderTargetFailed;
// The primary surface's channels run blue lowest, red highest.
extern bool gDisplayIsRGBOrder;

class DDInterface : public NativeDisplay {
 public:
  explicit DDInterface(DisplayAppLink* app);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  int Init(w32::HWND window, bool windowed);
  static std::string ResultName(int result);
  // Presents the back buffer (a part of it, or all of it for null); false on failure.
  bool Redraw(const Rect* area = nullptr);
  DDImage* GetBackBufferImage() { return mScreenImage; }
  void SetVideoMemoryScreen(bool on);
  // True when the picture changed.
  bool SetCursorBitmap(Image* image);
  void SetCursorPos(int x, int y);
  void ReleaseImageTextures(Image* image);
  // Makes a surface on the DirectDraw object (through the older interface when version 7 is
  // missing). A display whose primary surface is neither 16 nor 32 bits per pixel gives no
  // surface and DDERR_INVALIDPIXELFORMAT; DDERR_NOTINITIALIZED without a DirectDraw object.
  w32::HRESULT CreateSurface(w32::DDSURFACEDESC2* desc, w32::IDirectDrawSurface** out);
  // Takes the channel masks, widths and shifts of the display from its primary's format; a
  // mask of 0 leaves that channel's width and shift as they were.
  void MeasurePixelFormat(const w32::DDPIXELFORMAT& format);
  void RegisterSurfaceImage(DDImage* image);
  void UnregisterSurfaceImage(DDImage* image);

  // The DirectDraw object's services the application uses; without one they do nothing.
  bool HasDirectDraw() const { return false; }
  void RestoreDisplayMode() {}
  void FlipToGDISurface() {}
  // Video memory in megabytes (0 without a DirectDraw object).
  int GetAvailableVidMemMb() const { return 0; }

  DisplayAppLink* mApp;
  D3DTester* mD3DTester = nullptr;
  bool mIs3D = false;
  CriticalSection mCritSect;
  bool mInRedraw = false;
  w32::IDirectDraw* mDD = nullptr;
  w32::IDirectDraw7* mDD7 = nullptr;
  w32::IDirectDrawSurface* mPrimarySurface = nullptr;
  w32::IDirectDrawSurface* mBackBufferSurface = nullptr;
  w32::IDirectDrawSurface* mDrawSurface = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  ReducedFraction mAspect;
  int mDesktopWidth = 0;
  int mDesktopHeight = 0;
  ReducedFraction mDesktopAspect;
  int mDisplayWidth = 0;
  int mDisplayHeight = 0;
  ReducedFraction mDisplayAspect;
  Rect mPresentationRect;
  int mFullscreenBits = 0;
  std::uint32_t mRefreshRate = 60;
  std::uint32_t mMillisecondsPerFrame = 16;
  bool mInitialized = false;
  w32::HWND mHWnd = nullptr;
  bool mIsWindowed = false;
  DDImage* mScreenImage = nullptr;
  std::set<DDImage*> mDDImageSet;
  bool mVideoMemoryScreen = false;
  int mCursorWidth = 64;
  int mCursorHeight = 64;
  int mCursorX = 0;
  int mCursorY = 0;
  int mCursorDrawnX = 0;
  int mCursorDrawnY = 0;
  Image* mCursorImage = nullptr;
  float mCursorFrame = 0;
  std::string mErrorString;
  // Presentations so far (the stand-in's record of what reached the window).
  int mPresentCount = 0;

 private:
  void Cleanup();
};

}  // namespace Wexo
