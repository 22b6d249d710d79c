// The DirectDraw object, its entry points in "ddraw.dll", pixel formats, clippers and palettes.

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/src/dx/Adapter.h"
#include "platform/src/dx/DDrawInternal.h"
#include "platform/src/host/host_dx.h"
#include "platform/src/modules/ModuleTable.h"
#include "platform/w32/kernel.h"

namespace w32::dx {

using testing::DDCall;

namespace {

// Bigger surfaces are refused rather than attempted: a hostile size must not exhaust memory.
constexpr int kMaxSide = 16384;
// At 2 bytes a pixel, a 16384 by 16384 surface is exactly 536870912 bytes and just fits; at 4
// bytes a pixel the same size is refused.
constexpr std::uint64_t kMaxBytes = 512ull << 20;

// Accepts only masks that lie inside the pixel and share no bits, with red, green and blue all
// present. Alpha may be zero, which means the format has none.
bool MasksValid(const Format& f) {
  // A 32-bit pixel is handled apart because shifting a 32-bit value by 32 is undefined. For 16
  // bits the other branch gives 0xFFFF.
  const DWORD limit = f.bits == 32 ? 0xFFFFFFFFu : ((1u << f.bits) - 1);
  const DWORD masks[4] = {f.red, f.green, f.blue, f.alpha};
  DWORD seen = 0;
  for (DWORD m : masks) {
    if ((m & ~limit) != 0 || (m & seen) != 0) return false;
    seen |= m;
  }
  return f.red != 0 && f.green != 0 && f.blue != 0;
}

}  // namespace

// Format::ToDD and FormatFromDD are a pair: the desktop format is stored as a DDPIXELFORMAT and
// turned back into a Format when read, so a change to the flags here needs the same change there.
DDPIXELFORMAT Format::ToDD() const {
  DDPIXELFORMAT pf{};
  pf.dwSize = DDPIXELFORMAT_SIZE;
  pf.dwRGBBitCount = static_cast<DWORD>(bits);
  // The masks of a palette format stay zero from the initializer, since its pixels are indexes and
  // not colours.
  if (palette) {
    pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    return pf;
  }
  // The alpha flag must follow the mask, because FormatFromDD ignores dwRGBAlphaBitMask when
  // DDPF_ALPHAPIXELS is missing.
  pf.dwFlags = DDPF_RGB | (alpha != 0 ? DDPF_ALPHAPIXELS : 0);
  pf.dwRBitMask = red;
  pf.dwGBitMask = green;
  pf.dwBBitMask = blue;
  pf.dwRGBAlphaBitMask = alpha;
  return pf;
}

bool Format::operator==(const Format& other) const {
  if (bits != other.bits || palette != other.palette) return false;
  // Two palette formats of the same depth are equal whatever their masks hold, as the masks have
  // no meaning there.
  return palette || (red == other.red && green == other.green && blue == other.blue &&
                     alpha == other.alpha);
}

// Writes *out only on success, so a caller's format is untouched when the description is refused.
bool FormatFromDD(const DDPIXELFORMAT& pf, Format* out) {
  Format f;
  f.bits = static_cast<int>(pf.dwRGBBitCount);
  // The palette flag is tested before DDPF_RGB because ToDD sets both for a palette format; the
  // other order would send 8-bit formats to the depth check below, which refuses them.
  if ((pf.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
    if (f.bits != 8) return false;
    f.palette = true;
    f.red = f.green = f.blue = f.alpha = 0;
    *out = f;
    return true;
  }
  if ((pf.dwFlags & DDPF_RGB) == 0) return false;
  if (f.bits != 16 && f.bits != 24 && f.bits != 32) return false;
  f.red = pf.dwRBitMask;
  f.green = pf.dwGBitMask;
  f.blue = pf.dwBBitMask;
  f.alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) != 0 ? pf.dwRGBAlphaBitMask : 0;
  if (!MasksValid(f)) return false;
  *out = f;
  return true;
}

// Gives the usual layout for a depth. 16 means 5 red, 6 green and 5 blue bits; 24 keeps the
// default masks and changes only the depth; a depth not listed, 32 among them, returns the default
// Format.
Format FormatOfDepth(int bits) {
  Format f;
  switch (bits) {
    case 8:
      f.bits = 8;
      f.palette = true;
      f.red = f.green = f.blue = 0;
      break;
    case 16:
      f.bits = 16;
      f.red = 0xF800;
      f.green = 0x07E0;
      f.blue = 0x001F;
      break;
    case 24:
      f.bits = 24;
      break;
    default:
      break;
  }
  return f;
}

// ---- Clipper ----------------------------------------------------------------------------------

Clipper::Clipper() { ++LiveClippers(); }
Clipper::~Clipper() { --LiveClippers(); }

HRESULT Clipper::QueryInterface(REFIID, void** object) { return NoOtherInterface(object); }

ULONG Clipper::AddRef() { return ++refs_; }

ULONG Clipper::Release() { return DropReference(refs_, this); }

// Attaches the window, or detaches it when given null. An injected fault takes precedence over the
// argument checks, a failed call leaves the old window in place, and the call is logged with its
// result either way.
HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  HRESULT hr = TakeFault(DDCall::SetHWnd);
  if (hr == DD_OK && (flags != 0 || (window != nullptr && !IsWindow(window)))) {
    hr = DDERR_INVALIDPARAMS;
  }
  if (hr == DD_OK) window_ = window;
  LogCall("SetHWnd", this, nullptr, flags, hr);
  return hr;
}

