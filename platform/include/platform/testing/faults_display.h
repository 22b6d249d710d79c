#pragma once
// Faults and test controls of the display and its DirectDraw layer. Each scoped object makes one
// step of setting up or presenting the display fail, or sets what the desktop looks like, while
// it lives. The first group is the display's own switches; the DirectDraw layer obeys them too.
// The desktop's size is the window layer's (NullHostSession::SetDesktop); its pixel format is
// set here. A window's client origin is where the window layer placed the window.

#include <memory>
#include <string>
#include <vector>

#include "platform/dx/ddraw.h"

namespace w32::testing {

// The display object cannot be created (result 2): DirectDrawCreate and DirectDrawCreateEx
// give DDERR_GENERIC.
class FailDisplayCreate {
 public:
  FailDisplayCreate();
  ~FailDisplayCreate();
  FailDisplayCreate(const FailDisplayCreate&) = delete;
  FailDisplayCreate& operator=(const FailDisplayCreate&) = delete;
};

// A surface cannot be created (result 3): every CreateSurface gives DDERR_OUTOFVIDEOMEMORY.
class FailDisplaySurface {
 public:
  FailDisplaySurface();
  ~FailDisplaySurface();
  FailDisplaySurface(const FailDisplaySurface&) = delete;
  FailDisplaySurface& operator=(const FailDisplaySurface&) = delete;
};

// The exclusive full-screen level is refused (result 4): SetCooperativeLevel with
// DDSCL_EXCLUSIVE gives DDERR_EXCLUSIVEMODEALREADYSET.
class RefuseExclusiveMode {
 public:
  RefuseExclusiveMode();
  ~RefuseExclusiveMode();
  RefuseExclusiveMode(const RefuseExclusiveMode&) = delete;
  RefuseExclusiveMode& operator=(const RefuseExclusiveMode&) = delete;
};

// The full-screen display mode is refused (result 5): SetDisplayMode gives DDERR_INVALIDMODE.
class RefuseDisplayMode {
 public:
  RefuseDisplayMode();
  ~RefuseDisplayMode();
  RefuseDisplayMode(const RefuseDisplayMode&) = delete;
  RefuseDisplayMode& operator=(const RefuseDisplayMode&) = delete;
};

// The desktop runs at `bits` per pixel (32 otherwise); a window needs 16 or 32 (result 6).
// 8 bits: palette-indexed; 16: 565; 24: 0xFF0000 / 0xFF00 / 0xFF; 32: X8R8G8B8.
class DesktopDepth {
 public:
  explicit DesktopDepth(int bits);
  ~DesktopDepth();
  DesktopDepth(const DesktopDepth&) = delete;
  DesktopDepth& operator=(const DesktopDepth&) = delete;

 private:
  DDPIXELFORMAT previous_;
};

// The desktop's pixel format given by its masks: 555 (0x7C00 / 0x03E0 / 0x001F), 4-4-4
// (0x0F00 / 0x00F0 / 0x000F), 32-bit BGR orders ...
class DesktopFormat {
 public:
  DesktopFormat(int bits, DWORD redMask, DWORD greenMask, DWORD blueMask);
  ~DesktopFormat();
  DesktopFormat(const DesktopFormat&) = delete;
  DesktopFormat& operator=(const DesktopFormat&) = delete;

 private:
  DDPIXELFORMAT previous_;
};

// The primary surface is lost for the next `presents` presentations: each one fails (a Blt or
// Flip to a primary surface gives DDERR_SURFACELOST and uses one up).
class LosePrimarySurface {
 public:
  explicit LosePrimarySurface(int presents);
  ~LosePrimarySurface();
  LosePrimarySurface(const LosePrimarySurface&) = delete;
  LosePrimarySurface& operator=(const LosePrimarySurface&) = delete;
};

// What the display asks.
bool DisplayCreateFails();
bool DisplaySurfaceFails();
bool ExclusiveModeRefused();
bool DisplayModeRefused();
int DesktopBitsPerPixel();
// Uses up one lost presentation; true when this one fails.
bool TakeLostPresent();

// ---- The DirectDraw layer ------------------------------------------------------------------

// The primary surface that lives now is lost until the display is rebuilt: Blt and Flip to it,
// and Lock of it, give DDERR_SURFACELOST; a primary made later is not lost. The object's end
// finds the surface again if it still lives.
class LosePrimary {
 public:
  LosePrimary();
  ~LosePrimary();
  LosePrimary(const LosePrimary&) = delete;
  LosePrimary& operator=(const LosePrimary&) = delete;

 private:
  const void* surface_;
};

// The calls a FailDirectDrawCall reaches.
enum class DDCall {
  DirectDrawCreate,
  DirectDrawCreateEx,
  QueryInterface,         // of the DirectDraw object
  SurfaceQueryInterface,  // of a surface
  SetCooperativeLevel,
  SetDisplayMode,
  CreateSurface,       // matched by the description's caps and size
  GetAttachedSurface,  // matched by the surface asked
  CreateClipper,
  SetHWnd,
  Lock,  // matched by the surface locked
  Blt,   // matched by the destination or the source
  CreatePalette,
  GetMonitorFrequency,
  GetDeviceIdentifier,
  GetAvailableVidMem,
};

// Which surfaces a fault applies to: every caps bit of capsAll, none of capsNone, and the size
// when width and height are not 0.
struct SurfaceMatch {
  DWORD capsAll = 0;
  DWORD capsNone = 0;
  int width = 0;
  int height = 0;

