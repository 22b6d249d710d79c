#include "display/DDImage.h"

#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"
#include "display/DisplayLock.h"

namespace Wexo {

namespace {

// Shifts that stay defined whatever channel widths a display reports.
std::uint32_t ShiftRight(std::uint32_t value, int count) {
  if (count >= 32 || count <= -32) return 0;
  return count >= 0 ? value >> count : value << -count;
}

std::uint32_t ShiftLeft(std::uint32_t value, int count) { return ShiftRight(value, -count); }

// A 32-bit ARGB pixel in the display's format; each channel keeps the top bits of its value.
std::uint32_t ToSurface(std::uint32_t p, const NativeDisplay& d) {
  return (ShiftLeft(ShiftRight(p, 24 - d.mRedBits), d.mRedShift) & d.mRedMask) |
         (ShiftLeft(ShiftRight(p, 16 - d.mGreenBits), d.mGreenShift) & d.mGreenMask) |
         (ShiftLeft(ShiftRight(p, 8 - d.mBlueBits), d.mBlueShift) & d.mBlueMask);
}

// A surface pixel back to opaque ARGB; the bits a channel lacks read as zero.
std::uint32_t FromSurface(std::uint32_t s, const NativeDisplay& d) {
  const std::uint32_t r = ShiftLeft(ShiftRight(s, d.mRedShift), 8 - d.mRedBits) & 0xFF;
  const std::uint32_t g = ShiftLeft(ShiftRight(s, d.mGreenShift), 8 - d.mGreenBits) & 0xFF;
  const std::uint32_t b = ShiftLeft(ShiftRight(s, d.mBlueShift), 8 - d.mBlueBits) & 0xFF;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

std::uint32_t ColorBits(const NativeDisplay& d, int depth) {
  const std::uint32_t mask = d.mRedMask | d.mGreenMask | d.mBlueMask;
  return depth == 16 ? mask & 0xFFFFu : mask;
}

// The colour bits of `value` packed together from the lowest (the index of a used-colour map).
std::uint32_t PackBits(std::uint32_t value, std::uint32_t mask) {
  std::uint32_t packed = 0;
  int out = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if ((mask >> bit & 1u) == 0) continue;
    packed |= (value >> bit & 1u) << out;
    ++out;
  }
  return packed;
}

std::uint32_t UnpackBits(std::uint32_t packed, std::uint32_t mask) {
  std::uint32_t value = 0;
  int in = 0;
  for (int bit = 0; bit < 32 && in < 32; ++bit) {
    if ((mask >> bit & 1u) == 0) continue;
    value |= (packed >> in & 1u) << bit;
    ++in;
  }
  return value;
}

std::uint16_t* Row16(const w32::DDSURFACEDESC& desc, int y) {
  return reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.lpSurface) +
                                          static_cast<std::ptrdiff_t>(y) * desc.lPitch);
}

std::uint32_t* Row32(const w32::DDSURFACEDESC& desc, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.lpSurface) +
                                          static_cast<std::ptrdiff_t>(y) * desc.lPitch);
}

// A colour value no opaque pixel converts to, as a key for the clear ones. A 16-bit display
// takes the lowest free value of the last map word that has one (one of the highest values,
// far from the picture's usual colours); a 32-bit display the lowest free value. Only values
// made of colour bits are offered, so a blit comparing colour bits cannot confuse the key with
// an opaque pixel. False when every value is used.
bool FindFreeKey(const std::uint32_t* bits, std::size_t count, const NativeDisplay& display,
                 int depth, std::uint32_t& key) {
  const std::uint32_t colour = ColorBits(display, depth);
  const int indexBits = std::min(std::popcount(colour), 24);
  const std::size_t values = std::size_t{1} << indexBits;
  std::vector<std::uint32_t> used((values + 31) / 32, 0u);
  for (std::size_t i = 0; i < count; ++i) {
    if ((bits[i] >> 24) == 0) continue;
    const std::uint32_t index = PackBits(ToSurface(bits[i], display), colour);
    if (index < values) used[index / 32] |= 1u << (index % 32);
  }
  if (values < 32) used[0] |= ~0u << values;
  bool found = false;
  std::uint32_t index = 0;
  for (std::size_t w = 0; w < used.size(); ++w) {
    if (used[w] == 0xFFFFFFFFu) continue;
    index = static_cast<std::uint32_t>(w * 32) +
            static_cast<std::uint32_t>(std::countr_one(used[w]));
    found = true;
    if (depth != 16) break;
  }
  if (!found) return false;
  key = UnpackBits(index, colour);
  return true;
}

