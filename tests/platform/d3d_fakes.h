/*
 * Lets a test own surfaces, palettes and a DirectDraw object as ordinary variables, whose
 * reference counts are plain counters that free nothing. A test gets its Direct3D object from
 * FakeDirectDraw::QueryInterface and hands FakeSurface objects to the device as targets or
 * textures. Put stores a pixel between Lock and Unlock, and Unlock, like a palette change,
 * notifies soft3d after the data is in place. At decodes the raw bytes without a lock, so checking
 * a result reports no change.
 */
#pragma once
// In-memory stand-ins for the DirectDraw objects the software 3D device uses, reporting their
// changes as the DirectDraw layer does, for tests of the device on its own.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dx/d3d7.h"
#include "platform/src/dx/soft3d/Link.h"
#include "platform/src/dx/soft3d/Soft3d.h"

namespace d3d_test {

using namespace w32;

// Masks are given in red, green, blue, alpha order; the zero after the flags is the unused FourCC
// field.
inline DDPIXELFORMAT Pf(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  return DDPIXELFORMAT{DDPIXELFORMAT_SIZE, flags, 0, bits, r, g, b, a};
}
inline const DDPIXELFORMAT kX8R8G8B8 = Pf(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0);
inline const DDPIXELFORMAT kR5G6B5 = Pf(DDPF_RGB, 16, 0xF800, 0x07E0, 0x1F, 0);
// Five green bits, 0x03E0, against six in kR5G6B5. At tells the two 16-bit target formats apart by
// this mask.
inline const DDPIXELFORMAT kX1R5G5B5 = Pf(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x1F, 0);
inline const DDPIXELFORMAT kA8R8G8B8 = Pf(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
inline const DDPIXELFORMAT kA4R4G4B4 = Pf(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000);
inline const DDPIXELFORMAT kPalette8 = Pf(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0);

class FakePalette final : public IDirectDrawPalette {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // base + count must stay within the 256 entries.
  HRESULT GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* out) override {
    for (DWORD i = 0; i < count; ++i) out[i] = entries[base + i];
    return DD_OK;
  }
  // The entries are stored before the notice goes out, so whatever soft3d reads in response is
  // already new.
  HRESULT SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* in) override {
    for (DWORD i = 0; i < count; ++i) entries[base + i] = in[i];
    soft3d::PaletteChanged(this);
    return DD_OK;
  }
  ULONG refs = 1;
  PALETTEENTRY entries[256] = {};
};