HRESULT Clipper::GetHWnd(HWND* window) {
  if (window == nullptr) return DDERR_INVALIDPARAMS;
  *window = window_.load();
  return DD_OK;
}

// ---- Palette ----------------------------------------------------------------------------------

Palette::Palette(const PALETTEENTRY* entries) {
  // Copies the whole table, so the caller must pass a full set of entries and not just the ones it
  // means to use.
  std::memcpy(entries_, entries, sizeof entries_);
  ++LivePalettes();
}
Palette::~Palette() { --LivePalettes(); }

HRESULT Palette::QueryInterface(REFIID, void** object) { return NoOtherInterface(object); }

ULONG Palette::AddRef() { return ++refs_; }

ULONG Palette::Release() { return DropReference(refs_, this); }

HRESULT Palette::GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) {
  // base is checked first so that 256 - base can't wrap around. With base 250, a count of 6 passes
  // and 7 is refused; base 256 with count 0 passes and copies nothing.
  if (flags != 0 || entries == nullptr || base > 256 || count > 256 - base) {
    return DDERR_INVALIDPARAMS;
  }
  std::lock_guard guard(lock_);
  std::copy_n(entries_ + base, count, entries);
  return DD_OK;
}

HRESULT Palette::SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries) {
  if (flags != 0 || entries == nullptr || base > 256 || count > 256 - base) {
    return DDERR_INVALIDPARAMS;
  }
  {
    std::lock_guard guard(lock_);
    std::copy_n(entries, count, entries_ + base);
  }
  // Sent after the lock is released, so that code reading colours through Entry in response
  // doesn't have to wait for this call.
  NotePaletteChanged(this);
  return DD_OK;
}

PALETTEENTRY Palette::Entry(int index) {
  std::lock_guard guard(lock_);
  // The mask keeps every index inside the table: 256 reads entry 0 and -1 reads entry 255.
  return entries_[index & 0xFF];
}

// ---- DirectDraw object ------------------------------------------------------------------------

DirectDraw::DirectDraw() { ++LiveObjects(); }
DirectDraw::~DirectDraw() { --LiveObjects(); }

// A null object returns at once, with no fault taken and nothing logged. Otherwise the output is
// cleared first, so the caller sees null on failures decided here.
HRESULT DirectDraw::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  HRESULT hr = TakeFault(DDCall::QueryInterface);
  if (hr == DD_OK) {
    if (iid == IID_IDirectDraw || iid == IID_IDirectDraw7) {
      // The pointer handed out is a new reference that the caller must release. Both DirectDraw
      // interface ids lead to this same object and its one count.
      AddRef();
      *object = static_cast<IDirectDraw7*>(this);
    } else if (IsDirect3DInterface(iid)) {
      // CreateDirect3D fills the output itself, and its result becomes the result of this call.
      hr = CreateDirect3D(this, object);
    } else {
      hr = E_NOINTERFACE;
    }
  }
  LogCall("QueryInterface", this, nullptr, 0, hr);
  return hr;
}

