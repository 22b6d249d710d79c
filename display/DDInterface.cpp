/*
 * Opens DirectDraw for a window or a full screen, builds the surfaces a frame passes through,
 * shows finished frames and paints the mouse cursor over them. Init tears down earlier state, then
 * creates the device, primary surface, draw surface, cursor areas and colour tables in that order,
 * since each step uses the ones before it. Drawing goes into the screen image, whose surface is
 * the draw surface or the back buffer, and Redraw blits or flips it to the primary. Between frames
 * SetCursorPos moves the cursor directly on the primary, using background pixels saved by the last
 * cursor drawing. Most entry points that touch surfaces hold mCritSect, and several call each
 * other, so the lock must nest within one thread.
 */
#include "display/DDInterface.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DisplayAppLink.h"
#include "display/DisplayLock.h"
#include "graphics/Graphics.h"
#include "platform/w32/modules.h"
#include "base/DebugOutput.h"
#include "base/DirectXResults.h"
#include "base/StringUtils.h"

namespace Wexo {

bool gD3DRenderTargetFailed = false;
// Refreshed by CreateSurface from the primary surface's masks: true when blue has the lowest bits
// and red the highest, as with masks 0x1F, 0x7E0 and 0xF800.
bool gDisplayIsRGBOrder = false;

namespace {

// Both entry points are looked up in the constructor and stay null if the library or the export is
// absent. InitSteps prefers the Ex version.
w32::LPDIRECTDRAWCREATE gDirectDrawCreate = nullptr;
w32::LPDIRECTDRAWCREATEEX gDirectDrawCreateEx = nullptr;

// The %lu formats need an unsigned long argument; a plain int passed through the variadic call
// would not match.
unsigned long Ul(int value) { return static_cast<unsigned long>(static_cast<unsigned>(value)); }

// Fills a surface with zero bytes through a lock. If the lock fails, the surface keeps its old
// contents and the caller is not told.
void ClearSurface(w32::IDirectDrawSurface* surface) {
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  if (surface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_WRITEONLY, nullptr) !=
      w32::DD_OK) {
    return;
  }
  if (desc.lpSurface != nullptr) {
    // Only the visible bytes of a row are cleared, while the step to the next row is lPitch, which
    // may be larger. A 640 pixel row at 32 bits is 2560 bytes, whatever the pitch.
    const std::size_t rowBytes =
        static_cast<std::size_t>(desc.ddpfPixelFormat.dwRGBBitCount / 8) * desc.dwWidth;
    auto* row = static_cast<std::uint8_t*>(desc.lpSurface);
    for (w32::DWORD y = 0; y < desc.dwHeight; ++y) {
      std::memset(row, 0, rowBytes);
      row += desc.lPitch;
    }
  }
  surface->Unlock(nullptr);
}

// Builds a lookup that caps the sum of two channel values without a branch. For 5 bits max is 31
// and the table has 63 entries, indexes 0 to 62, because 31 + 31 = 62; entry 20 is 20 and entry 40
// is 31. Bits are held to 0..16, and 0 bits gives a single entry of 0.
std::vector<std::int32_t> SaturationTable(int bits) {
  if (bits <= 0 || bits > 16) bits = bits <= 0 ? 0 : 16;
  const std::int32_t max = (std::int32_t{1} << bits) - 1;
  std::vector<std::int32_t> table(static_cast<std::size_t>(2 * max + 1));
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(table.size()); ++i) {
    table[static_cast<std::size_t>(i)] = i < max ? i : max;
  }
  return table;
}