// The display lock of an image's display, when it has one.
class ImageLock {
 public:
  explicit ImageLock(DDInterface* display) : display_(display) {
    if (display_ != nullptr) EnterCriticalSection(&display_->mCritSect.mCriticalSection);
  }
  ~ImageLock() {
    if (display_ != nullptr) LeaveCriticalSection(&display_->mCritSect.mCriticalSection);
  }
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;

 private:
  DDInterface* display_;
};

}  // namespace

DDImage::DDImage(DDInterface* display)
    : MemoryImage(display != nullptr ? display->mApp : nullptr), mDDInterface(display) {
  if (mDDInterface != nullptr) mDDInterface->RegisterSurfaceImage(this);
}

DDImage::~DDImage() {
  if (mDDInterface == nullptr) {
    ReleaseSurface();
    return;
  }
  // A display re-initialisation walks the application's image set under the display lock; the
  // image leaves that set before any of it goes away.
  DisplayLock lock(mDDInterface->mCritSect);
  if (mApp != nullptr) {
    mApp->UnregisterImage(this);
    mApp = nullptr;
  }
  ReleaseSurface();
  mDDInterface->UnregisterSurfaceImage(this);
}

void DDImage::ReleaseSurface() {
  if (mSurface != nullptr) {
    if (mLockCount > 0 && mLockedSurfaceDesc.lpSurface != nullptr) mSurface->Unlock(nullptr);
    mSurface->Release();
  }
  mSurface = nullptr;
  mSurfaceSet = false;
  mLockCount = 0;
  mLockedSurfaceDesc = {};
  mHasColorKey = false;
  mColorKey = 0;
  mSurfaceStale = false;
}

bool DDImage::HasMemoryCopy() const {
  return mPalette != nullptr || mBits != nullptr || mTextureGrid != nullptr;
}

bool DDImage::IsScreenSurface() const {
  return mDDInterface != nullptr && mDDInterface->mIs3D && mSurface != nullptr &&
         mSurface == mDDInterface->mDrawSurface;
}

bool IsScreenSurfaceImage(const Image* image) {
  const auto* surfaceImage = dynamic_cast<const DDImage*>(image);
  return surfaceImage != nullptr && surfaceImage->IsScreenSurface();
}

w32::HRESULT DDImage::SetSurface(w32::IDirectDrawSurface* surface) {
  if (surface == nullptr) return w32::DDERR_INVALIDPARAMS;
  ReleaseSurface();
  FreeBits();
  FreePaletteForm();
  FreeNativePixels();
  FreeRuns();
  mSurfaceSet = true;
  surface->AddRef();
  mSurface = surface;
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  desc.dwFlags = w32::DDSD_HEIGHT | w32::DDSD_WIDTH;
  const w32::HRESULT hr = surface->GetSurfaceDesc(&desc);
  const int width = static_cast<int>(std::min<w32::DWORD>(desc.dwWidth, 0x7FFFFFFF));
  const int height = static_cast<int>(std::min<w32::DWORD>(desc.dwHeight, 0x7FFFFFFF));
  if (hr == w32::DD_OK && IsValidSize(width, height)) {
    mWidth = width;
    mHeight = height;
  } else {
    mWidth = mHeight = 0;
  }
  mNoSoftwareDraw = false;
  return hr;
}

w32::IDirectDrawSurface* DDImage::GetSurface() {
  if (mSurface == nullptr) BuildSurface();
  FlushToSurface();
  return mSurface;
}