ULONG DirectDraw::AddRef() { return ++refs_; }

ULONG DirectDraw::Release() { return DropReference(refs_, this); }

// Reports the size and format that a primary surface takes. A mode set with SetDisplayMode counts
// only while the object is exclusive; otherwise the answer is the real screen size with the
// desktop format that tests can replace.
void DirectDraw::Current(int* width, int* height, Format* format) {
  std::lock_guard guard(lock_);
  // modeBits_ of zero means no mode has been set, as SetDisplayMode accepts no depth of zero.
  if (exclusive_ && modeBits_ != 0) {
    *width = modeWidth_;
    *height = modeHeight_;
    *format = FormatOfDepth(modeBits_);
    return;
  }
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
  *format = DesktopFormat();
}

// The checks run from left to right, so dwSize is read only when desc isn't null. Whatever the
// outcome, the call is logged with the surface made, or null, and the caps asked for.
HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface,
                                  void* outer) {
  if (surface != nullptr) *surface = nullptr;
  HRESULT hr = DD_OK;
  if (desc == nullptr || surface == nullptr || desc->dwSize != DDSURFACEDESC2_SIZE) {
    hr = DDERR_INVALIDPARAMS;
  } else if (outer != nullptr) {
    hr = CLASS_E_NOAGGREGATION;
  } else {
    hr = Create(*desc, surface);
  }
  LogCall("CreateSurface", this, surface != nullptr ? *surface : nullptr,
          desc != nullptr ? desc->ddsCaps.dwCaps : 0, hr);
  return hr;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface7** surface,
                                  void* outer) {
  if (surface != nullptr) *surface = nullptr;
  HRESULT hr = DD_OK;
  // dwSize tells which structure the caller filled, so the older entry point accepts only the
  // older size.
  if (desc == nullptr || surface == nullptr || desc->dwSize != DDSURFACEDESC_SIZE) {
    hr = DDERR_INVALIDPARAMS;
  } else if (outer != nullptr) {
    hr = CLASS_E_NOAGGREGATION;
  } else {
    // The older description is copied field by field into the newer one so that both entry points
    // share Create. Fields with no counterpart, such as dwCaps2, stay zero.
    DDSURFACEDESC2 d2{};
    d2.dwSize = DDSURFACEDESC2_SIZE;
    d2.dwFlags = desc->dwFlags;
    d2.dwHeight = desc->dwHeight;
    d2.dwWidth = desc->dwWidth;
    d2.lPitch = desc->lPitch;
    d2.dwBackBufferCount = desc->dwBackBufferCount;
    d2.ddckCKSrcBlt = desc->ddckCKSrcBlt;
    d2.ddpfPixelFormat = desc->ddpfPixelFormat;
    d2.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
    hr = Create(d2, surface);
  }
  LogCall("CreateSurface", this, surface != nullptr ? *surface : nullptr,
          desc != nullptr ? desc->ddsCaps.dwCaps : 0, hr);
  return hr;
}

