#pragma once
// Test controls of the software Direct3D 7 device: scoped faults and settings (each lasts as
// long as its object), a log of the device calls, and live-object counts.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx/d3d7.h"
#include "platform/dx/d3d8.h"
#include "platform/testing/faults_display.h"

namespace w32::testing::D3D {

constexpr int kEvery = -1;

// IDirectDraw7::QueryInterface(IID_IDirect3D7) answers `result`.
class FailQueryInterface {
 public:
  explicit FailQueryInterface(HRESULT result = E_NOINTERFACE);
  ~FailQueryInterface();
  FailQueryInterface(const FailQueryInterface&) = delete;
  FailQueryInterface& operator=(const FailQueryInterface&) = delete;
};

// IDirect3D7::CreateDevice answers `result`.
class FailCreateDevice {
 public:
  explicit FailCreateDevice(HRESULT result = D3DERR_INITFAILED);
  ~FailCreateDevice();
  FailCreateDevice(const FailCreateDevice&) = delete;
  FailCreateDevice& operator=(const FailCreateDevice&) = delete;
};

// IDirect3DDevice7::GetCaps answers `result`.
class FailGetCaps {
 public:
  explicit FailGetCaps(HRESULT result = DDERR_GENERIC);
  ~FailGetCaps();
  FailGetCaps(const FailGetCaps&) = delete;
  FailGetCaps& operator=(const FailGetCaps&) = delete;
};

// The texture limits GetCaps reports (the device's own: 1 x 1 to 2048 x 2048, aspect 0).
struct CapsValues {
  DWORD minWidth = 1;
  DWORD minHeight = 1;
  DWORD maxWidth = 2048;
  DWORD maxHeight = 2048;
  DWORD maxAspectRatio = 0;
};
class Caps {
 public:
  explicit Caps(const CapsValues& values);
  ~Caps();
  Caps(const Caps&) = delete;
  Caps& operator=(const Caps&) = delete;
};

// The formats EnumTextureFormats offers, in this order, in place of the device's four.
class TextureFormats {
 public:
  explicit TextureFormats(std::vector<DDPIXELFORMAT> formats);
  ~TextureFormats();
  TextureFormats(const TextureFormats&) = delete;
  TextureFormats& operator=(const TextureFormats&) = delete;
};

// Whether GetCaps offers D3DPTEXTURECAPS_ALPHAPALETTE (it does otherwise).
class AlphaPalette {
 public:
  explicit AlphaPalette(bool offered);
  ~AlphaPalette();
  AlphaPalette(const AlphaPalette&) = delete;
  AlphaPalette& operator=(const AlphaPalette&) = delete;
};

enum class Call { SetTexture, DrawPrimitive, EnumTextureFormats, BeginScene, Clear, SetRenderState };

// The next `count` calls of `call` (every one with kEvery) answer `result` and do nothing else.
class Fail {
 public:
  Fail(Call call, HRESULT result, int count = kEvery);
  ~Fail();
  Fail(const Fail&) = delete;
  Fail& operator=(const Fail&) = delete;
  // How many calls this object has failed.
  int Failures() const;

 private:
  int slot_;
};

// SetRenderTarget is refused (DDERR_INVALIDPARAMS) while `refuse` holds.
class RefuseRenderTarget {
 public:
  explicit RefuseRenderTarget(bool refuse = true);
  ~RefuseRenderTarget();
  RefuseRenderTarget(const RefuseRenderTarget&) = delete;
  RefuseRenderTarget& operator=(const RefuseRenderTarget&) = delete;

 private:
  bool previous_;
};

// Ways a faulty card gets a picture wrong. Each acts only in one scene of a device: scene n runs
// from the device's n-th BeginScene (counted from 1) to its next BeginScene, so a read-back
// after EndScene still belongs to it.
enum class DefectKind {
  AlphaAsOne,        // a D3DBLEND_SRCALPHA source factor is taken as D3DBLEND_ONE
  AddDropsDest,      // a D3DBLEND_ONE destination factor is taken as D3DBLEND_ZERO
  StageAlphaIgnored, // stage 0's alpha operation is taken as D3DTOP_SELECTARG1 (texture alpha)
  PixelNoise,        // at EndScene, the lowest bit of target pixel (4, 3) flips: blue off by one
  TexelShift,        // textures are sampled one texel to the right of where they should be
  LockReports24,     // after EndScene, a Lock of the render target reports 24 bits per pixel
  LockReports8,      // ... and this one 8
};

class Defect {
 public:
  Defect(DefectKind kind, int scene);
  ~Defect();
  Defect(const Defect&) = delete;
  Defect& operator=(const Defect&) = delete;

 private:
  int slot_;
};

// One vertex as DrawPrimitive received it; fields a layout lacks are 0.
struct LoggedVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float tu, tv, tu2, tv2;
};

// One call on a Direct3D object. `args` are the call's arguments in order (objects as their
// address, floats as their bits); DrawPrimitive keeps its vertices.
struct LoggedCall {
  std::string call;
  std::vector<std::uint64_t> args;
  std::vector<LoggedVertex> vertices;
  HRESULT result = 0;
};

// Records every Direct3D call while it lives (one log at a time).
class CallLog {
 public:
  CallLog();
  ~CallLog();
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;
  std::vector<LoggedCall> Calls() const;
  // The calls named `call`.
  std::vector<LoggedCall> Calls(const std::string& call) const;
  void Clear();
};

// Direct3D objects and devices alive.
int LiveDirect3D();
int LiveDevices();

// What the device asks (results: 0 for no fault).
HRESULT QueryInterfaceFault();
HRESULT CreateDeviceFault();
HRESULT GetCapsFault();
CapsValues CurrentCaps();
bool AlphaPaletteOffered();
// False when the device's own formats stand.
bool TextureFormatsOverride(std::vector<DDPIXELFORMAT>* formats);
HRESULT TakeFault(Call call);
bool RenderTargetRefused();
bool DefectIn(DefectKind kind, int scene);
bool LogActive();
void Log(LoggedCall call);

}  // namespace w32::testing::D3D

namespace w32::testing::D3D8 {

// Registers "d3d8.dll" (absent otherwise) while it lives; its adapter is `identity`. A text as
// long as its field (MAX_DEVICE_IDENTIFIER_STRING) or longer fills it without a terminator.
class Present {
 public:
  explicit Present(AdapterIdentity identity = DefaultAdapterIdentity());
  ~Present();
  Present(const Present&) = delete;
  Present& operator=(const Present&) = delete;
};

// IDirect3D8::GetAdapterIdentifier answers `result`.
class FailAdapterIdentifier {
 public:
  explicit FailAdapterIdentifier(HRESULT result = D3DERR_INVALIDCALL);
  ~FailAdapterIdentifier();
  FailAdapterIdentifier(const FailAdapterIdentifier&) = delete;
  FailAdapterIdentifier& operator=(const FailAdapterIdentifier&) = delete;
};

// Direct3D 8 objects alive.
int LiveObjects();

}  // namespace w32::testing::D3D8
