#pragma once
// The objects behind the DirectDraw interfaces: the DirectDraw object, surfaces in memory,
// clippers and palettes, and the layer's shared state (desktop format, faults, call log).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dx/ddraw.h"
#include "platform/testing/faults_display.h"

// The software Direct3D device is reached through the DirectDraw object and learns here when
// surface pixels or palettes change, so it can keep its texture copies; the layer builds without
// it.
#if __has_include("platform/src/dx/soft3d/Link.h")
#include "platform/src/dx/soft3d/Link.h"
#define WEXO_DX_SOFT3D 1
#endif

namespace w32::dx {

// The layer's objects start with one reference and delete themselves when the last goes.
template <class Object>
ULONG DropReference(std::atomic<ULONG>& refs, Object* object) {
  const ULONG left = --refs;
  if (left == 0) delete object;
  return left;
}

// For objects that answer no interface but their own.
inline HRESULT NoOtherInterface(void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOINTERFACE;
}

// A surface's pixel format, checked once when the surface is made.
struct Format {
  int bits = 32;
  DWORD red = 0x00FF0000;
  DWORD green = 0x0000FF00;
  DWORD blue = 0x000000FF;
  DWORD alpha = 0;
  bool palette = false;  // 8-bit palette-indexed

  int Bytes() const { return bits / 8; }
  // The bits that hold colour: what a colour key compares.
  DWORD ColorBits() const { return palette ? 0xFFu : (red | green | blue); }
  DDPIXELFORMAT ToDD() const;
  bool operator==(const Format& other) const;
};

// False for a format no surface can have.
bool FormatFromDD(const DDPIXELFORMAT& pf, Format* out);
Format FormatOfDepth(int bits);

// ---- Shared state (DisplayFaults.cpp) -----------------------------------------------------

Format DesktopFormat();
int PitchPadding();
// The fault for this call, or DD_OK. `caps`, `width`, `height` describe the surface concerned.
HRESULT TakeFault(testing::DDCall call, DWORD caps = 0, int width = 0, int height = 0);
// A Blt's fault: one that matches the destination or the source.
HRESULT TakeBltFault(DWORD destCaps, int destWidth, int destHeight, DWORD srcCaps, int srcWidth,
                     int srcHeight);
bool MonitorFrequencyOverride(DWORD* hertz);
bool CallLogActive();
void LogCall(const char* call, const void* object, const void* source, DWORD flags,
             HRESULT result);

std::atomic<int>& LiveObjects();
std::atomic<int>& LiveSurfaces();
std::atomic<int>& LiveClippers();
std::atomic<int>& LivePalettes();

// ---- The Direct3D device's view ---------------------------------------------------------

inline bool IsDirect3DInterface(REFIID iid) {
#ifdef WEXO_DX_SOFT3D
  return iid == IID_IDirect3D7;
#else
  (void)iid;
  return false;
#endif
}

inline HRESULT CreateDirect3D(IDirectDraw7* owner, void** object) {
#ifdef WEXO_DX_SOFT3D
  return soft3d::CreateDirect3D(owner, object);
#else
  (void)owner;
  *object = nullptr;
  return E_NOINTERFACE;
#endif
}

inline void NoteSurfaceChanged([[maybe_unused]] const IDirectDrawSurface7* surface) {
#ifdef WEXO_DX_SOFT3D
  soft3d::SurfaceChanged(surface);
#endif
}

inline void NotePaletteChanged([[maybe_unused]] const IDirectDrawPalette* palette) {
#ifdef WEXO_DX_SOFT3D
  soft3d::PaletteChanged(palette);
#endif
}

inline void NoteSurfaceDestroyed([[maybe_unused]] const IDirectDrawSurface7* surface) {
#ifdef WEXO_DX_SOFT3D
  soft3d::SurfaceDestroyed(surface);
#endif
}

// The depth a Lock of the surface reports in place of its own (a test's card defect); 0 for its
// own.
inline int ReportedLockDepth([[maybe_unused]] const IDirectDrawSurface7* surface) {
#ifdef WEXO_DX_SOFT3D
  return soft3d::ReportedLockDepth(surface);
#else
  return 0;
#endif
}

// ---- Objects ------------------------------------------------------------------------------

class Clipper final : public IDirectDrawClipper {
 public:
  Clipper();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetHWnd(DWORD flags, HWND window) override;
  HRESULT GetHWnd(HWND* window) override;

  HWND Window() const { return window_.load(); }

 private:
  ~Clipper();
  template <class Object>
  friend ULONG DropReference(std::atomic<ULONG>& refs, Object* object);
  std::atomic<ULONG> refs_{1};
  std::atomic<HWND> window_{nullptr};
};

class Palette final : public IDirectDrawPalette {
 public:
  explicit Palette(const PALETTEENTRY* entries);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) override;
  HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries) override;

  PALETTEENTRY Entry(int index);

 private:
  ~Palette();
  template <class Object>
  friend ULONG DropReference(std::atomic<ULONG>& refs, Object* object);
  std::atomic<ULONG> refs_{1};
  std::mutex lock_;
  PALETTEENTRY entries_[256];
};

