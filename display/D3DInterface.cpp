/*
 * Opens a Direct3D 7 device on the display's draw surface and keeps what drawing needs from it:
 * texture limits, render states, blend modes and the textures made for images. InitFromDisplay
 * takes over the display's objects and goes on to InitD3D, which fills the global limits and
 * format mask. BeginScene then opens a scene on demand, and SetBlendMode changes the blending
 * within it. PrepareImage gives an image its texture grid and enters it in mTexturedImages, the
 * set Cleanup walks to delete the grids. Failures passed to CheckResult end up in one global text
 * and in the application's settings.
 */
#include "display/D3DInterface.h"

#include <algorithm>

#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"
#include "display/DisplayLock.h"
#include "display/TextureGrid.h"
#include "graphics/MemoryImage.h"
#include "base/DirectXResults.h"

namespace Wexo {

int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMaxTextureAspectRatio = 1;
int gSupportedTextureFormats = 0;
std::string gD3DLastError;

namespace {

// The display has one renderer; failures found by the grid and clip code, which hold only the
// device, are stored through its application.
D3DInterface* gRenderer = nullptr;

constexpr int kMaxTextureSide = 1024;

struct FormatRow {
  int format;
  w32::DWORD flags;
  w32::DWORD bits;
  w32::DWORD red, green, blue, alpha;
};
// Serves both directions: ClassifyTextureFormat finds a row by its fields and
// MakeTexturePixelFormat fills the fields from a row, so the two cannot disagree.
constexpr FormatRow kFormats[] = {
    {TEXFMT_A8R8G8B8, w32::DDPF_RGB | w32::DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF,
     0xFF000000},
    {TEXFMT_A4R4G4B4, w32::DDPF_RGB | w32::DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {TEXFMT_R5G6B5, w32::DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {TEXFMT_PALETTE8, w32::DDPF_RGB | w32::DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
};

// context is the int being gathered; D3DENUMRET_OK asks for the next format, so the whole list is
// seen.
w32::HRESULT CollectTextureFormat(w32::DDPIXELFORMAT* format, void* context) {
  if (format != nullptr) *static_cast<int*>(context) |= ClassifyTextureFormat(*format);
  return w32::D3DENUMRET_OK;
}

}  // namespace

int ClassifyTextureFormat(const w32::DDPIXELFORMAT& format) {
  for (const FormatRow& row : kFormats) {
    if (format.dwFlags != row.flags || format.dwRGBBitCount != row.bits) continue;
    // Palette formats carry no masks worth comparing.
    if (row.format == TEXFMT_PALETTE8) return row.format;
    // Flags and depth alone are not enough: a 16-bit format with alpha but five bits a colour
    // passes the first test and is turned down by its masks, ending at 0.
    if (format.dwRBitMask == row.red && format.dwGBitMask == row.green &&
        format.dwBBitMask == row.blue && format.dwRGBAlphaBitMask == row.alpha) {
      return row.format;
    }
  }
  return 0;
}

void MakeTexturePixelFormat(w32::DDPIXELFORMAT& format, int textureFormat) {
  format = w32::DDPIXELFORMAT{};
  format.dwSize = 32;
  for (const FormatRow& row : kFormats) {
    if (row.format != textureFormat) continue;
    format.dwFlags = row.flags;
    format.dwRGBBitCount = row.bits;
    format.dwRBitMask = row.red;
    format.dwGBitMask = row.green;
    format.dwBBitMask = row.blue;
    format.dwRGBAlphaBitMask = row.alpha;
  }
}

// Components are cut to their low byte, not limited: 256 becomes 0 and cannot spill into the next
// channel. Alpha 255, red 255, green 128 and blue 0 give 0xFFFF8000.
std::uint32_t PackD3DColor(const Color& color) {
  return (static_cast<std::uint32_t>(color.mAlpha & 0xFF) << 24) |
         (static_cast<std::uint32_t>(color.mRed & 0xFF) << 16) |
         (static_cast<std::uint32_t>(color.mGreen & 0xFF) << 8) |
         static_cast<std::uint32_t>(color.mBlue & 0xFF);
}

D3DInterface::D3DInterface(DDInterface* display) : mDDInterface(display) {
  gMinTextureWidth = 64;
  gMinTextureHeight = 64;
  gMaxTextureWidth = 64;
  gMaxTextureHeight = 64;
  gMaxTextureAspectRatio = 1;
  gRenderer = this;
}

D3DInterface::~D3DInterface() {
  Cleanup();
  // A renderer made later has already put itself in gRenderer and must stay there.
  if (gRenderer == this) gRenderer = nullptr;
}

// Returns true for a failure, so callers use it as the condition for giving up. Codes of 0 and
// above count as success and leave the last error alone.
bool D3DInterface::CheckResult(const char* step, w32::HRESULT result) {
  if (result >= 0) return false;
  gD3DLastError = std::string(step) + ": " + DirectXResultName(result);
  // Every failure is written, so the value always holds the run's last one.
  if (gRenderer != nullptr && gRenderer->mDDInterface != nullptr &&
      gRenderer->mDDInterface->mApp != nullptr) {
    gRenderer->mDDInterface->mApp->StoreSettingString("Test3D\\RuntimeError", gD3DLastError);
  }
  return true;
}

// Borrows the DirectDraw object and the window, but gets its own reference on the surface through
// QueryInterface, which Cleanup gives back. On false, what was acquired so far stays for Cleanup
// to release.
bool D3DInterface::InitFromDisplay() {
  gD3DLastError.clear();
  DDInterface* display = mDDInterface;
  mDD = display->mDD7;
  mHWnd = display->mHWnd;
  mWidth = display->mWidth;
  mHeight = display->mHeight;
  void* surface = nullptr;
  const w32::HRESULT queried =
      display->mDrawSurface != nullptr
          ? display->mDrawSurface->QueryInterface(w32::IID_IDirectDrawSurface7, &surface)
          : w32::DDERR_NOTINITIALIZED;
  if (CheckResult("Query DrawSurface", queried)) return false;
  mDrawSurface = static_cast<w32::IDirectDrawSurface7*>(surface);
  return InitD3D();
}

bool D3DInterface::InitD3D() {
  void* d3d = nullptr;
  const w32::HRESULT queried = mDD != nullptr ? mDD->QueryInterface(w32::IID_IDirect3D7, &d3d)
                                              : w32::DDERR_NOTINITIALIZED;
  if (CheckResult("QueryInterface IID_IDirect3D7", queried)) return false;
  mD3D = static_cast<w32::IDirect3D7*>(d3d);
  if (CheckResult("CreateDevice IID_IDirect3DHALDevice",
                  mD3D->CreateDevice(w32::IID_IDirect3DHALDevice, mDrawSurface, &mD3DDevice))) {
    // Cleanup and the null tests elsewhere go by this pointer, so a failed creation must not leave
    // a value in it.
    mD3DDevice = nullptr;
    return false;
  }
  w32::D3DDEVICEDESC7 caps{};
  if (CheckResult("", mD3DDevice->GetCaps(&caps))) return false;

  if (caps.dwMaxTextureWidth == 0) {
    // A driver without texture caps: stay with pieces every device takes.
    gMinTextureWidth = gMinTextureHeight = gMaxTextureWidth = gMaxTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
  } else {
    // Compared before the conversion, so a huge DWORD cannot turn negative: 2048 becomes 1024, 512
    // stays.
    auto side = [](w32::DWORD value) {
      return value > static_cast<w32::DWORD>(kMaxTextureSide) ? kMaxTextureSide
                                                              : static_cast<int>(value);
    };
    gMinTextureWidth = std::max(side(caps.dwMinTextureWidth), 1);
    gMinTextureHeight = std::max(side(caps.dwMinTextureHeight), 1);
    gMaxTextureWidth = side(caps.dwMaxTextureWidth);
    gMaxTextureHeight = std::max(side(caps.dwMaxTextureHeight), 1);
    // 0 means no limit; larger values than that would not fit the int.
    const w32::DWORD aspect = caps.dwMaxTextureAspectRatio;
    gMaxTextureAspectRatio = aspect == 0 || aspect > 65536 ? 65536 : static_cast<int>(aspect);
  }

  gSupportedTextureFormats = 0;
  mD3DDevice->EnumTextureFormats(&CollectTextureFormat, &gSupportedTextureFormats);
  // Palette textures only where the texture palette carries alpha.
  if ((caps.dpcTriCaps.dwTextureCaps & w32::D3DPTEXTURECAPS_ALPHAPALETTE) == 0) {
    gSupportedTextureFormats &= ~TEXFMT_PALETTE8;
  }

  // The viewport comes first because Clear fills only what lies within it.
  SetViewportFromWindow();
  mD3DDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  return true;
}

void D3DInterface::SetViewportFromWindow() {
  w32::RECT client{};
  w32::GetClientRect(mHWnd, &client);
  w32::POINT topLeft{client.left, client.top};
  w32::POINT bottomRight{client.right, client.bottom};
  // Both corners move by the same offset, so the window's place on screen drops out: corners (100,
  // 50) and (900, 650) give 800 x 600.
  w32::ClientToScreen(mHWnd, &topLeft);
  w32::ClientToScreen(mHWnd, &bottomRight);
  mViewport = w32::D3DVIEWPORT7{};
  mViewport.dwWidth = static_cast<w32::DWORD>(bottomRight.x - topLeft.x);
  mViewport.dwHeight = static_cast<w32::DWORD>(bottomRight.y - topLeft.y);
  mViewport.dvMinZ = 0.0f;
  mViewport.dvMaxZ = 1.0f;
  mD3DDevice->SetViewport(&mViewport);
}

// With a scene already open this returns true and leaves the states as they are, so it can be
// called ahead of any drawing step. A minimized application gets false even then.
bool D3DInterface::BeginScene() {
  if (mDDInterface != nullptr && mDDInterface->mApp != nullptr &&
      mDDInterface->mApp->IsMinimized()) {
    return false;
  }
  if (mSceneBegun) return true;
  if (mD3DDevice == nullptr) return false;
  if (mD3DDevice->SetRenderTarget(mDrawSurface, 0) < 0) {
    gD3DRenderTargetFailed = true;
    return false;
  }
  gD3DRenderTargetFailed = false;
  mD3DDevice->BeginScene();

  using namespace w32;
  IDirect3DDevice7* d = mD3DDevice;
  // The states are set in full for a new scene, which also undoes the last SetBlendMode of the one
  // before.
  d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
  d->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  d->SetRenderState(D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  d->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetRenderState(D3DRENDERSTATE_VERTEXBLEND, D3DVBLEND_DISABLE);

  for (DWORD stage = 0; stage < 2; ++stage) {
    d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTFP_POINT);
    // Clamping keeps linear filtering at the border of a texture from mixing in texels of the
    // opposite side.
    const DWORD address = stage == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    d->SetTextureStageState(stage, D3DTSS_ADDRESSU, address);
    d->SetTextureStageState(stage, D3DTSS_ADDRESSV, address);
    d->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
  }
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  mSceneBegun = true;
  return true;
}

void D3DInterface::EndScene() {
  if (!mSceneBegun) return;
  if (mD3DDevice != nullptr) mD3DDevice->EndScene();
  mSceneBegun = false;
  // A failure recorded earlier in the frame stays: text drawing ends the scene mid-frame, and
  // the presentation must still see it to leave 3D.
}

// A new scene goes back to normal blending, so this belongs after BeginScene. An unknown mode
// changes nothing.
void D3DInterface::SetBlendMode(int drawMode) {
  using namespace w32;
  DWORD source = 0;
  DWORD dest = 0;
  switch (drawMode) {
    case DRAWMODE_NORMAL: source = D3DBLEND_SRCALPHA; dest = D3DBLEND_INVSRCALPHA; break;
    case DRAWMODE_ADDITIVE: source = D3DBLEND_SRCALPHA; dest = D3DBLEND_ONE; break;
    case DRAWMODE_MULTIPLY: source = D3DBLEND_ZERO; dest = D3DBLEND_SRCCOLOR; break;
    // Both terms are source times destination, so the sum is twice the product: 0.5 on 0.5 gives
    // 0.5, where DRAWMODE_MULTIPLY gives 0.25.
    case DRAWMODE_MULTIPLY2X: source = D3DBLEND_DESTCOLOR; dest = D3DBLEND_SRCCOLOR; break;
    default: return;
  }
  if (mD3DDevice == nullptr) return;
  mD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest);
}

bool D3DInterface::PrepareImage(MemoryImage* image) {
  if (image == nullptr) return false;
  bool made = false;
  bool purge = false;
  if (image->mTextureGrid == nullptr) {
    image->mTextureGrid = new TextureGrid();
    // Read only when the grid is new, so later updates of the same grid leave the pixels in place.
    purge = image->mPurgeBits;
    made = true;
    DisplayLock lock(mDDInterface->mCritSect);
    mTexturedImages.insert(image);
  }
  TextureGrid* grid = image->mTextureGrid;
  const bool filled = grid->Update(image, mD3DDevice, mDD);
  // The pixels may go only once the textures hold all of them: after a failed build the
  // read-back has nothing to give, and the image would come back as zeros.
  if (made && purge && filled) image->ReleasePixels();
  return grid->mFormat != 0;
}

// Leaves mTexturedImages alone, because Cleanup calls it while walking that set; the caller
// removes the entry.
void D3DInterface::DeleteGrid(MemoryImage* image) {
  delete image->mTextureGrid;
  image->mTextureGrid = nullptr;
}

void D3DInterface::ReleaseImageTextures(MemoryImage* image) {
  if (image == nullptr) return;
  // Images die on the loading thread too: the grid goes under the same lock as the clean-up
  // that walks every grid.
  DisplayLock lock(mDDInterface->mCritSect);
  // Tested under the lock, so two threads releasing the same image cannot both find the grid and
  // delete it twice.
  if (image->mTextureGrid == nullptr) return;
  DeleteGrid(image);
  mTexturedImages.erase(image);
}

bool D3DInterface::CopyTexturesToBits(MemoryImage* image) {
  if (image == nullptr || image->mTextureGrid == nullptr || image->mBits == nullptr) return false;
  const TextureGrid* grid = image->mTextureGrid;
  // Textures older than the image would overwrite newer pixels with stale ones.
  if (grid->mChangeCount != image->mChangeCount) return false;
  if (grid->mImageWidth != image->GetWidth() || grid->mImageHeight != image->GetHeight()) {
    return false;
  }
  return grid->CopyToBits(image->mBits);
}

// The scene ends while the device still exists, the grids go before the device their textures were
// made on, and the device before its Direct3D object. The pointers are cleared, so the destructor
// can run this again after an earlier call. mDD is only borrowed and is not released.
void D3DInterface::Cleanup() {
  EndScene();
  for (MemoryImage* image : mTexturedImages) DeleteGrid(image);
  mTexturedImages.clear();
  if (mD3DDevice != nullptr) mD3DDevice->Release();
  mD3DDevice = nullptr;
  if (mD3D != nullptr) mD3D->Release();
  mD3D = nullptr;
  if (mDrawSurface != nullptr) mDrawSurface->Release();
  mDrawSurface = nullptr;
}

}  // namespace Wexo