// Does the work for both CreateSurface overloads, which have already checked the pointers and
// cleared the output. *out is set only at the very end, once every part of the surface exists.
HRESULT DirectDraw::Create(const DDSURFACEDESC2& desc, IDirectDrawSurface7** out) {
  const DWORD asked = (desc.dwFlags & DDSD_CAPS) != 0 ? desc.ddsCaps.dwCaps : 0;
  // A size counts only if both flags are set; width alone is treated as no size at all.
  const bool sized = (desc.dwFlags & DDSD_WIDTH) != 0 && (desc.dwFlags & DDSD_HEIGHT) != 0;
  // The clamp keeps a huge unsigned width from turning negative as an int. This value serves only
  // to match faults; the real limits are checked further down.
  const int askedWidth = sized ? static_cast<int>(std::min<DWORD>(desc.dwWidth, 0x7FFFFFFF)) : 0;
  const int askedHeight = sized ? static_cast<int>(std::min<DWORD>(desc.dwHeight, 0x7FFFFFFF)) : 0;
  // Faults are matched on the caps exactly as asked, before defaults are added and before
  // validation, so even an invalid request can use one up. A request without a size is matched as
  // 0 by 0.
  if (HRESULT hr = TakeFault(DDCall::CreateSurface, asked, askedWidth, askedHeight); hr != DD_OK) {
    return hr;
  }
  if (testing::DisplaySurfaceFails()) return DDERR_OUTOFVIDEOMEMORY;

  Surface::Params p;
  p.caps = asked;
  p.caps2 = desc.ddsCaps.dwCaps2;
  // A caller that names no kind of memory gets local video memory; an explicit choice is kept as
  // it is.
  if ((p.caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) == 0) {
    p.caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  }
  const bool primary = (asked & DDSCAPS_PRIMARYSURFACE) != 0;
  const bool chain = (asked & DDSCAPS_FLIP) != 0;
  int backBuffers = 0;
  bool exclusive = false;
  {
    // Both values are copied under one lock so that the window and the exclusive flag belong to
    // the same SetCooperativeLevel call. The lock must end here, as Current takes it again.
    std::lock_guard guard(lock_);
    exclusive = exclusive_;
    p.window = window_;
  }
  if (primary) {
    // A primary surface takes its size and format from the current mode, so a caller that states
    // either is refused.
    if (sized || (desc.dwFlags & DDSD_PIXELFORMAT) != 0) return DDERR_INVALIDPARAMS;
    Current(&p.width, &p.height, &p.format);
    p.windowedPrimary = !exclusive;
    p.caps |= DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER;
    if (chain) {
      // Flipping needs exclusive mode, and that is tested before the back-buffer fields. A chain
      // must also ask for DDSCAPS_COMPLEX and for exactly one back buffer: none is a bad
      // parameter, two or more is unsupported.
      if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
      if ((desc.dwFlags & DDSD_BACKBUFFERCOUNT) == 0 || desc.dwBackBufferCount == 0 ||
          (asked & DDSCAPS_COMPLEX) == 0) {
        return DDERR_INVALIDPARAMS;
      }
      if (desc.dwBackBufferCount > 1) return DDERR_UNSUPPORTED;
      backBuffers = 1;
    }
  } else {
    if (chain) return DDERR_INVALIDCAPS;
    if (!sized) return DDERR_INVALIDPARAMS;
    // The range is tested on the unsigned values, before the casts below, so a width such as
    // 0xFFFFFFFF is refused as too large and never becomes -1.
    if (desc.dwWidth < 1 || desc.dwHeight < 1 || desc.dwWidth > kMaxSide ||
        desc.dwHeight > kMaxSide) {
      return DDERR_INVALIDPARAMS;
    }
    p.width = static_cast<int>(desc.dwWidth);
    p.height = static_cast<int>(desc.dwHeight);
    if ((desc.dwFlags & DDSD_PIXELFORMAT) != 0) {
      if (!FormatFromDD(desc.ddpfPixelFormat, &p.format)) return DDERR_INVALIDPIXELFORMAT;
    } else {
      // With no format given, the surface matches the current mode. The size is fetched only
      // because Current returns all three together.
      int w = 0, h = 0;
      Current(&w, &h, &p.format);
    }
  }
  // Only a primary surface can fail here, when the screen metrics come back as zero; other sizes
  // were checked above.
  if (p.width < 1 || p.height < 1) return DDERR_INVALIDPARAMS;
  // The product is worked out in 64 bits, since two large sides times the pixel size can exceed 32
  // bits.
  if (static_cast<std::uint64_t>(p.width) * static_cast<std::uint64_t>(p.height) *
          static_cast<std::uint64_t>(p.format.Bytes()) >
      kMaxBytes) {
    return DDERR_OUTOFMEMORY;
  }

  auto* surface = new Surface(p);
  // Allocation is a separate step that can report failure. The surface is then given up through
  // Release, like any other reference.
  if (!surface->Allocate()) {
    surface->Release();
    return DDERR_OUTOFMEMORY;
  }
  // Registration comes after allocation so that a surface without memory never becomes the
  // primary. It fails when another primary is already registered.
  if (primary && !RegisterPrimary(surface)) {
    surface->Release();
    return DDERR_PRIMARYSURFACEALREADYEXISTS;
  }
  if (backBuffers > 0) {
    // The back buffer copies the front's size, format and memory kind, which flipping relies on,
    // and swaps the front-only caps for DDSCAPS_BACKBUFFER.
    Surface::Params b = p;
    b.caps = (p.caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER)) |
             DDSCAPS_BACKBUFFER;
    b.windowedPrimary = false;
    auto* back = new Surface(b);
    if (!back->Allocate()) {
      back->Release();
      surface->Release();
      return DDERR_OUTOFMEMORY;
    }
    // The back buffer isn't released here after this call, so its reference passes to the front
    // surface.
    surface->AttachBackBuffer(back);
  }
  *out = surface;
  return DD_OK;
}

