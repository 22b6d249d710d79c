// The display without a DirectDraw layer underneath: the back buffer is a memory image and a
// presentation hands its pixels to the window. The failures of the real display's steps come
// from the display fault switches, so callers' error paths can be driven.

#include "display/DDInterface.h"

#include <bit>

#include "display/DDImage.h"
#include "display/DisplayAppLink.h"
#include "display/DisplayLock.h"
#include "platform/testing/faults_display.h"

namespace Wexo {

bool gD3DRenderTargetFailed = false;
bool gDisplayIsRGBOrder = false;


DDInterface::DDInterface(DisplayAppLink* app) : mApp(app) {}

DDInterface::~DDInterface() {
  Cleanup();
  delete mD3DTester;
}

void DDInterface::Cleanup() {
  DisplayLock lock(mCritSect);
  delete mScreenImage;
  mScreenImage = nullptr;
  for (w32::IDirectDrawSurface** surface : {&mDrawSurface, &mBackBufferSurface, &mPrimarySurface}) {
    if (*surface != nullptr) (*surface)->Release();
    *surface = nullptr;
  }
  if (mDD7 != nullptr) mDD7->Release();
  mDD7 = nullptr;
  if (mDD != nullptr) mDD->Release();
  mDD = nullptr;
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

w32::HRESULT DDInterface::CreateSurface(w32::DDSURFACEDESC2* desc, w32::IDirectDrawSurface** out) {
  DisplayLock lock(mCritSect);
  *out = nullptr;
  w32::HRESULT hr = w32::DD_OK;
  if (mDD7 != nullptr) {
    w32::IDirectDrawSurface7* made = nullptr;
    hr = mDD7->CreateSurface(desc, &made, nullptr);
    if (hr != w32::DD_OK) return hr;
    void* asked = nullptr;
    const w32::HRESULT query = made->QueryInterface(w32::IID_IDirectDrawSurface, &asked);
    made->Release();
    if (query != w32::DD_OK) return query;
    *out = static_cast<w32::IDirectDrawSurface*>(asked);
  } else if (mDD != nullptr) {
    w32::DDSURFACEDESC old{};
    old.dwSize = w32::DDSURFACEDESC_SIZE;
    old.dwFlags = desc->dwFlags;
    old.dwHeight = desc->dwHeight;
    old.dwWidth = desc->dwWidth;
    old.lPitch = desc->lPitch;
    old.dwBackBufferCount = desc->dwBackBufferCount;
    old.dwMipMapCount = desc->dwMipMapCount;
    old.dwAlphaBitDepth = desc->dwAlphaBitDepth;
    old.dwReserved = desc->dwReserved;
    old.lpSurface = desc->lpSurface;
    old.ddpfPixelFormat = desc->ddpfPixelFormat;
    old.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
    hr = mDD->CreateSurface(&old, out, nullptr);
    if (hr != w32::DD_OK) return hr;
  } else {
    return w32::DDERR_NOTINITIALIZED;
  }

  // The display's depth decides whether it can be drawn on at all; while the primary itself is
  // being made, it is the surface just made.
  w32::IDirectDrawSurface* primary = mPrimarySurface;
  if ((desc->ddsCaps.dwCaps & w32::DDSCAPS_PRIMARYSURFACE) != 0) primary = *out;
  if (primary != nullptr) {
    w32::DDSURFACEDESC2 format{};
    format.dwSize = w32::DDSURFACEDESC2_SIZE;
    format.dwFlags = w32::DDSD_PIXELFORMAT;
    if (primary->GetSurfaceDesc(&format) == w32::DD_OK) {
      const w32::DDPIXELFORMAT& pf = format.ddpfPixelFormat;
      gDisplayIsRGBOrder = pf.dwBBitMask < pf.dwGBitMask && pf.dwGBitMask < pf.dwRBitMask;
      if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32) {
        (*out)->Release();
        *out = nullptr;
        return w32::DDERR_INVALIDPIXELFORMAT;
      }
    }
  }
  return hr;
}

void DDInterface::MeasurePixelFormat(const w32::DDPIXELFORMAT& format) {
  mRGBBits = static_cast<int>(format.dwRGBBitCount);
  mRedMask = format.dwRBitMask;
  mGreenMask = format.dwGBitMask;
  mBlueMask = format.dwBBitMask;
  auto measure = [](std::uint32_t mask, int& bits, int& shift) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = 32 - std::countl_zero(mask) - shift;
  };
  measure(mRedMask, mRedBits, mRedShift);
  measure(mGreenMask, mGreenBits, mGreenShift);
  measure(mBlueMask, mBlueBits, mBlueShift);
}

void DDInterface::RegisterSurfaceImage(DDImage* image) {
  DisplayLock lock(mCritSect);
  mDDImageSet.insert(image);
}

void DDInterface::UnregisterSurfaceImage(DDImage* image) {
  DisplayLock lock(mCritSect);
  mDDImageSet.erase(image);
}

}  // namespace Wexo
