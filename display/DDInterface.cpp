// The display without a DirectDraw layer underneath: the back buffer is a memory image and a
// presentation hands its pixels to the window. The failures of the real display's steps come
// from the display fault switches, so callers' error paths can be driven.

#include "display/DDInterface.h"

#include "display/DDImage.h"
#include "display/DisplayAppLink.h"
#include "platform/testing/faults_display.h"

namespace Wexo {

bool gD3DRenderTargetFailed = false;

namespace {

class DisplayLock {
 public:
  explicit DisplayLock(CriticalSection& section) : section_(section) {
    EnterCriticalSection(&section_.mCriticalSection);
  }
  ~DisplayLock() { LeaveCriticalSection(&section_.mCriticalSection); }
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

 private:
  CriticalSection& section_;
};

}  // namespace

DDInterface::DDInterface(DisplayAppLink* app) : mApp(app) {}

DDInterface::~DDInterface() {
  Cleanup();
  delete mD3DTester;
}

void DDInterface::Cleanup() {
  DisplayLock lock(mCritSect);
  delete mScreenImage;
  mScreenImage = nullptr;
  mInitialized = false;
}

int DDInterface::Init(w32::HWND window, bool windowed) {
  DisplayLock lock(mCritSect);
  Cleanup();
  mErrorString.clear();
  mHWnd = window;
  mIsWindowed = windowed;
  mWidth = mApp->DisplayWidth();
  mHeight = mApp->DisplayHeight();
  mAspect.Set(mWidth, mHeight);
  mFullscreenBits = mApp->DisplayColorDepth();
  mDesktopWidth = w32::GetSystemMetrics(w32::SM_CXSCREEN);
  mDesktopHeight = w32::GetSystemMetrics(w32::SM_CYSCREEN);
  mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);

  if (w32::testing::DisplayCreateFails()) {
    mErrorString = "DirectDrawCreateEx: DDERR_GENERIC";
    return RESULT_DD_CREATE_FAIL;
  }
  if (!windowed) {
    if (w32::testing::ExclusiveModeRefused()) {
      mErrorString = "SetCooperativeLevel: DDERR_EXCLUSIVEMODEALREADYSET";
      return RESULT_EXCLUSIVE_FAIL;
    }
    if (w32::testing::DisplayModeRefused()) {
      mErrorString = "SetDisplayMode: DDERR_INVALIDMODE";
      return RESULT_DISPCHANGE_FAIL;
    }
  }
  int bits = windowed ? w32::testing::DesktopBitsPerPixel() : 32;
  if (bits != 16 && bits != 32) return RESULT_INVALID_COLORDEPTH;
  if (w32::testing::DisplaySurfaceFails()) {
    mErrorString = "CreateSurface: DDERR_OUTOFVIDEOMEMORY";
    return RESULT_SURFACE_FAIL;
  }

  mRGBBits = 32;
  mRedMask = 0x00FF0000;
  mGreenMask = 0x0000FF00;
  mBlueMask = 0x000000FF;
  mRedBits = mGreenBits = mBlueBits = 8;
  mRedShift = 16;
  mGreenShift = 8;
  mBlueShift = 0;

  mRefreshRate = 60;
  mMillisecondsPerFrame = 1000 / mRefreshRate;
  mApp->SetVSyncBroken(false);
  mDisplayWidth = mWidth;
  mDisplayHeight = mHeight;
  mDisplayAspect = mAspect;
  mPresentationRect = Rect(0, 0, mWidth, mHeight);

  mScreenImage = new DDImage(this);
  mScreenImage->Create(mWidth, mHeight);

  if (!windowed) {
    // The window covers the desktop; the host scales the frame into it.
    w32::SetWindowPos(window, w32::HWND_TOPMOST, 0, 0, mWidth, mHeight, w32::SWP_NOACTIVATE);
  }
  if (mIs3D && w32::testing::Direct3DRefused()) {
    mErrorString = "D3D: device refused";
    return RESULT_3D_FAIL;
  }
  mInitialized = true;
  return RESULT_OK;
}

std::string DDInterface::ResultName(int result) {
  switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
  }
}

bool DDInterface::Redraw(const Rect*) {
  DisplayLock lock(mCritSect);
  if (!mInitialized || mScreenImage == nullptr) return false;
  if (w32::testing::TakeLostPresent()) {
    mErrorString = "Blt: DDERR_SURFACELOST";
    return false;
  }
  mInRedraw = true;
  std::uint32_t* pixels = mScreenImage->GetPixels();
  // A window the desktop does not show (hidden, or not yet shown) has nothing to present to;
  // that is no lost display.
  if (pixels != nullptr) {
    w32::PresentWindowFrame(mHWnd, pixels, mScreenImage->GetWidth(), mScreenImage->GetHeight(),
                            mScreenImage->GetWidth() * 4);
  }
  mCursorDrawnX = mCursorX;
  mCursorDrawnY = mCursorY;
  ++mPresentCount;
  mInRedraw = false;
  return true;
}

void DDInterface::SetVideoMemoryScreen(bool on) { mVideoMemoryScreen = on; }

bool DDInterface::SetCursorBitmap(Image* image) {
  DisplayLock lock(mCritSect);
  bool changed = image != mCursorImage;
  mCursorImage = image;
  return changed;
}

void DDInterface::SetCursorPos(int x, int y) {
  DisplayLock lock(mCritSect);
  if (mInRedraw) return;
  mCursorX = x;
  mCursorY = y;
}

void DDInterface::ReleaseImageTextures(Image*) {}

}  // namespace Wexo