// A fault is taken before the arguments are looked at, so an injected error hides a bad argument.
// The output is cleared in either case.
HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer) {
  if (clipper != nullptr) *clipper = nullptr;
  HRESULT hr = TakeFault(DDCall::CreateClipper);
  if (hr == DD_OK) {
    if (clipper == nullptr || flags != 0) {
      hr = DDERR_INVALIDPARAMS;
    } else if (outer != nullptr) {
      hr = CLASS_E_NOAGGREGATION;
    } else {
      *clipper = new Clipper();
    }
  }
  LogCall("CreateClipper", this, nullptr, flags, hr);
  return hr;
}

HRESULT DirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries,
                                  IDirectDrawPalette** palette, void* outer) {
  if (palette != nullptr) *palette = nullptr;
  HRESULT hr = TakeFault(DDCall::CreatePalette);
  if (hr == DD_OK) {
    // DDPCAPS_8BIT is required because Palette always copies a full table from entries; other flag
    // bits are let through.
    if (palette == nullptr || entries == nullptr || (flags & DDPCAPS_8BIT) == 0) {
      hr = DDERR_INVALIDPARAMS;
    } else if (outer != nullptr) {
      hr = CLASS_E_NOAGGREGATION;
    } else {
      *palette = new Palette(entries);
    }
  }
  LogCall("CreatePalette", this, nullptr, flags, hr);
  return hr;
}

// Accepts two kinds of request: DDSCL_EXCLUSIVE with DDSCL_FULLSCREEN and a valid window, or
// DDSCL_NORMAL with a valid window or none. A refused call changes nothing.
HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
  HRESULT hr = TakeFault(DDCall::SetCooperativeLevel);
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  const bool normal = (flags & DDSCL_NORMAL) != 0;
  if (hr == DD_OK) {
    // The first test demands that exclusive and full screen come together; the second that exactly
    // one of normal and exclusive is set. Flags of 0 fail the second test, since both are then
    // false.
    if (exclusive != fullScreen || normal == exclusive ||
        (window != nullptr && !IsWindow(window)) || (exclusive && window == nullptr)) {
      hr = DDERR_INVALIDPARAMS;
    } else if (exclusive && testing::ExclusiveModeRefused()) {
      hr = DDERR_EXCLUSIVEMODEALREADYSET;
    }
  }
  if (hr == DD_OK) {
    std::lock_guard guard(lock_);
    window_ = window;
    exclusive_ = exclusive;
    // Leaving exclusive mode forgets the chosen mode, so going exclusive again starts from the
    // desktop's size and format.
    if (!exclusive) modeWidth_ = modeHeight_ = modeBits_ = 0;
  }
  LogCall("SetCooperativeLevel", this, nullptr, flags, hr);
  return hr;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
  return SetDisplayMode(width, height, bitsPerPixel, 0, 0);
}