void DDImage::FlushToSurface() {
  if (!mSurfaceStale || mSurface == nullptr || mBits == nullptr || IsScreenSurface()) return;
  if (mLockCount > 0) {
    WriteLockedSurface();
    return;
  }
  if (LockSurface()) UnlockSurface();
}

void DDImage::WriteLockedSurface() {
  const w32::DDSURFACEDESC& desc = mLockedSurfaceDesc;
  const int depth = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
  if (mBits == nullptr || desc.lpSurface == nullptr || mDDInterface == nullptr ||
      (depth != 16 && depth != 32) || desc.dwWidth < static_cast<w32::DWORD>(mWidth) ||
      desc.dwHeight < static_cast<w32::DWORD>(mHeight)) {
    return;
  }
  const NativeDisplay& display = *mDDInterface;
  for (int y = 0; y < mHeight; ++y) {
    const std::uint32_t* from = mBits + static_cast<std::size_t>(y) * mWidth;
    if (depth == 16) {
      std::uint16_t* row = Row16(desc, y);
      for (int x = 0; x < mWidth; ++x) {
        row[x] = static_cast<std::uint16_t>(ToSurface(from[x], display));
      }
    } else {
      std::uint32_t* row = Row32(desc, y);
      for (int x = 0; x < mWidth; ++x) row[x] = ToSurface(from[x], display);
    }
  }
  mSurfaceStale = false;
}

bool DDImage::BuildSurface() {
  if (mSurface != nullptr) return true;
  if (mDDInterface == nullptr) return false;
  DisplayLock lock(mDDInterface->mCritSect);
  ScanAlphaUsage();
  if (mHasPartialAlpha) return false;
  mWantDDSurface = true;
  if (mPalette != nullptr) GetPixels();

  w32::DDSURFACEDESC2 desc = SizedSurfaceDesc(
      mWidth, mHeight, mPreferVideoMemory ? w32::DDSCAPS_VIDEOMEMORY : w32::DDSCAPS_SYSTEMMEMORY);
  w32::IDirectDrawSurface* made = nullptr;
  if (mDDInterface->CreateSurface(&desc, &made) != w32::DD_OK || made == nullptr) return false;
  mSurface = made;
  // A surface that cannot be filled holds no picture; it is not kept.
  if (!LockSurface()) {
    ReleaseSurface();
    return false;
  }
  const bool filled = FillSurface();
  UnlockSurface();
  if (!filled) {
    ReleaseSurface();
    return false;
  }
  return true;
}

bool DDImage::FillSurface() {
  const w32::DDSURFACEDESC& desc = mLockedSurfaceDesc;
  const NativeDisplay& display = *mDDInterface;
  const int depth = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
  if (depth != 16 && depth != 32) return false;
  if (desc.lpSurface == nullptr) return true;
  if (desc.dwWidth < static_cast<w32::DWORD>(mWidth) ||
      desc.dwHeight < static_cast<w32::DWORD>(mHeight)) {
    return false;
  }
  const std::uint32_t* bits = mBits;
  const std::size_t count = PixelCount();

  std::uint32_t key = 0;
  if (bits != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      if ((bits[i] >> 24) != 255) {
        key = ToSurface(bits[i], display);
        break;
      }
    }
  }
  const bool keyed = mHasClearPixels && bits != nullptr;
  if (keyed) {
    bool collides = false;
    for (std::size_t i = 0; i < count && !collides; ++i) {
      collides = (bits[i] >> 24) == 255 && ToSurface(bits[i], display) == key;
    }
    if (collides && !FindFreeKey(bits, count, display, depth, key)) return false;
  }

  if (bits != nullptr) {
    for (int y = 0; y < mHeight; ++y) {
      const std::uint32_t* from = bits + static_cast<std::size_t>(y) * mWidth;
      if (depth == 16) {
        std::uint16_t* row = Row16(desc, y);
        for (int x = 0; x < mWidth; ++x) {
          const bool clear = keyed && (from[x] >> 24) != 255;
          row[x] = static_cast<std::uint16_t>(clear ? key : ToSurface(from[x], display));
        }
      } else {
        std::uint32_t* row = Row32(desc, y);
        for (int x = 0; x < mWidth; ++x) {
          const bool clear = keyed && (from[x] >> 24) != 255;
          row[x] = clear ? key : ToSurface(from[x], display);
        }
      }
    }
  }

  if (mHasClearPixels && (keyed || depth == 16)) {
    w32::DDCOLORKEY colorKey{key, key};
    mSurface->SetColorKey(w32::DDCKEY_SRCBLT, &colorKey);
    mHasColorKey = true;
    mColorKey = key;
  }
  return true;
}

