// Surfaces in memory: creation, locks, descriptions, colour keys, attachments and DCs.

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/src/dx/DDrawInternal.h"
#include "platform/src/gdi/Gdi.h"
#include "platform/w32/gdi.h"

namespace w32::dx {

using testing::DDCall;

Surface::Surface(const Params& params)
    : caps_(params.caps),
      caps2_(params.caps2),
      width_(params.width),
      height_(params.height),
      format_(params.format),
      windowedPrimary_(params.windowedPrimary),
      window_(params.window) {
  ++LiveSurfaces();
}

Surface::~Surface() {
  NoteSurfaceDestroyed(this);
  // The DC draws into memory_, so it goes before the members are destroyed.
  if (dc_ != nullptr) DeleteDC(dc_);
  if (clipper_ != nullptr) clipper_->Release();
  if (palette_ != nullptr) palette_->Release();
  if (back_ != nullptr) back_->Release();
  --LiveSurfaces();
}

bool Surface::Allocate() {
  if (windowedPrimary_) return true;  // backed by the window's client area, sized on use
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(width_) * format_.Bytes();
  // Rows are rounded up to 4 bytes and then padded: 5 pixels of 2 bytes take 10, rounded to 12,
  // plus the padding. Rows must therefore be stepped by pitch_, not by width times pixel size.
  pitch_ = (row + 3) / 4 * 4 + PitchPadding();
  try {
    memory_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Takes over the caller's reference: nothing is added here, and the destructor releases it.
void Surface::AttachBackBuffer(Surface* back) { back_ = back; }

HRESULT Surface::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  HRESULT hr = TakeFault(DDCall::SurfaceQueryInterface, caps_, width_, height_);
  if (hr == DD_OK) {
    // Both interface ids get the same pointer, so an older-style caller works on the same object
    // and count.
    if (iid == IID_IDirectDrawSurface || iid == IID_IDirectDrawSurface7) {
      AddRef();
      *object = static_cast<IDirectDrawSurface7*>(this);
    } else {
      hr = E_NOINTERFACE;
    }
  }
  LogCall("QueryInterface", this, nullptr, 0, hr);
  return hr;
}

ULONG Surface::AddRef() { return ++refs_; }

bool Surface::TryAddRef() {
  ULONG refs = refs_.load();
  // A count of zero means the surface is already being destroyed and must not come back. A failed
  // exchange reloads refs, so the loop tests the new value.
  while (refs > 0) {
    if (refs_.compare_exchange_weak(refs, refs + 1)) return true;
  }
  return false;
}

ULONG Surface::Release() {
  const ULONG left = --refs_;
  if (left == 0) {
    // Must come before the delete: LivePrimary reads the surface under the registry's lock, and
    // this call waits for that lock.
    if (IsPrimary()) UnregisterPrimary(this);
    delete this;
  }
  return left;
}

void Surface::FillDesc(DDSURFACEDESC2* desc) const {
  // Callers set dwSize before the call, and it has to survive the wipe below.
  const DWORD size = desc->dwSize;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  // A windowed primary reports the pitch of the screen-sized copy a lock hands out, while pitch_
  // belongs to the client area's memory. A width of 1023 at 2 bytes gives 2046, rounded to 2048.
  desc->lPitch = windowedPrimary_
                     ? static_cast<LONG>((width_ * format_.Bytes() + 3) / 4 * 4)
                     : static_cast<LONG>(pitch_);
  if (back_ != nullptr) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = 1;
  }
  if (hasKey_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = key_;
  }
  desc->ddpfPixelFormat = format_.ToDD();
  desc->ddsCaps.dwCaps = caps_;
  desc->ddsCaps.dwCaps2 = caps2_;
}

namespace {

// Fields are carried over one by one because the two structures differ in layout. dwCaps2 has no
// place in the older one and is dropped.
void ToOldDesc(const DDSURFACEDESC2& d2, DDSURFACEDESC* d) {
  *d = DDSURFACEDESC{};
  d->dwSize = DDSURFACEDESC_SIZE;
  d->dwFlags = d2.dwFlags;
  d->dwHeight = d2.dwHeight;
  d->dwWidth = d2.dwWidth;
  d->lPitch = d2.lPitch;
  d->dwBackBufferCount = d2.dwBackBufferCount;
  d->lpSurface = d2.lpSurface;
  d->ddckCKSrcBlt = d2.ddckCKSrcBlt;
  d->ddpfPixelFormat = d2.ddpfPixelFormat;
  d->ddsCaps.dwCaps = d2.ddsCaps.dwCaps;
}

}  // namespace

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  // The size must match exactly, as it tells how much memory the caller has provided for the
  // answer.
  if (desc == nullptr || desc->dwSize != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
  std::lock_guard guard(pixels);
  FillDesc(desc);
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC* desc) {
  if (desc == nullptr || desc->dwSize != DDSURFACEDESC_SIZE) return DDERR_INVALIDPARAMS;
  DDSURFACEDESC2 d2{};
  d2.dwSize = DDSURFACEDESC2_SIZE;
  {
    std::lock_guard guard(pixels);
    FillDesc(&d2);
  }
  ToOldDesc(d2, desc);
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* format) {
  if (format == nullptr) return DDERR_INVALIDPARAMS;
  *format = format_.ToDD();
  return DD_OK;
}

// Shared by both Lock forms. It expects desc to have its dwSize set, and leaves desc untouched
// when it fails.
HRESULT Surface::LockCommon(RECT* rect, DWORD flags, DDSURFACEDESC2* desc) {
  HRESULT hr = TakeFault(DDCall::Lock, caps_, width_, height_);
  if (hr != DD_OK) return hr;
  if (lost_) return DDERR_SURFACELOST;
  RECT area{0, 0, width_, height_};
  if (rect != nullptr) {
    // Right and bottom are exclusive. An empty rectangle, or one reaching outside the surface, is
    // refused rather than cut to fit.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
        rect->top >= rect->bottom || rect->right > width_ || rect->bottom > height_) {
      return DDERR_INVALIDRECT;
    }
    area = *rect;
  }
  std::lock_guard guard(pixels);
  // Tested under the mutex, so that two threads cannot both pass and lock the surface together.
  if (Busy()) return DDERR_SURFACEBUSY;
  std::uint8_t* base = nullptr;
  std::ptrdiff_t stride = pitch_;
  if (windowedPrimary_) {
    // The desktop-sized picture a lock of the screen shows: the client area's pixels, black
    // elsewhere. Unlock puts back what lies in the client area.
    SyncBacking();
    stride = (static_cast<std::ptrdiff_t>(width_) * format_.Bytes() + 3) / 4 * 4;
    try {
      lockCopy_.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_), 0);
    } catch (const std::bad_alloc&) {
      return DDERR_OUTOFMEMORY;
    }
    const View v = ViewLocked();
    for (int y = std::max(0, v.y); y < std::min(height_, v.y + v.h); ++y) {
      // Only the part of the client area that lies on the screen is copied. A window at x = -50
      // with 200 pixels of width gives x0 = 0 and x1 = 150.
      const int x0 = std::max(0, v.x);
      const int x1 = std::min(width_, v.x + v.w);
      if (x0 >= x1) break;
      std::memcpy(lockCopy_.data() + y * stride + x0 * format_.Bytes(), v.At(x0, y),
                  static_cast<std::size_t>(x1 - x0) * format_.Bytes());
    }
    base = lockCopy_.data();
  } else {
    base = memory_.data();
  }
  // Set after the last step that can fail, so a refused lock leaves nothing to unlock.
  locked_ = true;
  lockFlags_ = flags;
  FillDesc(desc);
  // Replaces the bit count in the description alone. Masks, pitch and pixels stay those of the
  // real format.
  if (const int bits = ReportedLockDepth(this); bits != 0) {
    desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(bits);
  }
  desc->dwFlags |= DDSD_LPSURFACE;
  // Points at the rectangle's first pixel: left 10 and top 2 at 2 bytes per pixel with a stride of
  // 1280 lie 2 * 1280 + 10 * 2 = 2580 bytes in.
  desc->lpSurface = base + static_cast<std::ptrdiff_t>(area.top) * stride +
                    static_cast<std::ptrdiff_t>(area.left) * format_.Bytes();
  desc->lPitch = static_cast<LONG>(stride);
  return DD_OK;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
  HRESULT hr = DD_OK;
  if (desc == nullptr || desc->dwSize != DDSURFACEDESC2_SIZE) {
    hr = DDERR_INVALIDPARAMS;
  } else {
    hr = LockCommon(rect, flags, desc);
  }
  LogCall("Lock", this, nullptr, flags, hr);
  return hr;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE) {
  HRESULT hr = DD_OK;
  if (desc == nullptr || desc->dwSize != DDSURFACEDESC_SIZE) {
    hr = DDERR_INVALIDPARAMS;
  } else {
    DDSURFACEDESC2 d2{};
    d2.dwSize = DDSURFACEDESC2_SIZE;
    hr = LockCommon(rect, flags, &d2);
    // On failure the caller's description keeps its old contents.
    if (hr == DD_OK) ToOldDesc(d2, desc);
  }
  LogCall("Lock", this, nullptr, flags, hr);
  return hr;
}