// Turns position and size into edges; right and bottom lie one past the last pixel, as Win32
// rectangles expect.
w32::RECT ToRECT(const Rect& r) {
  return w32::RECT{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

}  // namespace

// dwFlags names the fields that are filled in, so a field added here needs its DDSD flag too. The
// pixel format is left unset, which lets DirectDraw choose the display's own.
w32::DDSURFACEDESC2 SizedSurfaceDesc(int width, int height, w32::DWORD caps) {
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_HEIGHT | w32::DDSD_WIDTH;
  desc.dwWidth = static_cast<w32::DWORD>(width);
  desc.dwHeight = static_cast<w32::DWORD>(height);
  desc.ddsCaps.dwCaps = caps;
  return desc;
}

// True when b is narrower than a, so the argument order matters. For a = 16:9 and b = 4:3 the
// first test gives 4 * 9 / 3 = 12, below 16, hence true; equal ratios give false. A zero
// denominator also gives false, which keeps the divisions valid, and long long keeps the products
// from overflowing.
bool IsAspectNarrower(const ReducedFraction& a, const ReducedFraction& b) {
  if (a.mDenominator == 0 || b.mDenominator == 0) return false;
  const long long an = a.mNumerator, ad = a.mDenominator, bn = b.mNumerator, bd = b.mDenominator;
  return bn * ad / bd < an || bn < an * bd / ad;
}

DDInterface::DDInterface(DisplayAppLink* app) : mApp(app) {
  mD3DInterface = new D3DInterface(this);
  w32::HMODULE module = w32::LoadLibraryA("ddraw.dll");
  gDirectDrawCreate = nullptr;
  gDirectDrawCreateEx = nullptr;
  if (module != nullptr) {
    gDirectDrawCreate =
        reinterpret_cast<w32::LPDIRECTDRAWCREATE>(w32::GetProcAddress(module, "DirectDrawCreate"));
    gDirectDrawCreateEx = reinterpret_cast<w32::LPDIRECTDRAWCREATEEX>(
        w32::GetProcAddress(module, "DirectDrawCreateEx"));
    // The application keeps the module loaded for the program's life.
    w32::FreeLibrary(module);
  }
}

// Cleanup calls into mD3DInterface, so it has to run before that object is deleted. The tester is
// deleted here and not in Cleanup, so it outlives each new Init.
DDInterface::~DDInterface() {
  Cleanup();
  delete mD3DInterface;
  delete mD3DTester;
}

// Releases everything InitSteps made, whether it finished or stopped halfway, and nulls each
// pointer so that a second call does nothing more to it. Users go before what they use: the 3D
// side first, then images before their surfaces, then surfaces before the DirectDraw objects.
void DDInterface::Cleanup() {
  DisplayLock lock(mCritSect);
  mInitialized = false;
  mD3DInterface->Cleanup();
  delete mOldCursorAreaImage;
  mOldCursorAreaImage = nullptr;
  delete mNewCursorAreaImage;
  mNewCursorAreaImage = nullptr;
  for (w32::IDirectDrawSurface** surface : {&mOldCursorArea, &mNewCursorArea}) {
    if (*surface != nullptr) (*surface)->Release();
    *surface = nullptr;
  }
  delete mScreenImage;
  mScreenImage = nullptr;
  for (w32::IDirectDrawSurface** surface : {&mDrawSurface, &mBackBufferSurface, &mPrimarySurface}) {
    if (*surface != nullptr) (*surface)->Release();
    *surface = nullptr;
  }
  if (mDD != nullptr) {
    // The window gives up exclusive mode while the device still exists; after the release there
    // would be nothing to call.
    mDD->SetCooperativeLevel(mHWnd, w32::DDSCL_NORMAL);
    mDD->Release();
  }
  mDD = nullptr;
  if (mDD7 != nullptr) mDD7->Release();
  mDD7 = nullptr;
}

// Returns true on failure, so callers write "if (CheckResult(...)) return ...". Negative HRESULTs
// are failures; zero and positive codes pass and leave mErrorString as it was.
bool DDInterface::CheckResult(const char* step, w32::HRESULT result) {
  if (result >= 0) return false;
  mErrorString = FormatString("%s: %s", step, DirectXResultName(result).c_str());
  return true;
}

// Can be called again to switch between window and full screen. When a step fails, the objects
// made so far stay until the next Cleanup, and mInitialized stays false, which keeps Redraw and
// SetCursorPos from using them.
int DDInterface::Init(w32::HWND window, bool windowed) {
  DisplayLock lock(mCritSect);
  mInitialized = false;
  Cleanup();
  return InitSteps(window, windowed);
}

// Each step returns its own RESULT code at the first failure. The caller must hold the lock and
// have run Cleanup, because the pointers are overwritten here without being released.
int DDInterface::InitSteps(w32::HWND window, bool windowed) {
  w32::HRESULT created = w32::DD_OK;
  if (gDirectDrawCreateEx != nullptr) {
    void* dd7 = nullptr;
    if (CheckResult("DirectDrawCreateEx",
                    gDirectDrawCreateEx(nullptr, &dd7, w32::IID_IDirectDraw7, nullptr))) {
      return RESULT_DD_CREATE_FAIL;
    }
    // Both interfaces are kept: mDD7 creates surfaces and reports video memory, while mDD handles
    // display modes, clippers and the monitor frequency. Each holds its own reference and is
    // released separately.
    mDD7 = static_cast<w32::IDirectDraw7*>(dd7);
    void* dd = nullptr;
    created = mDD7->QueryInterface(w32::IID_IDirectDraw, &dd);
    if (CheckResult("QueryrInterface IID_IDirectDraw", created)) return RESULT_DD_CREATE_FAIL;
    mDD = static_cast<w32::IDirectDraw*>(dd);
  } else if (gDirectDrawCreate != nullptr) {
    // Here mDD7 stays null, which later makes CreateSurface take its older path. The result is
    // checked further down, after the size fields are filled in.
    created = gDirectDrawCreate(nullptr, &mDD, nullptr);
  } else {
    return RESULT_DD_CREATE_FAIL;
  }

  // The test may change mIs3D, which decides the aspect correction and the caps of every surface
  // below, so it has to come first.
  RunD3DTest(window);

  mHWnd = window;
  mWidth = mApp->DisplayWidth();
  mHeight = mApp->DisplayHeight();
  mAspect.Set(mWidth, mHeight);
  mDesktopWidth = w32::GetSystemMetrics(w32::SM_CXSCREEN);
  mDesktopHeight = w32::GetSystemMetrics(w32::SM_CYSCREEN);
  mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
  // These are the values for an uncorrected picture: display and draw buffer have the same size
  // and the picture fills all of it. The full screen branch replaces them when the desktop is
  // wider than the application.
  mDisplayWidth = mWidth;
  mDisplayHeight = mHeight;
  mDisplayAspect = mAspect;
  mAspectCorrected = false;
  mPresentationRect = Rect(0, 0, mWidth, mHeight);
  mFullscreenBits = mApp->DisplayColorDepth();
  mIsWindowed = windowed;
  mHasOldCursorArea = false;
  DebugPrint("Application requests %4lu x %4lu [%2d:%2d]\n", Ul(mWidth), Ul(mHeight),
             mAspect.mNumerator, mAspect.mDenominator);

  if (CheckResult("DirectDrawCreate", created)) return RESULT_DD_CREATE_FAIL;

  if (!windowed) {
    DebugPrint("Desktop is           %4lu x %4lu [%2d:%2d]\n", Ul(mDesktopWidth),
               Ul(mDesktopHeight), mDesktopAspect.mNumerator, mDesktopAspect.mDenominator);
    // Keeps the desktop mode and centres the picture between side bars. An 800 x 600 application
    // on a 1920 x 1080 desktop gets width 800 * 1080 / 600 = 1440 and left edge (1920 - 1440) / 2
    // = 240. Without 3D the display mode is set to the application's own size instead.
    if (mIs3D && IsAspectNarrower(mDesktopAspect, mAspect) && mHeight > 0) {
      mAspectCorrected = true;
      mDisplayWidth = mDesktopWidth;
      mDisplayHeight = mDesktopHeight;
      mDisplayAspect = mDesktopAspect;
      const int width = static_cast<int>(static_cast<long long>(mWidth) * mDesktopHeight / mHeight);
      mPresentationRect = Rect((mDesktopWidth - width) / 2, 0, width, mDesktopHeight);
    }
    DebugPrint("Display is           %4lu x %4lu [%2d:%2d]\n", Ul(mDisplayWidth),
               Ul(mDisplayHeight), mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
    // Exclusive access comes before the mode change and the flipping primary, since DirectDraw
    // grants a flip chain only to an exclusive full screen window.
    if (CheckResult("SetCooperativeLevel FullScreen",
                    mDD->SetCooperativeLevel(window, w32::DDSCL_EXCLUSIVE | w32::DDSCL_FULLSCREEN))) {
      return RESULT_EXCLUSIVE_FAIL;
    }
    if (CheckResult("SetDisplayMode FullScreen",
                    mDD->SetDisplayMode(static_cast<w32::DWORD>(mDisplayWidth),
                                        static_cast<w32::DWORD>(mDisplayHeight),
                                        static_cast<w32::DWORD>(mFullscreenBits)))) {
      return RESULT_DISPCHANGE_FAIL;
    }
    // Creates the primary together with one back buffer as a single flip chain. The back buffer is
    // then fetched with GetAttachedSurface, which adds a reference that Cleanup gives back.
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = w32::DDSCAPS_PRIMARYSURFACE | w32::DDSCAPS_FLIP | w32::DDSCAPS_COMPLEX |
                          (mIs3D ? w32::DDSCAPS_3DDEVICE : 0);
    desc.dwBackBufferCount = 1;
    if (CheckResult("CreateSurface FullScreen Primary", CreateSurface(&desc, &mPrimarySurface))) {
      return RESULT_SURFACE_FAIL;
    }
    w32::DDSCAPS caps{w32::DDSCAPS_BACKBUFFER};
    if (CheckResult("GetAttachedSurface",
                    mPrimarySurface->GetAttachedSurface(&caps, &mBackBufferSurface))) {
      return RESULT_SURFACE_FAIL;
    }
    // Redraw fills just mPresentationRect, so the side bars must be black beforehand. Both buffers
    // are cleared because flipping shows them in turn.
    if (mAspectCorrected) {
      ClearSurface(mPrimarySurface);
      ClearSurface(mBackBufferSurface);
    }
    if (int result = CreateDrawSurfaceAndClipper("CreateSurface FullScreen DrawSurface",
                                                 "CreateClipper FullScreen");
        result != RESULT_OK) {
      return result;
    }
    if (!mApp->AllowPageFlip()) mDD->FlipToGDISurface();
  } else {
    DebugPrint("Hack aspect is                   [%2d:%2d]\n", mWindowAspect.mNumerator,
               mWindowAspect.mDenominator);
    DebugPrint("Window is            %4lu x %4lu [%2d:%2d]\n", Ul(mDisplayWidth),
               Ul(mDisplayHeight), mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);
    mDD->SetCooperativeLevel(window, w32::DDSCL_NORMAL);
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    desc.dwFlags = w32::DDSD_CAPS;
    desc.ddsCaps.dwCaps = w32::DDSCAPS_PRIMARYSURFACE | (mIs3D ? w32::DDSCAPS_3DDEVICE : 0);
    // CreateSurface reports a desktop depth other than 16 or 32 bits with this code. It is tested
    // before CheckResult so that the caller gets a colour depth result rather than a general
    // surface failure.
    const w32::HRESULT primary = CreateSurface(&desc, &mPrimarySurface);
    if (primary == w32::DDERR_INVALIDPIXELFORMAT) return RESULT_INVALID_COLORDEPTH;
    if (CheckResult("CreateSurface Windowed Primary", primary)) return RESULT_SURFACE_FAIL;
    if (int result = CreateDrawSurfaceAndClipper("CreateSurface Windowed DrawSurface",
                                                 "CreateClipper Windowed");
        result != RESULT_OK) {
      return result;
    }
  }

  DebugPrint("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", Ul(mWidth), Ul(mHeight),
             mAspect.mNumerator, mAspect.mDenominator);

  // The rate is held to 60..100 Hz, and a reading that fails or falls outside that range marks
  // vertical sync as broken. The lower limit also keeps the division below from dividing by zero.
  // The frame time is in whole milliseconds: 60 Hz gives 16, 75 gives 13 and 100 gives 10.
  w32::DWORD hertz = 0;
  const bool rateRead = mDD->GetMonitorFrequency(&hertz) == w32::DD_OK;
  mRefreshRate = hertz;
  if (!rateRead || hertz < 60) {
    mRefreshRate = 60;
    mApp->SetVSyncBroken(true);
  } else if (hertz > 100) {
    mRefreshRate = 100;
    mApp->SetVSyncBroken(true);
  }
  mMillisecondsPerFrame = 1000 / mRefreshRate;

  // Two equally sized scratch surfaces serve the cursor: the old area keeps the background under
  // the cursor, and the new area is where background and picture are put together.
  const w32::DWORD areaCaps = w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_SYSTEMMEMORY;
  w32::DDSURFACEDESC2 area = SizedSurfaceDesc(mCursorWidth, mCursorHeight, areaCaps);
  if (CheckResult("CreateSurface OldCursorArea", CreateSurface(&area, &mOldCursorArea))) {
    return RESULT_SURFACE_FAIL;
  }
  area = SizedSurfaceDesc(mCursorWidth, mCursorHeight, areaCaps);
  if (CheckResult("CreateSurface NewCursorArea", CreateSurface(&area, &mNewCursorArea))) {
    return RESULT_SURFACE_FAIL;
  }
  mOldCursorAreaImage = new DDImage(this);
  mOldCursorAreaImage->SetSurface(mOldCursorArea);
  mOldCursorAreaImage->SetTransparencyFlags(false, false);
  mNewCursorAreaImage = new DDImage(this);
  mNewCursorAreaImage->SetSurface(mNewCursorArea);
  mNewCursorAreaImage->SetTransparencyFlags(false, false);

  // The channel masks come from the primary, so this has to follow its creation. The tables below
  // take their size from the bit counts MeasurePixelFormat sets.
  w32::DDSURFACEDESC2 format{};
  format.dwSize = w32::DDSURFACEDESC2_SIZE;
  format.dwFlags = w32::DDSD_PIXELFORMAT | w32::DDSD_WIDTH | w32::DDSD_HEIGHT;
  mPrimarySurface->GetSurfaceDesc(&format);
  const w32::DWORD depth = format.ddpfPixelFormat.dwRGBBitCount;
  if (depth != 16 && depth != 32) return RESULT_INVALID_COLORDEPTH;
  MeasurePixelFormat(format.ddpfPixelFormat);

  mRedAddTable = SaturationTable(mRedBits);
  mGreenAddTable = SaturationTable(mGreenBits);
  mBlueAddTable = SaturationTable(mBlueBits);

  // Applies the stored setting again, now that a draw surface exists; a call made before Init
  // could do no more than remember it.
  SetVideoMemoryScreen(mVideoMemoryScreen);

  if (mIs3D && !mD3DInterface->InitFromDisplay()) {
    mErrorString = "3D init error: " + gD3DLastError;
    return RESULT_3D_FAIL;
  }
  mInitialized = true;
  return RESULT_OK;
}

// Shared by both display modes. The draw surface has the application's size, not the display's,
// and lies in video memory for 3D or in system memory otherwise.
int DDInterface::CreateDrawSurfaceAndClipper(const char* surfaceStep, const char* clipperStep) {
  const w32::DWORD caps =
      mIs3D ? w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_VIDEOMEMORY | w32::DDSCAPS_3DDEVICE
            : w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_SYSTEMMEMORY;
  w32::DDSURFACEDESC2 desc = SizedSurfaceDesc(mWidth, mHeight, caps);
  if (CheckResult(surfaceStep, CreateSurface(&desc, &mDrawSurface))) return RESULT_SURFACE_FAIL;
  w32::IDirectDrawClipper* clipper = nullptr;
  if (CheckResult(clipperStep, mDD->CreateClipper(0, &clipper, nullptr))) return RESULT_FAIL;
  // The clipper keeps blits to the primary inside the visible part of the window. The primary
  // holds its own reference after SetClipper, so the local one is released. If the window cannot
  // be attached, initialization goes on without a clipper.
  if (clipper->SetHWnd(0, mHWnd) == w32::DD_OK) mPrimarySurface->SetClipper(clipper);
  clipper->Release();
  return RESULT_OK;
}

// Runs at most once per object, since an existing tester ends it at once; later Inits keep the
// mIs3D found then. Returns whether the test ran, not whether 3D passed.
bool DDInterface::RunD3DTest(w32::HWND window) {
  if (mD3DTester != nullptr) return false;
  // The test checks a 3D choice taken from the settings, or decides when detection is on.
  const bool autoDetect = mApp->AutoDetect3D();
  if (!mApp->Hardware3DFromSettings() && !autoDetect) return false;
  mD3DTester = new D3DTester(mApp);
  mD3DTester->SetMemoryLimits(mApp->MinVideoMemoryMb(), mApp->RecommendedVideoMemoryMb());
  mD3DTester->Run(mDD7, window);
  // With detection on, a clean result turns 3D on. A failure always turns it off. A warning turns
  // it off just on the first test; on a later one mIs3D keeps the value it had.
  if (autoDetect && mD3DTester->mFailureReason.empty() && mD3DTester->mWarning.empty()) {
    mIs3D = true;
  }
  if (!mD3DTester->mFailureReason.empty()) mIs3D = false;
  if (mD3DTester->mFirstTest &&
      (!mD3DTester->mFailureReason.empty() || !mD3DTester->mWarning.empty())) {
    mIs3D = false;
  }
  return true;
}

// Chooses which surface the screen image draws into. The old image is deleted and a new one made,
// so a pointer to the earlier mScreenImage must not be kept across this call.
void DDInterface::SetVideoMemoryScreen(bool on) {
  DisplayLock lock(mCritSect);
  mVideoMemoryScreen = on;
  if (mDD == nullptr || mDrawSurface == nullptr) return;
  // Full screen already has a back buffer from the flip chain and reuses it. In a window one is
  // created at draw buffer size, and if that fails the screen image falls back to the draw
  // surface.
  if (mBackBufferSurface == nullptr) {
    w32::DDSURFACEDESC2 desc = SizedSurfaceDesc(mWidth, mHeight, w32::DDSCAPS_VIDEOMEMORY);
    if (CreateSurface(&desc, &mBackBufferSurface) != w32::DD_OK) {
      mBackBufferSurface = nullptr;
      mVideoMemoryScreen = false;
    }
  }
  delete mScreenImage;
  mScreenImage = new DDImage(this);
  mScreenImage->SetSurface(mVideoMemoryScreen ? mBackBufferSurface : mDrawSurface);
  mScreenImage->mNoSoftwareDraw = mVideoMemoryScreen;
  mScreenImage->mPreferVideoMemory = mVideoMemoryScreen;
  mScreenImage->SetTransparencyFlags(false, false);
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

// Shows the current frame and returns true if it reached the screen. It returns false before Init
// has finished, after a 3D error or when the last blit or flip fails.
bool DDInterface::Redraw(const Rect* area) {
  DisplayLock lock(mCritSect);
  if (!mInitialized || mPrimarySurface == nullptr || mDrawSurface == nullptr) return false;
  w32::DDBLTFX fx{};
  fx.dwSize = w32::DDBLTFX_SIZE;
  // While this is set, SetCursorPos just stores the position and leaves the drawing to this call.
  // Each way out below has to clear it, or the cursor would stop following the mouse between
  // frames.
  mInRedraw = true;
  if (mIs3D) {
    // A recorded 3D error switches 3D off and abandons this frame; the caller learns of it through
    // the false result.
    if (!gD3DLastError.empty()) {
      mInRedraw = false;
      mIs3D = false;
      return false;
    }
    mD3DInterface->EndScene();
  }

  // A partial area is used for source and destination alike, which works only without scaling.
  // With aspect correction the whole frame is stretched into mPresentationRect and the area is
  // ignored.
  Rect source(0, 0, mWidth, mHeight);
  Rect dest = mPresentationRect;
  if (area != nullptr && !mAspectCorrected) {
    source = *area;
    dest = *area;
  }
  if (mAspectCorrected) fx.dwDDFX = w32::DDBLTFX_ARITHSTRETCHY;
  // The primary is addressed in screen coordinates. With the client area at (100, 50), a
  // destination of 0,0 to 800,600 becomes 100,50 to 900,650.
  w32::POINT origin{0, 0};
  w32::ClientToScreen(mHWnd, &origin);
  w32::RECT destRect = ToRECT(dest);
  w32::OffsetRect(&destRect, origin.x, origin.y);
  w32::RECT sourceRect = ToRECT(source);

  // Memory drawing into the screen image lands on its surface before the surface is shown.
  if (mScreenImage != nullptr) mScreenImage->FlushToSurface();
  {
    // No pixels are read here: a lock with DDLOCK_WAIT is granted once the surface is no longer
    // busy, so the pair serves as a wait for pending drawing.
    w32::DDSURFACEDESC desc{};
    desc.dwSize = w32::DDSURFACEDESC_SIZE;
    if (mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr) ==
        w32::DD_OK) {
      mDrawSurface->Unlock(nullptr);
    }
  }

  bool failed = false;
  if (mIsWindowed) {
    // The drawn position is kept apart from mCursorX and mCursorY, which SetCursorPos may change
    // at any moment. Saving and restoring the background must both use the same place.
    mCursorDrawnX = mCursorX;
    mCursorDrawnY = mCursorY;
    if (mVideoMemoryScreen && mBackBufferSurface != nullptr) {
      // The back buffer here is the screen image itself, in draw-buffer coordinates: the
      // cursor goes in for the blit only, or later frames would carry it along.
      DrawCursor(mBackBufferSurface, false);
      failed = CheckResult("Redraw Windowed", mPrimarySurface->Blt(&destRect, mBackBufferSurface,
                                                                   &sourceRect, w32::DDBLT_WAIT,
                                                                   &fx));
      if (mHasOldCursorArea) {
        RestoreCursorArea(mBackBufferSurface);
        mHasOldCursorArea = true;
      }
    } else {
      DrawCursor(mDrawSurface, false);
      failed = CheckResult("Redraw Windowed", mPrimarySurface->Blt(&destRect, mDrawSurface,
                                                                   &sourceRect, w32::DDBLT_WAIT,
                                                                   &fx));
      if (mHasOldCursorArea) {
        RestoreCursorArea(mDrawSurface);
        // The saved pixels still match what the screen shows under the cursor.
        mHasOldCursorArea = true;
      }
    }
  } else if (!mApp->SystemDialogShown() && mApp->AllowPageFlip() &&
             mBackBufferSurface != nullptr) {
    // When the screen image draws into the back buffer, the frame is already there and needs no
    // copy. The cursor is added last, in screen coordinates, just before the flip.
    if (!mVideoMemoryScreen) {
      mBackBufferSurface->Blt(&destRect, mDrawSurface, &sourceRect, w32::DDBLT_WAIT, &fx);
    }
    mCursorDrawnX = mCursorX;
    mCursorDrawnY = mCursorY;
    DrawCursor(mBackBufferSurface, true);
    failed = CheckResult("Redraw FullScreen Flip", mPrimarySurface->Flip(nullptr, w32::DDFLIP_WAIT));
  } else {
    // The frame is on whichever surface the screen image draws into.
    w32::IDirectDrawSurface* frame =
        mVideoMemoryScreen && mBackBufferSurface != nullptr ? mBackBufferSurface : mDrawSurface;
    failed = CheckResult("Redraw FullScreen Blt",
                         mPrimarySurface->Blt(&destRect, frame, &sourceRect, w32::DDBLT_WAIT, &fx));
  }
  mInRedraw = false;
  if (failed) return false;
  ++mPresentCount;
  return true;
}

// Draws the cursor at (x, y) inside a cursor area; callers make sure mCursorImage is set. A
// picture with two or more rows is an animation that moves 0.3 rows per advancing call, so a row
// lasts three or four calls; with 4 rows the counter returns to 0 on reaching 4. MoveCursor passes
// false, so moving the mouse does not speed the animation up.
void DDInterface::PaintCursorImage(DDImage* area, int x, int y, bool advance) {
  Graphics g(area);
  if (mCursorImage->mRows >= 2) {
    if (advance) mCursorFrame += 0.3f;
    if (static_cast<int>(mCursorFrame) >= mCursorImage->mRows) mCursorFrame = 0;
    g.DrawTile(mCursorImage, x, y, static_cast<int>(mCursorFrame));
  } else {
    g.DrawImage(mCursorImage, x, y);
  }
}

// Saves the target's pixels under the cursor, paints the cursor over a copy of them and puts the
// result back. screenCoordinates is true for surfaces laid out like the screen and false for draw
// buffer coordinates. mHasOldCursorArea ends up true only if the background was saved.
void DDInterface::DrawCursor(w32::IDirectDrawSurface* target, bool screenCoordinates) {
  if (mCursorImage == nullptr || mPrimarySurface == nullptr || mOldCursorArea == nullptr ||
      mNewCursorArea == nullptr || mNewCursorAreaImage == nullptr) {
    mHasOldCursorArea = false;
    return;
  }
  w32::DDSURFACEDESC2 screen{};
  screen.dwSize = w32::DDSURFACEDESC2_SIZE;
  mPrimarySurface->GetSurfaceDesc(&screen);
  const w32::RECT screenRect{0, 0, static_cast<w32::LONG>(screen.dwWidth),
                             static_cast<w32::LONG>(screen.dwHeight)};

  // The area is centred on the cursor position and cut to the picture. With a width of 64 and x =
  // 10 it starts at -22; the clipped part starts at 0, and inArea.left becomes 22, so both
  // rectangles cover the same pixels.
  const Rect area(mCursorDrawnX - mCursorWidth / 2, mCursorDrawnY - mCursorHeight / 2,
                  mCursorWidth, mCursorHeight);
  const Rect clipped = area.Intersection(mPresentationRect);
  if (clipped.mWidth <= 0 || clipped.mHeight <= 0) {
    mHasOldCursorArea = false;
    return;
  }
  w32::RECT on = ToRECT(clipped);
  if (screenCoordinates) {
    w32::POINT origin{0, 0};
    w32::ClientToScreen(mHWnd, &origin);
    w32::OffsetRect(&on, origin.x, origin.y);
  }
  w32::RECT inArea{clipped.mX - area.mX, clipped.mY - area.mY, 0, 0};
  inArea.right = inArea.left + clipped.mWidth;
  inArea.bottom = inArea.top + clipped.mHeight;

  w32::DDBLTFX fx{};
  fx.dwSize = w32::DDBLTFX_SIZE;
  w32::HRESULT saved = mOldCursorArea->Blt(&inArea, target, &on, w32::DDBLT_WAIT, &fx);
  // DirectDraw refuses a rectangle reaching outside the surface, as when the window hangs over the
  // screen edge. The retry trims both rectangles equally: on a 1280 wide screen, on.right = 1290
  // takes 10 from inArea.right as well.
  if (saved != w32::DD_OK) {
    const w32::RECT cut{std::max(on.left, screenRect.left), std::max(on.top, screenRect.top),
                        std::min(on.right, screenRect.right),
                        std::min(on.bottom, screenRect.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom) {
      mHasOldCursorArea = false;
      return;
    }
    inArea.left += cut.left - on.left;
    inArea.top += cut.top - on.top;
    inArea.right -= on.right - cut.right;
    inArea.bottom -= on.bottom - cut.bottom;
    on = cut;
    saved = mOldCursorArea->Blt(&inArea, target, &on, w32::DDBLT_WAIT, &fx);
  }
  mHasOldCursorArea = saved == w32::DD_OK;

  // The background goes under the picture in the new area, and the composed part onto the
  // target.
  mNewCursorArea->Blt(&inArea, mOldCursorArea, &inArea, w32::DDBLT_WAIT, &fx);
  // The order matters: the image's memory bits are dropped after the blit has changed its surface,
  // and the painting is flushed before the next blit reads that surface.
  mNewCursorAreaImage->FreeMemoryBits();
  PaintCursorImage(mNewCursorAreaImage, (mCursorWidth - mCursorImage->GetWidth()) / 2,
                   (mCursorHeight - mCursorImage->GetTileHeight()) / 2);
  mNewCursorAreaImage->FlushToSurface();
  target->Blt(&on, mNewCursorArea, &inArea, w32::DDBLT_WAIT, &fx);
}

// Puts the saved background back at the last drawn position, so mCursorDrawnX and mCursorDrawnY
// must not have changed since DrawCursor. It adds no window origin, so the target must use draw
// buffer coordinates. The flag is cleared in every case; Redraw sets it again because the screen
// still shows the cursor.
void DDInterface::RestoreCursorArea(w32::IDirectDrawSurface* target) {
  if (mHasOldCursorArea && mPrimarySurface != nullptr && mOldCursorArea != nullptr) {
    const Rect area(mCursorDrawnX - mCursorWidth / 2, mCursorDrawnY - mCursorHeight / 2,
                    mCursorWidth, mCursorHeight);
    const Rect clipped = area.Intersection(Rect(0, 0, mWidth, mHeight));
    if (clipped.mWidth > 0 && clipped.mHeight > 0) {
      w32::RECT on = ToRECT(clipped);
      w32::RECT inArea{clipped.mX - area.mX, clipped.mY - area.mY, 0, 0};
      inArea.right = inArea.left + clipped.mWidth;
      inArea.bottom = inArea.top + clipped.mHeight;
      w32::DDBLTFX fx{};
      fx.dwSize = w32::DDBLTFX_SIZE;
      target->Blt(&on, mOldCursorArea, &inArea, w32::DDBLT_WAIT, &fx);
    }
  }
  mHasOldCursorArea = false;
}

// Returns whether the pointer differs from the current one. The image is not owned or deleted
// here, so it must live as long as it is set. Null leaves the cursor undrawn from the next drawing
// on, and nothing is repainted by this call.
bool DDInterface::SetCursorBitmap(Image* image) {
  DisplayLock lock(mCritSect);
  bool changed = image != mCursorImage;
  mCursorImage = image;
  return changed;
}

// The position is stored before any check, so even a call that returns early affects the next
// frame. With a saved background the cursor is moved; without one there is nothing to erase and it
// is simply drawn.
void DDInterface::SetCursorPos(int x, int y) {
  mCursorX = x;
  mCursorY = y;
  // A presentation running now, or the next one, draws the cursor there.
  if (mInRedraw) return;
  DisplayLock lock(mCritSect);
  if (!mInitialized || mPrimarySurface == nullptr) return;
  if (mHasOldCursorArea) {
    MoveCursor(mPrimarySurface, x, y);
  } else {
    mCursorDrawnX = x;
    mCursorDrawnY = y;
    DrawCursor(mPrimarySurface, true);
  }
}

// Moves the cursor on the screen without a visible gap. It captures the screen at the new place,
// corrects that capture where it still shows the old cursor, restores the old place with the new
// cursor already painted in, and finally draws the new place. The target uses screen coordinates.
void DDInterface::MoveCursor(w32::IDirectDrawSurface* target, int x, int y) {
  if (mCursorImage == nullptr || mPrimarySurface == nullptr || mOldCursorArea == nullptr ||
      mNewCursorArea == nullptr || mOldCursorAreaImage == nullptr ||
      mNewCursorAreaImage == nullptr) {
    mHasOldCursorArea = false;
    return;
  }
  w32::POINT origin{0, 0};
  w32::ClientToScreen(mHWnd, &origin);
  // A place on the screen and the matching part of a cursor area, for the area at (cx, cy).
  struct Place {
    bool visible = false;
    w32::RECT onScreen{};
    w32::RECT inArea{};
  };
  auto placeOf = [&](int cx, int cy) {
    Place p;
    const Rect area(cx - mCursorWidth / 2, cy - mCursorHeight / 2, mCursorWidth, mCursorHeight);
    const Rect clipped = area.Intersection(mPresentationRect);
    if (clipped.mWidth <= 0 || clipped.mHeight <= 0) return p;
    p.visible = true;
    p.onScreen = ToRECT(clipped);
    w32::OffsetRect(&p.onScreen, origin.x, origin.y);
    p.inArea = w32::RECT{clipped.mX - area.mX, clipped.mY - area.mY, 0, 0};
    p.inArea.right = p.inArea.left + clipped.mWidth;
    p.inArea.bottom = p.inArea.top + clipped.mHeight;
    return p;
  };
  const Place before = placeOf(mCursorDrawnX, mCursorDrawnY);
  Place after = placeOf(x, y);
  w32::DDBLTFX fx{};
  fx.dwSize = w32::DDBLTFX_SIZE;

  // The screen under the new place, which may still show the cursor where the places overlap.
  bool saved = false;
  if (after.visible) {
    saved = mNewCursorArea->Blt(&after.inArea, target, &after.onScreen, w32::DDBLT_WAIT, &fx) ==
            w32::DD_OK;
    // Same trimming as in DrawCursor, for a new place partly off the screen. If nothing of it is
    // on the screen, saved stays false and the cursor is not drawn there.
    if (!saved) {
      w32::DDSURFACEDESC2 screen{};
      screen.dwSize = w32::DDSURFACEDESC2_SIZE;
      mPrimarySurface->GetSurfaceDesc(&screen);
      const w32::RECT& on = after.onScreen;
      const w32::RECT cut{std::max<w32::LONG>(on.left, 0), std::max<w32::LONG>(on.top, 0),
                          std::min<w32::LONG>(on.right, static_cast<w32::LONG>(screen.dwWidth)),
                          std::min<w32::LONG>(on.bottom, static_cast<w32::LONG>(screen.dwHeight))};
      if (cut.left < cut.right && cut.top < cut.bottom) {
        after.inArea.left += cut.left - on.left;
        after.inArea.top += cut.top - on.top;
        after.inArea.right -= on.right - cut.right;
        after.inArea.bottom -= on.bottom - cut.bottom;
        after.onScreen = cut;
        saved = mNewCursorArea->Blt(&after.inArea, target, &after.onScreen, w32::DDBLT_WAIT,
                                    &fx) == w32::DD_OK;
      }
    }
  }

  // Where the places overlap, the old area holds the true background, and the new cursor is
  // drawn into the old area so that putting the old place back already shows it.
  const int dx = x - mCursorDrawnX, dy = y - mCursorDrawnY;
  // The overlap is in old area coordinates. For a move of dx = 10, dy = 0 with 64 x 64 areas it is
  // x 10 to 64; shifted by -10 it is x 0 to 54 in the new area. A move of a full area size or more
  // has no overlap, and the capture is then already plain background.
  const Rect overlap = Rect(dx, dy, mCursorWidth, mCursorHeight)
                           .Intersection(Rect(0, 0, mCursorWidth, mCursorHeight));
  const int tileHeight = mCursorImage->GetTileHeight();
  if (overlap.mWidth > 0 && overlap.mHeight > 0) {
    w32::RECT inOld = ToRECT(overlap);
    w32::RECT inNew = inOld;
    w32::OffsetRect(&inNew, -dx, -dy);
    mNewCursorArea->Blt(&inNew, mOldCursorArea, &inOld, w32::DDBLT_WAIT, &fx);
    mOldCursorAreaImage->FreeMemoryBits();
    PaintCursorImage(mOldCursorAreaImage, (mCursorWidth - mCursorImage->GetWidth()) / 2 + dx,
                     (mCursorHeight - tileHeight) / 2 + dy, false);
    mOldCursorAreaImage->FlushToSurface();
  }
  if (before.visible) {
    w32::RECT on = before.onScreen, inArea = before.inArea;
    target->Blt(&on, mOldCursorArea, &inArea, w32::DDBLT_WAIT, &fx);
  }

  // The background of the new place becomes the saved one; the cursor goes on top of it.
  mOldCursorArea->Blt(nullptr, mNewCursorArea, nullptr, w32::DDBLT_WAIT, &fx);
  mNewCursorAreaImage->FreeMemoryBits();
  PaintCursorImage(mNewCursorAreaImage, (mCursorWidth - mCursorImage->GetWidth()) / 2,
                   (mCursorHeight - tileHeight) / 2, false);
  mNewCursorAreaImage->FlushToSurface();
  if (after.visible && saved) {
    target->Blt(&after.onScreen, mNewCursorArea, &after.inArea, w32::DDBLT_WAIT, &fx);
  }
  // Without a valid saved background the next SetCursorPos takes the plain drawing path instead of
  // restoring wrong pixels.
  mHasOldCursorArea = after.visible && saved;
  mCursorDrawnX = x;
  mCursorDrawnY = y;
}

// For an image that is not a MemoryImage the cast yields null, and that null is what the 3D side
// receives.
void DDInterface::ReleaseImageTextures(Image* image) {
  mD3DInterface->ReleaseImageTextures(dynamic_cast<MemoryImage*>(image));
}

void DDInterface::RestoreDisplayMode() {
  if (mDD != nullptr) mDD->RestoreDisplayMode();
}

void DDInterface::FlipToGDISurface() {
  if (mDD != nullptr) mDD->FlipToGDISurface();
}

// Returns the total video memory, not the free part, in megabytes rounded down. 0 means there is
// no DirectDraw 7 object or the query failed.
int DDInterface::GetAvailableVidMemMb() const {
  if (mDD7 == nullptr) return 0;
  w32::DDSCAPS2 caps{};
  caps.dwCaps = w32::DDSCAPS_VIDEOMEMORY;
  w32::DWORD total = 0;
  w32::DWORD free = 0;
  if (mDD7->GetAvailableVidMem(&caps, &total, &free) != w32::DD_OK) return 0;
  return static_cast<int>(total / (1024 * 1024));
}

// Creates a surface through whichever DirectDraw version is present and always hands back the
// older interface, so the rest of the class needs one surface type. On success the caller owns one
// reference.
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
    // The queried interface holds its own reference, so dropping this one leaves the surface
    // alive; if the query failed, it frees the surface.
    made->Release();
    if (query != w32::DD_OK) return query;
    *out = static_cast<w32::IDirectDrawSurface*>(asked);
  } else if (mDD != nullptr) {
    // The older call takes the smaller descriptor, so the fields are copied one by one. Of the
    // caps just dwCaps is carried over, since the old structure has no more.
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
      // The new surface is released and *out set back to null, so a caller that gets this error
      // has nothing to free.
      if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32) {
        (*out)->Release();
        *out = nullptr;
        return w32::DDERR_INVALIDPIXELFORMAT;
      }
    }
  }
  return hr;
}

// Derives bit count and shift from each channel mask. For 0x7E0 there are 5 zero bits below and 21
// above, so the shift is 5 and the count 32 - 21 - 5 = 6. This assumes the set bits are adjacent.
// A zero mask leaves the previous bits and shift in place.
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

// The set holds plain pointers and does not own the images, so an image has to be unregistered
// before it is destroyed.
void DDInterface::RegisterSurfaceImage(DDImage* image) {
  DisplayLock lock(mCritSect);
  mDDImageSet.insert(image);
}

void DDInterface::UnregisterSurfaceImage(DDImage* image) {
  DisplayLock lock(mCritSect);
  mDDImageSet.erase(image);
}

}  // namespace Wexo