  static SurfaceMatch Any() { return {}; }
  static SurfaceMatch Primary() { return {DDSCAPS_PRIMARYSURFACE, 0, 0, 0}; }
  // The back buffer of a flip chain.
  static SurfaceMatch FlipBackBuffer() { return {DDSCAPS_BACKBUFFER, 0, 0, 0}; }
  // The video-memory surface of the draw-buffer size that a window's screen may live on.
  static SurfaceMatch VideoMemoryScreen(int width, int height) {
    return {DDSCAPS_VIDEOMEMORY, kNotPlain, width, height};
  }
  static SurfaceMatch DrawSurface(int width, int height) {
    return {DDSCAPS_OFFSCREENPLAIN, 0, width, height};
  }
  static SurfaceMatch CursorArea() { return {DDSCAPS_OFFSCREENPLAIN, 0, 64, 64}; }
  // Any texture, and any surface a Direct3D device renders into. A device locks its render
  // target once for each Clear and DrawPrimitive: `skip` passes over those to reach a later lock.
  static SurfaceMatch Texture() { return {DDSCAPS_TEXTURE, 0, 0, 0}; }
  static SurfaceMatch RenderTarget() { return {DDSCAPS_3DDEVICE, 0, 0, 0}; }
  // An image's surface (system or video memory, no other caps); any size when 0.
  static SurfaceMatch ImageSurface(int width = 0, int height = 0) {
    return {0, kNotPlain, width, height};
  }

  static constexpr DWORD kNotPlain = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE |
                                     DDSCAPS_BACKBUFFER | DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE;
};

// The matching calls fail with `code`: `count` of them (kEvery: all) after `skip` matching calls
// went through.
class FailDirectDrawCall {
 public:
  static constexpr int kEvery = -1;
  FailDirectDrawCall(DDCall call, HRESULT code, int count = kEvery,
                     SurfaceMatch match = SurfaceMatch::Any(), int skip = 0);
  ~FailDirectDrawCall();
  FailDirectDrawCall(const FailDirectDrawCall&) = delete;
  FailDirectDrawCall& operator=(const FailDirectDrawCall&) = delete;

  // Calls failed so far.
  int Failures() const;

  struct Record;

 private:
  std::shared_ptr<Record> record_;
};

// GetMonitorFrequency answers `hertz` (0 included) in place of the desktop's rate.
class MonitorFrequency {
 public:
  explicit MonitorFrequency(DWORD hertz);
  ~MonitorFrequency();
  MonitorFrequency(const MonitorFrequency&) = delete;
  MonitorFrequency& operator=(const MonitorFrequency&) = delete;
};

// Who the display adapter says it is: the device GUID, the driver file and the description.
struct AdapterIdentity {
  GUID guid{};
  std::string driver;
  std::string description;
};

// The layer's own: a fixed GUID, the program's absolute path as driver (a file written at build
// time) and kSoftwareAdapterDescription.
AdapterIdentity DefaultAdapterIdentity();

// GetDeviceIdentifier answers `identity` in place of the layer's own. A text as long as its
// field (MAX_DDDEVICEID_STRING) or longer fills the field without a terminator.
class DeviceIdentity {
 public:
  explicit DeviceIdentity(AdapterIdentity identity);
  ~DeviceIdentity();
  DeviceIdentity(const DeviceIdentity&) = delete;
  DeviceIdentity& operator=(const DeviceIdentity&) = delete;
};

// GetAvailableVidMem reports `total` bytes of video memory (the free amount is at most that) in
// place of 256 MB. Its failure is a FailDirectDrawCall on DDCall::GetAvailableVidMem.
class AvailableVideoMemory {
 public:
  explicit AvailableVideoMemory(DWORD total);
  ~AvailableVideoMemory();
  AvailableVideoMemory(const AvailableVideoMemory&) = delete;
  AvailableVideoMemory& operator=(const AvailableVideoMemory&) = delete;
};

// Surfaces made while this lives get `bytes` (a multiple of 4) more in each row's pitch.
class PadSurfacePitch {
 public:
  explicit PadSurfacePitch(int bytes);
  ~PadSurfacePitch();
  PadSurfacePitch(const PadSurfacePitch&) = delete;
  PadSurfacePitch& operator=(const PadSurfacePitch&) = delete;

 private:
  int previous_;
};

// Objects of the layer alive now.
int LiveDirectDrawObjects();
int LiveDirectDrawSurfaces();
int LiveDirectDrawClippers();
int LiveDirectDrawPalettes();

// One call of the layer: its name ("Lock", "Blt", "CreateSurface" ...), the object called (the
// surface, or the DirectDraw object), a Blt's source, the flags (a surface's caps for
// CreateSurface), and the result.
struct DDCallRecord {
  std::string call;
  const void* object = nullptr;
  const void* source = nullptr;
  DWORD flags = 0;
  HRESULT result = 0;
};

// Records the layer's calls while it lives.
class DirectDrawCallLog {
 public:
  DirectDrawCallLog();
  ~DirectDrawCallLog();
  DirectDrawCallLog(const DirectDrawCallLog&) = delete;
  DirectDrawCallLog& operator=(const DirectDrawCallLog&) = delete;

  std::vector<DDCallRecord> Calls() const;
  // The names of the calls, in order, optionally only those on `object`.
  std::vector<std::string> Names(const void* object = nullptr) const;
  void Clear();
};

// Presents, on the calling main thread, what other threads drew onto primary surfaces since;
// the message pump does the same. True when something was presented.
bool PresentPendingFrames();

}  // namespace w32::testing