// The rectangle is ignored: a surface has one lock at a time, and this ends it whatever area it
// covered.
HRESULT Surface::Unlock(RECT*) {
  HRESULT hr = DD_OK;
  bool show = false;
  bool changed = false;
  {
    std::lock_guard guard(pixels);
    if (!locked_) {
      hr = DDERR_NOTLOCKED;
    } else {
      locked_ = false;
      if (windowedPrimary_) {
        if ((lockFlags_ & DDLOCK_READONLY) == 0) {
          // The window may have moved or changed size since Lock, so the pixels are put back where
          // the client area lies now. After a size change the memory is blank until the copy below
          // fills it.
          SyncBacking();
          const View v = ViewLocked();
          const std::ptrdiff_t stride =
              (static_cast<std::ptrdiff_t>(width_) * format_.Bytes() + 3) / 4 * 4;
          const int x0 = std::max(0, v.x);
          const int x1 = std::min(width_, v.x + v.w);
          for (int y = std::max(0, v.y); x0 < x1 && y < std::min(height_, v.y + v.h); ++y) {
            std::memcpy(v.At(x0, y), lockCopy_.data() + y * stride + x0 * format_.Bytes(),
                        static_cast<std::size_t>(x1 - x0) * format_.Bytes());
          }
          show = true;
        }
        // The copy is as large as the whole screen, so its memory is given back rather than kept
        // between locks.
        lockCopy_.clear();
        lockCopy_.shrink_to_fit();
      } else {
        show = IsPrimary() && (lockFlags_ & DDLOCK_READONLY) == 0;
      }
      changed = (lockFlags_ & DDLOCK_READONLY) == 0;
    }
  }
  // Reported and shown after the mutex is released, because PresentNow takes it again. A read-only
  // lock counts as no change, so reading a texture does not make its sampling copy stale.
  if (changed) NoteSurfaceChanged(this);
  if (show) Show();
  LogCall("Unlock", this, nullptr, 0, hr);
  return hr;
}

