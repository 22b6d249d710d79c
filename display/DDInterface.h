#pragma once
// The display: opens DirectDraw on the main window, in a window or full screen, makes the
// surfaces every frame is drawn into and shown through, measures the display's pixel format,
// owns the screen image and the display lock, presents frames and keeps the software cursor's
// picture and position. The result codes of Init say which step failed.

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "display/D3DTester.h"
#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "platform/dx/ddraw.h"
#include "platform/w32/user.h"
#include "base/CriticalSection.h"
#include "base/ReducedFraction.h"

namespace Wexo {

class D3DInterface;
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

// Set when the 3D scene misbehaved during the run; cleared by a failed presentation.
extern bool gD3DRenderTargetFailed;
// The primary surface's channels run blue lowest, red highest.
extern bool gDisplayIsRGBOrder;

// Whether aspect b is narrower than aspect a, in integer arithmetic; false for a zero
// denominator.
bool IsAspectNarrower(const ReducedFraction& a, const ReducedFraction& b);

// A surface description asking for a surface of this size with these capabilities.
w32::DDSURFACEDESC2 SizedSurfaceDesc(int width, int height, w32::DWORD caps);

class DDInterface : public NativeDisplay {
 public:
  explicit DDInterface(DisplayAppLink* app);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  // Rebuilds the display from nothing; a DisplayResult.
  int Init(w32::HWND window, bool windowed);
  static std::string ResultName(int result);
  // True when the result is a failure; the error text then names the step and the error.
  bool CheckResult(const char* step, w32::HRESULT result);
  // Presents the frame (a part of it, or all of it for null); false on failure.
  bool Redraw(const Rect* area = nullptr);
  DDImage* GetBackBufferImage() { return mScreenImage; }
  void SetVideoMemoryScreen(bool on);
  // True when the picture changed.
  bool SetCursorBitmap(Image* image);
  void SetCursorPos(int x, int y);
  void ReleaseImageTextures(Image* image);
  // The 3D hardware test, at most once per display; true when it ran.
  bool RunD3DTest(w32::HWND window);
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
  bool HasDirectDraw() const { return mDD != nullptr; }
  void RestoreDisplayMode();
  void FlipToGDISurface();
  // Video memory in megabytes (0 without a DirectDraw 7 object).
  int GetAvailableVidMemMb() const;

  DisplayAppLink* mApp;
  D3DInterface* mD3DInterface = nullptr;
  D3DTester* mD3DTester = nullptr;
  bool mIs3D = false;
  CriticalSection mCritSect;
  std::atomic<bool> mInRedraw{false};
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
  bool mAspectCorrected = false;
  int mDisplayWidth = 0;
  int mDisplayHeight = 0;
  ReducedFraction mDisplayAspect;
  Rect mPresentationRect;
  int mFullscreenBits = 0;
  std::uint32_t mRefreshRate = 60;
  std::uint32_t mMillisecondsPerFrame = 16;
  // Channel sums saturated at the channel's maximum, indexed by a + b.
  std::vector<std::int32_t> mRedAddTable;
  std::vector<std::int32_t> mGreenAddTable;
  std::vector<std::int32_t> mBlueAddTable;
  bool mInitialized = false;
  w32::HWND mHWnd = nullptr;
  bool mIsWindowed = false;
  DDImage* mScreenImage = nullptr;
  std::set<DDImage*> mDDImageSet;
  bool mVideoMemoryScreen = false;
  int mCursorWidth = 64;
  int mCursorHeight = 64;
  // The position last asked for; the cursor thread writes it before it takes the lock.
  std::atomic<int> mCursorX{0};
  std::atomic<int> mCursorY{0};
  int mCursorDrawnX = 0;
  int mCursorDrawnY = 0;
  Image* mCursorImage = nullptr;
  float mCursorFrame = 0;
  bool mHasOldCursorArea = false;
  w32::IDirectDrawSurface* mOldCursorArea = nullptr;
  w32::IDirectDrawSurface* mNewCursorArea = nullptr;
  DDImage* mOldCursorAreaImage = nullptr;
  DDImage* mNewCursorAreaImage = nullptr;
  std::string mErrorString;
  // The aspect the windowed log line reports for the window.
  ReducedFraction mWindowAspect{4, 3};
  // Presentations that reached the window.
  int mPresentCount = 0;

 private:
  void Cleanup();
  // The cursor steps, with the display lock held. The cursor is composed in the new cursor
  // area and blitted onto the target, so the screen image's own pixels never carry it.
  void DrawCursor(w32::IDirectDrawSurface* target, bool screenCoordinates);
  void RestoreCursorArea(w32::IDirectDrawSurface* target);
  // Moves the cursor on the screen from its drawn position to (x, y): the old place is put
  // back, the new one saved and drawn, where the two overlap without showing the background.
  void MoveCursor(w32::IDirectDrawSurface* target, int x, int y);
  // Draws the cursor picture into an area image at x, y; an animated picture steps to its next
  // tile first unless `advance` is off.
  void PaintCursorImage(DDImage* area, int x, int y, bool advance = true);
  int InitSteps(w32::HWND window, bool windowed);
  // The draw surface and the clipper, shared by both paths; 0 or a result code.
  int CreateDrawSurfaceAndClipper(const char* surfaceStep, const char* clipperStep);
};

}  // namespace Wexo