std::uint32_t* DDImage::GetPixels() {
  if (mBits != nullptr) return mBits;
  if (mSurface == nullptr) return MemoryImage::GetPixels();
  if (mNoSoftwareDraw || mDDInterface == nullptr) return nullptr;
  DisplayLock lock(mDDInterface->mCritSect);
  if (!LockSurface()) return nullptr;
  const w32::DDSURFACEDESC& desc = mLockedSurfaceDesc;
  const int depth = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount);
  const std::size_t count = PixelCount();
  std::uint32_t* pixels = nullptr;
  if (desc.lpSurface != nullptr && (depth == 16 || depth == 32) &&
      desc.dwWidth >= static_cast<w32::DWORD>(mWidth) &&
      desc.dwHeight >= static_cast<w32::DWORD>(mHeight)) {
    pixels = new (std::nothrow) std::uint32_t[count + 1];
  }
  if (pixels == nullptr) {
    UnlockSurface();
    return nullptr;
  }
  const NativeDisplay& display = *mDDInterface;
  const std::uint32_t colour = ColorBits(display, depth);
  for (int y = 0; y < mHeight; ++y) {
    std::uint32_t* to = pixels + static_cast<std::size_t>(y) * mWidth;
    for (int x = 0; x < mWidth; ++x) {
      const std::uint32_t s = depth == 16 ? Row16(desc, y)[x] : Row32(desc, y)[x];
      // The key stands for clear pixels; read back opaque they would show as boxes of it.
      to[x] = mHasColorKey && (s & colour) == mColorKey ? 0u : FromSurface(s, display);
    }
  }
  pixels[count] = kPixelGuardWord;
  UnlockSurface();
  mBits = pixels;
  return mBits;
}

bool DDImage::LockSurface() {
  if (IsScreenSurface()) return false;
  if (mLockCount == 0) {
    mLockedSurfaceDesc = {};
    mLockedSurfaceDesc.dwSize = w32::DDSURFACEDESC_SIZE;
    // The lock itself brings a stale surface up to date.
    if (mSurface == nullptr) BuildSurface();
    w32::IDirectDrawSurface* surface = mSurface;
    if (surface == nullptr) return false;
    if (surface->Lock(nullptr, &mLockedSurfaceDesc, w32::DDLOCK_WAIT, nullptr) != w32::DD_OK) {
      mLockedSurfaceDesc.lpSurface = nullptr;
      return false;
    }
    if (mSurfaceStale && mBits != nullptr) WriteLockedSurface();
  } else if (mLockedSurfaceDesc.lpSurface == nullptr) {
    // The outer lock was lost (a relock after a blit failed): there are no pixels to give.
    return false;
  }
  ++mLockCount;
  return true;
}

bool DDImage::UnlockSurface() {
  if (IsScreenSurface()) return false;
  // An unbalanced unlock must not unlock a surface someone else holds.
  if (mLockCount <= 0) return true;
  if (--mLockCount == 0 && mSurface != nullptr && mLockedSurfaceDesc.lpSurface != nullptr) {
    mSurface->Unlock(nullptr);
  }
  return true;
}

void DDImage::DeleteSurface() {
  if (mSurface == nullptr) return;
  ImageLock lock(mDDInterface);
  // Pixels the surface cannot give back stay where they are rather than be lost.
  if (!HasMemoryCopy() && GetPixels() == nullptr) return;
  ReleaseSurface();
}