HRESULT Surface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  HRESULT hr = DD_OK;
  if (flags != DDCKEY_SRCBLT) {
    hr = DDERR_INVALIDPARAMS;
  } else {
    std::lock_guard guard(pixels);
    // A null key removes the colour key. key_ then keeps its old value, which the readers here
    // ignore while hasKey_ is false.
    hasKey_ = key != nullptr;
    if (key != nullptr) key_ = *key;
  }
  LogCall("SetColorKey", this, nullptr, key != nullptr ? key->dwColorSpaceLowValue : 0, hr);
  return hr;
}

HRESULT Surface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (flags != DDCKEY_SRCBLT || key == nullptr) return DDERR_INVALIDPARAMS;
  std::lock_guard guard(pixels);
  if (!hasKey_) return DDERR_NOCOLORKEY;
  *key = key_;
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached) {
  if (attached != nullptr) *attached = nullptr;
  HRESULT hr = DD_OK;
  if (caps == nullptr || attached == nullptr) {
    // The back buffer must have each capability bit asked for. A request with no bits set matches
    // any back buffer.
    hr = DDERR_INVALIDPARAMS;
  } else if (back_ == nullptr || (back_->Caps() & caps->dwCaps) != caps->dwCaps) {
    hr = DDERR_NOTFOUND;
  } else {
    hr = TakeFault(DDCall::GetAttachedSurface, back_->Caps(), back_->Width(), back_->Height());
    if (hr == DD_OK) {
      // The caller gets a reference of its own and has to release it.
      back_->AddRef();
      *attached = back_;
    }
  }
  LogCall("GetAttachedSurface", this, nullptr, caps != nullptr ? caps->dwCaps : 0, hr);
  return hr;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface7** attached) {
  if (caps == nullptr) {
    if (attached != nullptr) *attached = nullptr;
    return DDERR_INVALIDPARAMS;
  }
  DDSCAPS2 caps2{caps->dwCaps, 0, 0, 0};
  return GetAttachedSurface(&caps2, attached);
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper) {
  auto* c = static_cast<Clipper*>(clipper);
  // The new clipper is referenced before the old one is released, so setting the same clipper
  // again cannot drop its count to zero in between.
  if (c != nullptr) c->AddRef();
  Clipper* old = nullptr;
  {
    std::lock_guard guard(pixels);
    old = std::exchange(clipper_, c);
  }
  // Released outside the mutex, so nothing the release sets off runs while the pixels are held.
  if (old != nullptr) old->Release();
  LogCall("SetClipper", this, clipper, 0, DD_OK);
  return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
  if (!format_.palette) return DDERR_NOTPALETTIZED;
  auto* p = static_cast<Palette*>(palette);
  if (p != nullptr) p->AddRef();
  Palette* old = nullptr;
  {
    std::lock_guard guard(pixels);
    old = std::exchange(palette_, p);
  }
  if (old != nullptr) old->Release();
  // A palette change alters the colours of unchanged indices, so copies already expanded to
  // colours are out of date.
  NoteSurfaceChanged(this);
  return DD_OK;
}