// A surface in memory with the public interface the device uses. The object lives in the test;
// the reference count only shows what the device holds.
class FakeSurface final : public IDirectDrawSurface7 {
 public:
  // The padding makes the pitch differ from the pixel width: a 32-bit surface 4 pixels wide has
  // rows of 4 * 4 + 12 = 28 bytes, so code that steps by width instead of pitch reads the wrong
  // rows. Memory starts at zero, which reads as black.
  FakeSurface(int w, int h, DDPIXELFORMAT pf, DWORD caps)
      : width(w), height(h), format(pf), caps(caps) {
    pitch = w * static_cast<int>(pf.dwRGBBitCount / 8) + 12;  // rows padded past their pixels
    memory.assign(static_cast<std::size_t>(pitch) * h, 0);
  }
  // Tests build surfaces in loops, and a later one can land at the same address, so soft3d has to
  // hear that this one has ended.
  ~FakeSurface() { soft3d::SurfaceDestroyed(this); }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // Gives out the whole surface whatever rectangle is asked for. The pointer is filled in after
  // GetSurfaceDesc, because that call resets the entire structure. A refused lock changes neither
  // the descriptor nor the count.
  HRESULT Lock(RECT*, DDSURFACEDESC2* desc, DWORD, HANDLE) override {
    if (lockFails) return DDERR_SURFACEBUSY;
    ++locks;
    GetSurfaceDesc(desc);
    desc->lpSurface = memory.data();
    return DD_OK;
  }
  HRESULT Lock(RECT*, DDSURFACEDESC*, DWORD, HANDLE) override { return DDERR_UNSUPPORTED; }
  // Reports a change on each unlock, even when the caller only read.
  HRESULT Unlock(RECT*) override {
    soft3d::SurfaceChanged(this);
    return DD_OK;
  }
  HRESULT Blt(RECT*, IDirectDrawSurface7*, RECT*, DWORD, DDBLTFX*) override {
    return DDERR_UNSUPPORTED;
  }
  HRESULT Flip(IDirectDrawSurface7*, DWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override {
    *desc = DDSURFACEDESC2{};
    desc->dwSize = DDSURFACEDESC2_SIZE;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width);
    desc->dwHeight = static_cast<DWORD>(height);
    desc->lPitch = pitch;
    desc->ddpfPixelFormat = format;
    desc->ddsCaps.dwCaps = caps;
    return DD_OK;
  }
  HRESULT GetSurfaceDesc(DDSURFACEDESC*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetPixelFormat(DDPIXELFORMAT* pf) override {
    *pf = format;
    return DD_OK;
  }
  HRESULT SetColorKey(DWORD, DDCOLORKEY*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetColorKey(DWORD, DDCOLORKEY*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetAttachedSurface(DDSCAPS2*, IDirectDrawSurface7**) override { return DDERR_NOTFOUND; }
  HRESULT GetAttachedSurface(DDSCAPS*, IDirectDrawSurface7**) override { return DDERR_NOTFOUND; }
  HRESULT SetClipper(IDirectDrawClipper*) override { return DDERR_UNSUPPORTED; }
  // Keeps the pointer without taking a reference, so the palette must outlive its use here.
  // Swapping palettes changes how the pixels look, so it is reported like a pixel change.
  HRESULT SetPalette(IDirectDrawPalette* p) override {
    palette = p;
    soft3d::SurfaceChanged(this);
    return DD_OK;
  }
  HRESULT GetPalette(IDirectDrawPalette** p) override {
    if (palette == nullptr) return DDERR_NOPALETTEATTACHED;
    // The caller receives its own reference and has to release it, as COM expects of a returned
    // interface.
    palette->AddRef();
    *p = palette;
    return DD_OK;
  }
  HRESULT GetDC(HDC*) override { return DDERR_UNSUPPORTED; }
  HRESULT ReleaseDC(HDC) override { return DDERR_UNSUPPORTED; }
  HRESULT IsLost() override { return DD_OK; }
  HRESULT Restore() override { return DD_OK; }

  // Writes pixels as a locking caller does.
  template <typename P>
  void Put(int x, int y, P value) {
    // The size of P must equal the format's pixel size, since it sets both the bytes written and
    // the column offset.
    DDSURFACEDESC2 desc;
    Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    // On a 32-bit surface 4 wide, pixel (1, 1) starts at byte 28 + 4 = 32. Copying bytes avoids
    // any alignment demand on the padded rows.
    std::memcpy(memory.data() + static_cast<std::size_t>(y) * pitch + x * sizeof(P), &value,
                sizeof(P));
    Unlock(nullptr);
  }
  // Returns 0xRRGGBB with the top byte masked off, so tests compare colour only. It knows the
  // three render target formats, not palette or 4-bit-per-channel surfaces.
  std::uint32_t At(int x, int y) {
    soft3d::Target t{memory.data(), pitch, width, height, soft3d::TargetFormat::X8R8G8B8};
    if (format.dwRGBBitCount == 16) {
      t.format = format.dwGBitMask == 0x07E0 ? soft3d::TargetFormat::R5G6B5
                                             : soft3d::TargetFormat::X1R5G5B5;
    }
    return soft3d::ReadPixel(t, x, y) & 0xFFFFFFu;
  }

  int width, height, pitch;
  DDPIXELFORMAT format;
  DWORD caps;
  // Sized once in the constructor, so pointers given out by Lock stay valid for the surface's
  // life.
  std::vector<std::uint8_t> memory;
  ULONG refs = 1;
  int locks = 0;
  bool lockFails = false;
  IDirectDrawPalette* palette = nullptr;
};

class FakeDirectDraw final : public IDirectDraw7 {
 public:
  // The one identifier answered leads to the real soft3d object, which is what makes these tests
  // run the actual device.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IDirect3D7) return soft3d::CreateDirect3D(this, out);
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CreateSurface(DDSURFACEDESC2*, IDirectDrawSurface7**, void*) override {
    return DDERR_UNSUPPORTED;
  }
  HRESULT CreateSurface(DDSURFACEDESC*, IDirectDrawSurface7**, void*) override {
    return DDERR_UNSUPPORTED;
  }
  HRESULT CreateClipper(DWORD, IDirectDrawClipper**, void*) override { return DDERR_UNSUPPORTED; }
  HRESULT CreatePalette(DWORD, PALETTEENTRY*, IDirectDrawPalette**, void*) override {
    return DDERR_UNSUPPORTED;
  }
  // Display mode calls succeed without doing anything, while the calls that would create objects
  // or report display data are refused.
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return DD_OK; }
  HRESULT SetDisplayMode(DWORD, DWORD, DWORD) override { return DD_OK; }
  HRESULT SetDisplayMode(DWORD, DWORD, DWORD, DWORD, DWORD) override { return DD_OK; }
  HRESULT GetDisplayMode(DDSURFACEDESC2*) override { return DDERR_UNSUPPORTED; }
  HRESULT RestoreDisplayMode() override { return DD_OK; }
  HRESULT FlipToGDISurface() override { return DD_OK; }
  HRESULT GetMonitorFrequency(DWORD*) override { return DDERR_UNSUPPORTED; }
  HRESULT WaitForVerticalBlank(DWORD, HANDLE) override { return DD_OK; }
  HRESULT GetAvailableVidMem(DDSCAPS2*, DWORD*, DWORD*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2*, DWORD) override { return DDERR_UNSUPPORTED; }
  ULONG refs = 1;
};

}  // namespace d3d_test