// Records the mode for Current to report; this method doesn't itself change the monitor. The last
// two arguments are ignored.
HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD, DWORD) {
  HRESULT hr = TakeFault(DDCall::SetDisplayMode);
  if (hr == DD_OK && testing::DisplayModeRefused()) hr = DDERR_INVALIDMODE;
  // A depth of 8 is refused, so a mode set here never has a palette format.
  if (hr == DD_OK && (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
                      (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))) {
    hr = DDERR_INVALIDMODE;
  }
  if (hr == DD_OK) {
    std::lock_guard guard(lock_);
    // The exclusive test and the stores share one lock, so SetCooperativeLevel can't leave
    // exclusive mode between them and have a mode stored afterwards.
    if (!exclusive_) {
      hr = DDERR_NOEXCLUSIVEMODE;
    } else {
      modeWidth_ = static_cast<int>(width);
      modeHeight_ = static_cast<int>(height);
      modeBits_ = static_cast<int>(bitsPerPixel);
    }
  }
  LogCall("SetDisplayMode", this, nullptr, bitsPerPixel, hr);
  return hr;
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (desc == nullptr || desc->dwSize != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
  int width = 0, height = 0;
  Format format;
  Current(&width, &height, &format);
  *desc = DDSURFACEDESC2{};
  // dwSize is written again because the line above cleared the whole structure.
  desc->dwSize = DDSURFACEDESC2_SIZE;
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc->dwWidth = static_cast<DWORD>(width);
  desc->dwHeight = static_cast<DWORD>(height);
  // The row length is rounded up to a multiple of 4 bytes. A width of 1023 at 2 bytes a pixel
  // gives 2046, which becomes 2048.
  desc->lPitch = static_cast<LONG>((width * format.Bytes() + 3) / 4 * 4);
  DWORD rate = 0;
  // The result is ignored on purpose of the zero above: a failure leaves rate at 0 and
  // GetDisplayMode still succeeds. The inner call takes any fault meant for GetMonitorFrequency
  // and adds its own log record.
  GetMonitorFrequency(&rate);
  // In the DirectDraw structure the refresh rate shares its storage with dwMipMapCount, and
  // DDSD_REFRESHRATE above says which meaning applies.
  desc->dwMipMapCount = rate;
  desc->ddpfPixelFormat = format.ToDD();
  return DD_OK;
}

// Clears the mode but keeps the object exclusive, so Current falls back to the desktop until
// SetDisplayMode is called again.
HRESULT DirectDraw::RestoreDisplayMode() {
  {
    std::lock_guard guard(lock_);
    modeWidth_ = modeHeight_ = modeBits_ = 0;
  }
  LogCall("RestoreDisplayMode", this, nullptr, 0, DD_OK);
  return DD_OK;
}

HRESULT DirectDraw::FlipToGDISurface() {
  LogCall("FlipToGDISurface", this, nullptr, 0, DD_OK);
  return DD_OK;
}

// Looks for a null pointer, then a fault, then a test's override, and asks the host last. *hertz
// is left alone when the call fails, which GetDisplayMode relies on.
HRESULT DirectDraw::GetMonitorFrequency(DWORD* hertz) {
  HRESULT hr = hertz == nullptr ? DDERR_INVALIDPARAMS : TakeFault(DDCall::GetMonitorFrequency);
  if (hr == DD_OK && !MonitorFrequencyOverride(hertz)) {
    const int rate = host::DesktopRefreshRate();
    // The host gives no usable rate as zero or less, which is reported as unsupported and not as a
    // rate.
    if (rate <= 0) {
      hr = DDERR_UNSUPPORTED;
    } else {
      *hertz = static_cast<DWORD>(rate);
    }
  }
  LogCall("GetMonitorFrequency", this, nullptr, 0, hr);
  return hr;
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD, HANDLE) { return DD_OK; }

// The caps don't affect the figures; they are only logged. Either output pointer may be null if
// the caller doesn't want that number.
HRESULT DirectDraw::GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  const HRESULT hr = TakeFault(DDCall::GetAvailableVidMem);
  if (hr == DD_OK) {
    DWORD all = 0, left = 0;
    VideoMemory(&all, &left);
    if (total != nullptr) *total = all;
    if (free != nullptr) *free = left;
  }
  LogCall("GetAvailableVidMem", this, nullptr, caps->dwCaps, hr);
  return hr;
}