HRESULT Surface::GetPalette(IDirectDrawPalette** palette) {
  if (palette == nullptr) return DDERR_INVALIDPARAMS;
  std::lock_guard guard(pixels);
  *palette = palette_;
  if (palette_ == nullptr) return DDERR_NOPALETTEATTACHED;
  // Referenced while the mutex is held: SetPalette swaps under the same mutex, so it cannot
  // release the palette before the caller's reference exists.
  palette_->AddRef();
  return DD_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
  HRESULT hr = DD_OK;
  if (dc == nullptr) {
    hr = DDERR_INVALIDPARAMS;
  } else {
    *dc = nullptr;
    // A DC is offered for three exact channel layouts. Any other format, 8-bit palette surfaces
    // included, stays None and is refused below.
    gdi::PixelFormat kind = gdi::PixelFormat::None;
    if (format_.bits == 32 && format_.red == 0xFF0000 && format_.green == 0xFF00 &&
        format_.blue == 0xFF) {
      kind = gdi::PixelFormat::X8R8G8B8;
    } else if (format_.bits == 16 && format_.red == 0xF800 && format_.green == 0x07E0 &&
               format_.blue == 0x001F) {
      kind = gdi::PixelFormat::R5G6B5;
    } else if (format_.bits == 16 && format_.red == 0x7C00 && format_.green == 0x03E0 &&
               format_.blue == 0x001F) {
      kind = gdi::PixelFormat::X1R5G5B5;
    }
    std::lock_guard guard(pixels);
    if (dc_ != nullptr) {
      hr = DDERR_DCALREADYCREATED;
    } else if (locked_) {
      hr = DDERR_SURFACEBUSY;
    } else if (lost_) {
      hr = DDERR_SURFACELOST;
    } else if (kind == gdi::PixelFormat::None || windowedPrimary_) {
      hr = DDERR_CANTCREATEDC;
    } else {
      gdi::PixelTarget target;
      // The DC draws straight into the surface's memory, so ReleaseDC has no pixels to copy back.
      target.bits = memory_.data();
      target.pitch = pitch_;
      target.width = width_;
      target.height = height_;
      target.format = kind;
      dc_ = gdi::CreateTargetDC(target);
      if (dc_ == nullptr) {
        hr = DDERR_OUTOFMEMORY;
      } else {
        *dc = dc_;
      }
    }
  }
  LogCall("GetDC", this, nullptr, 0, hr);
  return hr;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  HRESULT hr = DD_OK;
  bool show = false;
  {
    std::lock_guard guard(pixels);
    if (dc_ == nullptr) {
      hr = DDERR_NODC;
    } else if (dc != dc_) {
      hr = DDERR_INVALIDPARAMS;
    } else {
      DeleteDC(dc_);
      dc_ = nullptr;
      // Unlike a lock, a DC has no read-only form, so its release counts as a change each time.
      show = IsPrimary();
    }
  }
  if (hr == DD_OK) NoteSurfaceChanged(this);
  if (show) Show();
  LogCall("ReleaseDC", this, nullptr, 0, hr);
  return hr;
}