// Where a surface's pixels are, in the surface's own coordinates: the surface spans
// [0, width) x [0, height), of which the rectangle (x, y, w, h) is backed by `base`.
struct View {
  std::uint8_t* base = nullptr;
  std::ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  int bytes = 4;

  bool Backed(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  std::uint8_t* At(int px, int py) const {
    return base + static_cast<std::ptrdiff_t>(py - y) * pitch +
           static_cast<std::ptrdiff_t>(px - x) * bytes;
  }
};

class Surface final : public IDirectDrawSurface7 {
 public:
  struct Params {
    DWORD caps = 0;
    DWORD caps2 = 0;
    int width = 0;
    int height = 0;
    Format format;
    bool windowedPrimary = false;
    HWND window = nullptr;
  };
  explicit Surface(const Params& params);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
  HRESULT Unlock(RECT* rect) override;
  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* srcRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface7** attached) override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT GetPalette(IDirectDrawPalette** palette) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT IsLost() override;
  HRESULT Restore() override;

  // False when the memory could not be had.
  bool Allocate();
  void AttachBackBuffer(Surface* back);

  DWORD Caps() const { return caps_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const Format& PixelFormat() const { return format_; }
  bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  bool Busy() const { return locked_ || dc_ != nullptr; }
  void SetLost(bool lost) { lost_ = lost; }
  bool Lost() const { return lost_; }

  // Presentation (Present.cpp). Takes a reference when the surface still lives.
  bool TryAddRef();
  // The window whose client area shows this primary.
  HWND PresentWindow() const;
  // Brings a windowed primary's backing in line with its window's client area (pixels lock).
  void SyncBacking();
  View ViewLocked();
  // Shows the primary now (main thread) or at the next main-thread pump; pixels lock not held.
  void Show();
  // Shows it when another thread drew on it since; main thread.
  bool ShowIfDirty();

  std::mutex pixels;  // guards the pixel memory against a presentation from another thread

 private:
  ~Surface();
  // LockCommon takes the pixels lock; FillDesc needs it held.
  HRESULT LockCommon(RECT* rect, DWORD flags, DDSURFACEDESC2* desc);
  void FillDesc(DDSURFACEDESC2* desc) const;
  void PresentNow();

  std::atomic<ULONG> refs_{1};
  DWORD caps_;
  DWORD caps2_;
  int width_;
  int height_;
  Format format_;
  bool windowedPrimary_;
  HWND window_;
  std::ptrdiff_t pitch_ = 0;
  std::vector<std::uint8_t> memory_;
  // Windowed primary: the backed client area in desktop coordinates.
  int backX_ = 0;
  int backY_ = 0;
  int backW_ = 0;
  int backH_ = 0;
  bool hasKey_ = false;
  DDCOLORKEY key_{};
  bool locked_ = false;
  DWORD lockFlags_ = 0;
  std::vector<std::uint8_t> lockCopy_;  // a windowed primary's desktop-sized lock
  HDC dc_ = nullptr;
  Clipper* clipper_ = nullptr;
  Palette* palette_ = nullptr;
  Surface* back_ = nullptr;
  std::atomic<bool> lost_{false};
  std::atomic<bool> dirty_{false};
  std::vector<std::uint32_t> frame_;  // converted frame of a primary that is not X8R8G8B8

  friend HRESULT BltSurfaces(Surface* dest, RECT* destRect, Surface* src, RECT* srcRect,
                             DWORD flags, DDBLTFX* fx);
};

HRESULT BltSurfaces(Surface* dest, RECT* destRect, Surface* src, RECT* srcRect, DWORD flags,
                    DDBLTFX* fx);

// Live primaries, so that one at a time exists and pending frames can be found.
bool RegisterPrimary(Surface* surface);
void UnregisterPrimary(Surface* surface);
Surface* LivePrimary();  // with a reference added, or null
// Presents what other threads left pending; main thread. True when something was shown.
bool PresentPending();
void SchedulePendingPresent();

class DirectDraw final : public IDirectDraw7 {
 public:
  DirectDraw();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface,
                        void* outer) override;
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface7** surface, void* outer) override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer) override;
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                        void* outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                         DWORD flags) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT FlipToGDISurface() override;
  HRESULT GetMonitorFrequency(DWORD* hertz) override;
  HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override;
  HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD flags) override;

 private:
  ~DirectDraw();
  template <class Object>
  friend ULONG DropReference(std::atomic<ULONG>& refs, Object* object);
  HRESULT Create(const DDSURFACEDESC2& desc, IDirectDrawSurface7** surface);
  // The display's format and size now: the mode's in full screen, else the desktop's.
  void Current(int* width, int* height, Format* format);

  std::atomic<ULONG> refs_{1};
  std::mutex lock_;
  HWND window_ = nullptr;
  bool exclusive_ = false;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  int modeBits_ = 0;
};

}  // namespace w32::dx