// Fills in the driver, description and GUID; every other field is left zero. The flags go only to
// the log.
HRESULT DirectDraw::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD flags) {
  if (identifier == nullptr) return DDERR_INVALIDPARAMS;
  const HRESULT hr = TakeFault(DDCall::GetDeviceIdentifier);
  if (hr == DD_OK) {
    *identifier = DDDEVICEIDENTIFIER2{};
    const testing::AdapterIdentity identity = CurrentAdapterIdentity();
    CopyIdentityText(identity.driver, identifier->szDriver, sizeof identifier->szDriver);
    CopyIdentityText(identity.description, identifier->szDescription,
                     sizeof identifier->szDescription);
    identifier->guidDeviceIdentifier = identity.guid;
  }
  LogCall("GetDeviceIdentifier", this, nullptr, flags, hr);
  return hr;
}

}  // namespace w32::dx

namespace w32 {
namespace {

// Both entry points: the object is made only when the call is not failed by a test and its
// arguments are good; `place` stores it as the interface the caller asked for and returns
// what it stored.
template <typename Place>
HRESULT CreateDirectDraw(testing::DDCall call, const char* name, GUID* driver, bool argsOk,
                         void* outer, Place place) {
  // Stays null unless an object is made, so the log record of a failed creation names no object.
  const void* made = nullptr;
  HRESULT hr = dx::TakeFault(call);
  if (hr == DD_OK) {
    if (testing::DisplayCreateFails()) {
      hr = DDERR_GENERIC;
    } else if (!argsOk) {
      hr = DDERR_INVALIDPARAMS;
    } else if (driver != nullptr) {
      hr = DDERR_INVALIDDIRECTDRAWGUID;
    } else if (outer != nullptr) {
      hr = CLASS_E_NOAGGREGATION;
    } else {
      // place runs only after argsOk has been found true, which is why the lambdas below may write
      // through dd without testing it.
      made = place(new dx::DirectDraw());
    }
  }
  dx::LogCall(name, made, nullptr, 0, hr);
  return hr;
}

}  // namespace

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** dd, void* outer) {
  if (dd != nullptr) *dd = nullptr;
  return CreateDirectDraw(testing::DDCall::DirectDrawCreate, "DirectDrawCreate", driver,
                          dd != nullptr, outer,
                          [&](dx::DirectDraw* made) { return *dd = made; });
}

HRESULT DirectDrawCreateEx(GUID* driver, void** dd, REFIID iid, void* outer) {
  if (dd != nullptr) *dd = nullptr;
  // Any interface id other than IID_IDirectDraw7 counts as a bad argument here, so it gives
  // DDERR_INVALIDPARAMS and not E_NOINTERFACE.
  return CreateDirectDraw(testing::DDCall::DirectDrawCreateEx, "DirectDrawCreateEx", driver,
                          dd != nullptr && iid == IID_IDirectDraw7, outer,
                          [&](dx::DirectDraw* made) {
                            // The cast comes before the conversion to void*, because the caller
                            // will use the raw pointer as an IDirectDraw7.
                            return *dd = static_cast<IDirectDraw7*>(made);
                          });
}

}  // namespace w32

namespace w32::detail {

ModuleDefinition DDrawModule() {
  // Going through typed pointers lets the compiler check both signatures against the public types
  // before the casts to FARPROC erase them.
  LPDIRECTDRAWCREATE create = DirectDrawCreate;
  LPDIRECTDRAWCREATEEX createEx = DirectDrawCreateEx;
  return ModuleDefinition{"ddraw.dll",
                          {{"DirectDrawCreate", reinterpret_cast<FARPROC>(create)},
                           {"DirectDrawCreateEx", reinterpret_cast<FARPROC>(createEx)}}};
}

}  // namespace w32::detail