HRESULT Surface::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

HRESULT Surface::Restore() {
  // Clears the mark and nothing else: the pixels are still in memory_ as they were.
  lost_ = false;
  return DD_OK;
}

HRESULT Surface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* srcRect, DWORD flags,
                     DDBLTFX* fx) {
  // The source has to be a surface of this class, as the cast does not check it.
  auto* src = static_cast<Surface*>(source);
  HRESULT hr = BltSurfaces(this, destRect, src, srcRect, flags, fx);
  LogCall("Blt", this, source, flags, hr);
  return hr;
}

HRESULT Surface::Flip(IDirectDrawSurface7* target, DWORD flags) {
  HRESULT hr = DD_OK;
  if (target != nullptr) {
    hr = DDERR_INVALIDPARAMS;
  } else if (back_ == nullptr) {
    hr = DDERR_NOTFLIPPABLE;
  } else if (lost_ || (IsPrimary() && testing::TakeLostPresent())) {
    hr = DDERR_SURFACELOST;
  } else {
    // Takes both mutexes in one step that cannot deadlock, even if another thread wants the same
    // two in the other order.
    std::scoped_lock guard(pixels, back_->pixels);
    // A pointer from Lock refers to the memory itself, so a swap now would leave it pointing into
    // the other surface.
    if (Busy() || back_->Busy()) {
      hr = DDERR_SURFACEBUSY;
    } else {
      // Memory changes hands without a copy: the back buffer holds the former front picture
      // afterwards. The pitch belongs to the memory and moves with it.
      memory_.swap(back_->memory_);
      std::swap(pitch_, back_->pitch_);
    }
  }
  if (hr == DD_OK) {
    // Both surfaces have new contents, so copies made from either one are out of date.
    NoteSurfaceChanged(this);
    NoteSurfaceChanged(back_);
    Show();
  }
  LogCall("Flip", this, nullptr, flags, hr);
  return hr;
}

}  // namespace w32::dx