void DDImage::FreeMemoryBits() {
  if (mSurface == nullptr) return;
  FlushToSurface();
  if (mSurfaceStale) return;
  FreeBits();
  FreePaletteForm();
  FreeNativePixels();
  FreeRuns();
}

void DDImage::ReleasePixels() {
  if (mSurfaceSet) return;
  ImageLock lock(mDDInterface);
  mPurgeBits = true;
  ScanAlphaUsage();
  if (mApp != nullptr && mApp->IsHardwareDrawing()) {
    // Textures are made from the 32-bit pixels.
    if (mSurface != nullptr) {
      GetPixels();
      DeleteSurface();
    }
    MemoryImage::ReleasePixels();
    return;
  }
  if (mWantDDSurface && BuildSurface()) {
    FreeBits();
    FreePaletteForm();
    return;
  }
  MemoryImage::ReleasePixels();
}

void DDImage::FreeDerivedData() {
  if (mSurfaceSet) return;
  MemoryImage::FreeDerivedData();
  DeleteSurface();
}

void DDImage::Regenerate() {
  ImageLock lock(mDDInterface);
  MemoryImage::Regenerate();
  if (mWantDDSurface) BuildSurface();
}

void DDImage::OnPixelsChanged() {
  ImageLock lock(mDDInterface);
  MemoryImage::OnPixelsChanged();
  // The surfaces the display hands in are drawn through memory for now and kept.
  if (mSurfaceSet && mBits != nullptr && !mNoSoftwareDraw) {
    mSurfaceStale = true;
    return;
  }
  ReleaseSurface();
}

void DDImage::ScanAlphaUsage() {
  if (mSurface != nullptr) return;
  MemoryImage::ScanAlphaUsage();
}

void DDImage::DropDisplayCopies() {
  if (mSurfaceSet) return;
  ImageLock lock(mDDInterface);
  MemoryImage::DropDisplayCopies();
  DeleteSurface();
}

void DDImage::Create(int width, int height) {
  if (!IsValidSize(width, height)) width = height = 0;
  ImageLock lock(mDDInterface);
  FreeBits();
  // The palette form describes the old size; left in place it would be read as the new one.
  FreePaletteForm();
  mWidth = width;
  mHeight = height;
  OnPixelsChanged();
}

bool DDImage::ConvertToPalette() {
  if (!MemoryImage::ConvertToPalette() || mPalette == nullptr) return false;
  DeleteSurface();
  return true;
}

void DDImage::SetPreferVideoMemory(bool prefer) {
  if (prefer == mPreferVideoMemory) return;
  mPreferVideoMemory = prefer;
  GetPixels();
  DeleteSurface();
}

bool DDImage::ApplyColorKey() { return BuildSurface(); }

bool DDImage::HasSurface() { return GetSurface() != nullptr; }

bool DDImage::UnlockRaw() {
  if (mSurface == nullptr) return false;
  return mSurface->Unlock(nullptr) == w32::DD_OK;
}

w32::HRESULT DDImage::LockRaw() {
  if (mSurface == nullptr) return w32::DDERR_INVALIDOBJECT;
  mLockedSurfaceDesc = {};
  mLockedSurfaceDesc.dwSize = w32::DDSURFACEDESC_SIZE;
  const w32::HRESULT hr = mSurface->Lock(nullptr, &mLockedSurfaceDesc, w32::DDLOCK_WAIT, nullptr);
  // Pixels cannot be reached through a lock that did not happen.
  if (hr != w32::DD_OK) mLockedSurfaceDesc.lpSurface = nullptr;
  return hr;
}

w32::HDC DDImage::GetSurfaceDC() {
  w32::IDirectDrawSurface* surface = GetSurface();  // brought up to date
  if (surface == nullptr) return nullptr;
  w32::HDC dc = nullptr;
  if (surface->GetDC(&dc) != w32::DD_OK) return nullptr;
  return dc;
}

void DDImage::ReleaseSurfaceDC(w32::HDC dc) {
  if (mSurface != nullptr && dc != nullptr) mSurface->ReleaseDC(dc);
}

}  // namespace Wexo
