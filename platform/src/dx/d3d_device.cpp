// The Direct3D 7 object and the software device: states with their documented defaults, the
// scene, texture sampling copies, and the calls that hand primitives to the rasterizer.
//
// The device reaches surfaces only through their public interface: it locks the render target
// around each primitive and reads a texture through a read-only lock when its sampling copy is
// out of date. Nothing is queued, so every call has drawn when it returns.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/src/dx/soft3d/Link.h"
#include "platform/src/dx/soft3d/Soft3d.h"
#include "platform/testing/faults_d3d.h"

namespace w32::soft3d {
namespace {

namespace T = w32::testing::D3D;

// The most vertices one DrawPrimitive takes.
constexpr DWORD kMaxVertices = 0xFFFF;

// Keeps the exact bit pattern for the log, which holds integers: 1.0f is logged as 0x3F800000.
std::uint64_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

std::uint64_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The arguments come as a list on the caller's stack: with no log open a call builds nothing on
// the heap.
void LogCall(const char* call, std::initializer_list<std::uint64_t> args, HRESULT result,
             std::vector<T::LoggedVertex>&& vertices = {}) {
  if (!T::LogActive()) return;
  T::LoggedCall c;
  c.call = call;
  c.args.assign(args.begin(), args.end());
  c.vertices = std::move(vertices);
  c.result = result;
  T::Log(std::move(c));
}

// ---- Sampling copies ------------------------------------------------------------------------

// Only the drawing thread reads and rebuilds a copy; change reports from any thread only mark
// it stale.
struct CopyEntry {
  // Owns the pixels that texture points to, so texture is valid only until the next Expand refills
  // this.
  std::vector<std::uint32_t> texels;
  // Null texels here mean that the surface could not be read, and CopyOf then returns null.
  Texture texture;
  std::atomic<bool> stale{true};
  // Whether the last read found palette indices. PaletteChanged marks just these entries.
  std::atomic<bool> palette{false};
};

struct Copies {
  std::mutex lock;
  // The key is a bare address and holds no reference, so SurfaceDestroyed has to remove the entry
  // when the surface goes.
  std::map<const void*, std::unique_ptr<CopyEntry>> entries;
  // Set by the first change report; until then no copy is trusted.
  std::atomic<bool> reported{false};
};

Copies& TheCopies() {
  static Copies* copies = new Copies;  // reports may come from surfaces released at exit
  return *copies;
}

// Surfaces that have had a copy entry, one bit per hash of their address; a bit once set stays.
// The render target reports a change after every primitive, and a surface whose bit is clear
// has no copy to mark stale, so its report takes no lock. A copy made after such a report
// starts stale and reads the pixels then.
constexpr int kKnownBits = 12;
// 4096 bits held in 64 words.
std::atomic<std::uint64_t> gKnown[(1u << kKnownBits) / 64];

std::uint32_t KnownBit(const void* surface) {
  const std::uint64_t mixed = Address(surface) * 0x9E3779B97F4A7C15ull;
  // The top 12 bits of the product choose the bit, giving 0 to 4095. They depend on the low
  // address bits too, so neighbouring surfaces spread out.
  return static_cast<std::uint32_t>(mixed >> (64 - kKnownBits));
}

void NoteKnown(const void* surface) {
  const std::uint32_t bit = KnownBit(surface);
  // The word is bit / 64 and the place in it bit % 64: bit 130 is place 2 of word 2. The atomic or
  // keeps bits that other threads set in the same word.
  gKnown[bit / 64].fetch_or(std::uint64_t{1} << (bit % 64));
}

// True may come from another surface with the same hash, which costs its report a lock and a
// lookup. False means that EntryOf has made no entry for this address.
bool MayHaveCopy(const void* surface) {
  const std::uint32_t bit = KnownBit(surface);
  return (gKnown[bit / 64].load() >> (bit % 64)) & 1u;
}

// The surface this thread is reading for a copy: its own Unlock is no change.
thread_local const void* gReading = nullptr;

void Expand(IDirectDrawSurface7* surface, CopyEntry& entry) {
  // Reset first, so that a failed read leaves no texture instead of an old one.
  entry.texture = Texture{};
  // Cleared before the read, so that a change reported while it runs is not lost.
  entry.stale = false;
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  gReading = surface;
  HRESULT hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
  if (hr < 0) {
    gReading = nullptr;
    // Marked again, so the next draw that needs this texture retries the read.
    entry.stale = true;
    return;
  }
  // Zeroed, because a palettized surface may have no palette attached. Its indices then go through
  // entries that are all zero.
  PALETTEENTRY entries[256] = {};
  entry.palette = (desc.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  if (entry.palette) {
    IDirectDrawPalette* palette = nullptr;
    if (surface->GetPalette(&palette) >= 0 && palette != nullptr) {
      palette->GetEntries(0, 0, 256, entries);
      palette->Release();
    }
  }
  int width = static_cast<int>(desc.dwWidth);
  int height = static_cast<int>(desc.dwHeight);
  if (ExpandTexture(desc.ddpfPixelFormat, static_cast<const std::uint8_t*>(desc.lpSurface),
                    desc.lPitch, width, height, entry.palette ? entries : nullptr, entry.texels)) {
    // Points into entry.texels rather than copying, and also records whether the texels are
    // opaque.
    entry.texture = Texture{entry.texels.data(), width, height,
                            Opaque(entry.texels.data(), entry.texels.size())};
  }
  surface->Unlock(nullptr);
  // Cleared after Unlock, since that is the call whose report has to be recognised as the reader's
  // own.
  gReading = nullptr;
}

// The copy entry of a texture, made on first use. It lives as long as the surface.
CopyEntry* EntryOf(const IDirectDrawSurface7* surface) {
  Copies& c = TheCopies();
  std::lock_guard<std::mutex> hold(c.lock);
  auto& slot = c.entries[surface];
  if (!slot) {
    // The bit is set before the entry exists, so a surface with an entry is not passed over by
    // MayHaveCopy.
    NoteKnown(surface);
    slot = std::make_unique<CopyEntry>();
  }
  return slot.get();
}

// The sampling copy of a texture, brought up to date; null when it cannot be read.
const Texture* CopyOf(IDirectDrawSurface7* surface, CopyEntry& entry) {
  // Until a first change report arrives nothing proves that a copy is current, so each use reads
  // the surface again. After that only stale copies are read.
  if (entry.stale.load() || !TheCopies().reported.load()) Expand(surface, entry);
  return entry.texture.texels != nullptr ? &entry.texture : nullptr;
}

void ForgetCopy(const void* surface) {
  Copies& c = TheCopies();
  std::lock_guard<std::mutex> hold(c.lock);
  // A new surface may be created at the same address and must not find the texels of the old one.
  c.entries.erase(surface);
}

// ---- Formats --------------------------------------------------------------------------------

bool TargetFormatOf(const DDPIXELFORMAT& pf, TargetFormat* out) {
  // Palette formats carry the RGB flag as well, as OwnTextureFormats shows, so they need a test of
  // their own.
  if (!(pf.dwFlags & DDPF_RGB) || (pf.dwFlags & DDPF_PALETTEINDEXED8)) return false;
  // Size and masks must match exactly. The same depth with red and blue exchanged is refused,
  // because the rasterizer is told only which of the three formats it writes.
  if (pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000u && pf.dwGBitMask == 0xFF00u &&
      pf.dwBBitMask == 0xFFu) {
    *out = TargetFormat::X8R8G8B8;
    return true;
  }
  if (pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0xF800u && pf.dwGBitMask == 0x07E0u &&
      pf.dwBBitMask == 0x001Fu) {
    *out = TargetFormat::R5G6B5;
    return true;
  }
  if (pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0x7C00u && pf.dwGBitMask == 0x03E0u &&
      pf.dwBBitMask == 0x001Fu) {
    *out = TargetFormat::X1R5G5B5;
    return true;
  }
  return false;
}

// DD_OK when the device can render into the surface.
HRESULT CheckTarget(IDirectDrawSurface7* surface, DDSURFACEDESC2* desc) {
  if (surface == nullptr) return DDERR_INVALIDPARAMS;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = DDSURFACEDESC2_SIZE;
  HRESULT hr = surface->GetSurfaceDesc(desc);
  if (hr < 0) return hr;
  // The surface must have been created for 3D rendering. A suitable pixel format alone is not
  // enough.
  if (!(desc->ddsCaps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
  TargetFormat f;
  if (!TargetFormatOf(desc->ddpfPixelFormat, &f)) return DDERR_INVALIDPIXELFORMAT;
  return DD_OK;
}

DDPIXELFORMAT PixelFormat(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  return DDPIXELFORMAT{DDPIXELFORMAT_SIZE, flags, 0, bits, r, g, b, a};
}

// The device's texture formats: A8R8G8B8, A4R4G4B4, R5G6B5 and 8-bit palette indices.
std::vector<DDPIXELFORMAT> OwnTextureFormats() {
  return {PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
          PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000),
          PixelFormat(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0),
          PixelFormat(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0)};
}

// ---- Objects --------------------------------------------------------------------------------

class Direct3D;

// Holds references to its Direct3D object, its render target and its textures. It is deleted by
// its last Release, which is why the destructor is private.
class Device final : public IDirect3DDevice7 {
 public:
  Device(Direct3D* owner, IDirectDrawSurface7* target, const DDSURFACEDESC2& desc);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) override;
  HRESULT GetRenderTarget(IDirectDrawSurface7** surface) override;
  HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                DWORD stencil) override;
  HRESULT SetViewport(D3DVIEWPORT7* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count,
                        DWORD flags) override;

 private:
  ~Device();
  void SetDefaults();
  // Locks the render target into `target`; the caller unlocks on success.
  HRESULT LockTarget(Target* target);
  Rect ClipRect(const Target& target) const;
  HRESULT Draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD count);
  // A test's card defects of the current scene.
  void ApplyDefects(PipelineState& state);
  void DefectsAtSceneEnd();
  void ClearReportedDepth();

  std::atomic<ULONG> refs_{1};
  Direct3D* owner_;
  IDirectDrawSurface7* target_;
  // Raw values indexed by state number. They are stored without a check of their meaning, and Draw
  // picks out the ones the rasterizer uses.
  DWORD renderStates_[D3DRENDERSTATE_COUNT];
  DWORD stageStates_[D3DMAXTEXTURESTAGES][D3DTSS_COUNT];
  IDirectDrawSurface7* textures_[D3DMAXTEXTURESTAGES] = {};
  // Runs parallel to textures_, with null where no texture is set. The entries belong to TheCopies
  // and stay valid because the device's reference keeps the surface, and so its entry, alive.
  CopyEntry* copies_[D3DMAXTEXTURESTAGES] = {};
  D3DVIEWPORT7 viewport_{};
  bool scene_ = false;
  int scenes_ = 0;  // BeginScene calls that succeeded: the current scene's number
  // The surface whose locks currently report a false depth, or null. It holds no reference, so it
  // has to be cleared before the device lets go of that target.
  const IDirectDrawSurface7* depthReported_ = nullptr;
  // The current primitive's vertices. The buffer is kept between draws to reuse its memory, and
  // ApplyDefects alters it without touching the caller's data.
  std::vector<Vertex> scratch_;
};

class Direct3D final : public IDirect3D7 {
 public:
  explicit Direct3D(IDirectDraw7* owner) : owner_(owner) {
    // Keeps the DirectDraw object alive for as long as this one exists.
    owner_->AddRef();
    ++Direct3DCount();
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return DDERR_INVALIDPARAMS;
    if (iid == IID_IDirect3D7) {
      AddRef();
      *object = static_cast<IDirect3D7*>(this);
      return D3D_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateDevice(REFCLSID device, IDirectDrawSurface7* target,
                       IDirect3DDevice7** out) override {
    HRESULT hr = T::CreateDeviceFault();
    DDSURFACEDESC2 desc;
    if (out == nullptr) {
      // A null result pointer takes precedence over a fault a test has set, as there is nowhere to
      // store the answer.
      hr = DDERR_INVALIDPARAMS;
    } else {
      *out = nullptr;
      // Only the HAL device is offered. The device id is checked before the target, so with both
      // wrong the caller sees the device error.
      if (hr == 0 && !(device == IID_IDirect3DHALDevice)) hr = D3DERR_INVALID_DEVICE;
      if (hr == 0) hr = CheckTarget(target, &desc);
      if (hr == 0) *out = new Device(this, target, desc);
    }
    LogCall("CreateDevice", {Address(target)}, hr);
    return hr;
  }

 private:
  ~Direct3D() {
    owner_->Release();
    --Direct3DCount();
  }
  std::atomic<ULONG> refs_{1};
  IDirectDraw7* owner_;
};

Device::Device(Direct3D* owner, IDirectDrawSurface7* target, const DDSURFACEDESC2& desc)
    : owner_(owner), target_(target) {
  owner_->AddRef();
  target_->AddRef();
  // The viewport starts as the whole target with depth from 0 to 1.
  viewport_ = D3DVIEWPORT7{0, 0, desc.dwWidth, desc.dwHeight, 0.0f, 1.0f};
  SetDefaults();
  ++DeviceCount();
}

Device::~Device() {
  // Has to come before the target is released, while the surface it refers to is sure to exist.
  ClearReportedDepth();
  for (IDirectDrawSurface7*& t : textures_) {
    if (t != nullptr) t->Release();
    t = nullptr;
  }
  target_->Release();
  owner_->Release();
  --DeviceCount();
}

// Direct3D 7's documented initial states.
void Device::SetDefaults() {
  // States not named below start at 0, blending and specular among them.
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
  DWORD* rs = renderStates_;
  rs[D3DRENDERSTATE_ZENABLE] = 0;  // no depth buffer is attached
  rs[D3DRENDERSTATE_FILLMODE] = 3;  // solid
  rs[D3DRENDERSTATE_SHADEMODE] = 2;  // Gouraud
  rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
  rs[D3DRENDERSTATE_LASTPIXEL] = TRUE;
  rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ZFUNC] = 4;  // less or equal
  rs[D3DRENDERSTATE_ALPHAFUNC] = 8;  // always
  rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRENDERSTATE_CLIPPING] = TRUE;
  rs[D3DRENDERSTATE_LIGHTING] = TRUE;
  rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
  rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
  rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRENDERSTATE_VERTEXBLEND] = D3DVBLEND_DISABLE;
  for (DWORD stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage) {
    DWORD* ts = stageStates_[stage];
    std::fill(ts, ts + D3DTSS_COUNT, 0u);
    // Stage 0 modulates the texture with the current colour, and the later stages start switched
    // off.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number. Draw overrides this for the
    // layout that has a single set.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    ts[D3DTSS_MINFILTER] = D3DTFN_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
  }
}

HRESULT Device::QueryInterface(REFIID, void** object) {
  // The device offers no further interface, so each request with a valid pointer is refused and
  // its result cleared.
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::Release() {
  ULONG left = --refs_;
  // Logged before the delete, with the count held in a local, since the object may be gone
  // afterwards.
  LogCall("Release", {left}, 0);
  if (left == 0) delete this;
  return left;
}

HRESULT Device::GetCaps(D3DDEVICEDESC7* desc) {
  HRESULT hr = T::GetCapsFault();
  // A fault set by a test is kept, and the pointer is checked only when there is none.
  if (hr == 0 && desc == nullptr) hr = DDERR_INVALIDPARAMS;
  if (hr == 0) {
    T::CapsValues caps = T::CurrentCaps();
    *desc = D3DDEVICEDESC7{};
    desc->dwDeviceRenderBitDepth = 0x400 | 0x100;  // 16 and 32 bits
    // Lines and triangles report the same texture abilities.
    for (D3DPRIMCAPS* p : {&desc->dpcLineCaps, &desc->dpcTriCaps}) {
      p->dwSize = 56;
      p->dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 |
                         D3DPTEXTURECAPS_ALPHA |
                         (T::AlphaPaletteOffered() ? D3DPTEXTURECAPS_ALPHAPALETTE : 0u);
    }
    desc->dwMinTextureWidth = caps.minWidth;
    desc->dwMinTextureHeight = caps.minHeight;
    desc->dwMaxTextureWidth = caps.maxWidth;
    desc->dwMaxTextureHeight = caps.maxHeight;
    desc->dwMaxTextureAspectRatio = caps.maxAspectRatio;
    desc->dwFVFCaps = 2;  // two texture coordinate sets
    // Draw hands the same number of stages to the rasterizer, so the reported limit and the
    // drawing agree.
    desc->wMaxTextureBlendStages = kStages;
    desc->wMaxSimultaneousTextures = kStages;
    desc->deviceGUID = IID_IDirect3DHALDevice;
  }
  LogCall("GetCaps", {}, hr);
  return hr;
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  HRESULT hr = T::TakeFault(T::Call::EnumTextureFormats);
  if (hr == 0 && callback == nullptr) hr = DDERR_INVALIDPARAMS;
  if (hr == 0) {
    std::vector<DDPIXELFORMAT> formats;
    // A test's list replaces the device's own formats entirely instead of adding to them.
    if (!T::TextureFormatsOverride(&formats)) formats = OwnTextureFormats();
    for (DDPIXELFORMAT& f : formats) {
      // The callback gets a pointer into this local list, so it must copy a format it wants to
      // keep.
      if (callback(&f, context) == D3DENUMRET_CANCEL) break;
    }
  }
  LogCall("EnumTextureFormats", {}, hr);
  return hr;
}

HRESULT Device::BeginScene() {
  HRESULT hr = T::TakeFault(T::Call::BeginScene);
  // Scenes do not nest. A refused call leaves the open scene and its number as they are.
  if (hr == 0 && scene_) hr = D3DERR_SCENE_IN_SCENE;
  if (hr == 0) {
    scene_ = true;
    // A renderer opens a scene every frame: the count stops rather than overflow.
    if (scenes_ < std::numeric_limits<int>::max()) ++scenes_;
    // A false lock depth set at the end of one scene lasts until the next scene opens, so the
    // locks made in between see it.
    ClearReportedDepth();
  }
  LogCall("BeginScene", {}, hr);
  return hr;
}

HRESULT Device::EndScene() {
  HRESULT hr = scene_ ? D3D_OK : D3DERR_SCENE_NOT_IN_SCENE;
  // Run while scenes_ still holds this scene's number. A call without an open scene applies no
  // defect.
  if (scene_) DefectsAtSceneEnd();
  scene_ = false;
  LogCall("EndScene", {}, hr);
  return hr;
}

HRESULT Device::SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) {
  HRESULT hr = T::RenderTargetRefused() ? DDERR_INVALIDPARAMS : D3D_OK;
  DDSURFACEDESC2 desc;
  if (hr == 0) hr = CheckTarget(surface, &desc);
  // Setting the current target again changes no reference. The viewport is left alone on a change,
  // and ClipRect cuts it to the new target's size at each draw.
  if (hr == 0 && surface != target_) {
    // The old target must report its true depth again before its reference is dropped.
    ClearReportedDepth();
    surface->AddRef();
    target_->Release();
    target_ = surface;
  }
  LogCall("SetRenderTarget", {Address(surface), flags}, hr);
  return hr;
}

HRESULT Device::GetRenderTarget(IDirectDrawSurface7** surface) {
  if (surface == nullptr) return DDERR_INVALIDPARAMS;
  // The caller receives a reference of its own and has to release it.
  target_->AddRef();
  *surface = target_;
  return D3D_OK;
}

HRESULT Device::LockTarget(Target* target) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  HRESULT hr = target_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  if (hr < 0) return hr;
  TargetFormat format;
  // Checked again on the locked description, because a lock may report another depth than
  // GetSurfaceDesc did. A 32-bit target made to report 24 matches no format, and the lock is
  // undone here since the caller unlocks only on success.
  if (!TargetFormatOf(desc.ddpfPixelFormat, &format) || desc.lpSurface == nullptr) {
    target_->Unlock(nullptr);
    return DDERR_INVALIDPIXELFORMAT;
  }
  target->bits = static_cast<std::uint8_t*>(desc.lpSurface);
  target->pitch = desc.lPitch;
  target->width = static_cast<int>(desc.dwWidth);
  target->height = static_cast<int>(desc.dwHeight);
  target->format = format;
  return D3D_OK;
}

Rect Device::ClipRect(const Target& target) const {
  // The viewport may reach past the target; 64-bit sums so that no DWORD pair overflows.
  auto edge = [](DWORD origin, DWORD extent, int limit) {
    std::int64_t v = static_cast<std::int64_t>(origin) + extent;
    return static_cast<int>(std::min<std::int64_t>(v, limit));
  };
  Rect r;
  // With a target 640 wide, a viewport at 600 with width 200 gives 600 to 640. One that starts at
  // 700 gives 640 to 640, which is empty.
  r.x0 = static_cast<int>(std::min<std::int64_t>(viewport_.dwX, target.width));
  r.y0 = static_cast<int>(std::min<std::int64_t>(viewport_.dwY, target.height));
  r.x1 = edge(viewport_.dwX, viewport_.dwWidth, target.width);
  r.y1 = edge(viewport_.dwY, viewport_.dwHeight, target.height);
  return r;
}

HRESULT Device::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                      DWORD stencil) {
  HRESULT hr = T::TakeFault(T::Call::Clear);
  // The device has no depth or stencil buffer. Asking for either refuses the whole call, so the
  // colour is not cleared even when it was requested too.
  if (hr == 0 && (flags & D3DCLEAR_ZBUFFER)) hr = D3DERR_ZBUFFER_NOTPRESENT;
  if (hr == 0 && (flags & D3DCLEAR_STENCIL)) hr = D3DERR_STENCILBUFFER_NOTPRESENT;
  if (hr == 0 && count > 0 && rects == nullptr) hr = DDERR_INVALIDPARAMS;
  if (hr == 0 && (flags & D3DCLEAR_TARGET)) {
    Target target;
    hr = LockTarget(&target);
    if (hr == 0) {
      Rect clip = ClipRect(target);
      // No rectangles means the whole viewport.
      if (count == 0) {
        Fill(target, clip, color);
      } else {
        for (DWORD i = 0; i < count; ++i) {
          // Each rectangle is cut to the viewport: 0 to 100 against a viewport that starts at 50
          // leaves 50 to 100. One lying wholly outside comes out empty and is skipped.
          Rect r{std::max(clip.x0, rects[i].x1), std::max(clip.y0, rects[i].y1),
                 std::min(clip.x1, rects[i].x2), std::min(clip.y1, rects[i].y2)};
          if (!r.Empty()) Fill(target, r, color);
        }
      }
      target_->Unlock(nullptr);
    }
  }
  LogCall("Clear", {count, flags, color, Bits(z), stencil}, hr);
  return hr;
}

HRESULT Device::SetViewport(D3DVIEWPORT7* viewport) {
  HRESULT hr = viewport == nullptr ? DDERR_INVALIDPARAMS : D3D_OK;
  // Stored as given, even when it reaches past the target, so that GetViewport returns the same
  // values. The cutting happens in ClipRect.
  if (hr == 0) viewport_ = *viewport;
  // The log reads the viewport's fields, so a null pointer is answered without an entry.
  if (viewport != nullptr) {
    LogCall("SetViewport",
            {viewport->dwX, viewport->dwY, viewport->dwWidth, viewport->dwHeight,
             Bits(viewport->dvMinZ), Bits(viewport->dvMaxZ)},
            hr);
  }
  return hr;
}

HRESULT Device::GetViewport(D3DVIEWPORT7* viewport) {
  if (viewport == nullptr) return DDERR_INVALIDPARAMS;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  HRESULT hr = T::TakeFault(T::Call::SetRenderState);
  // The state number indexes the array, so it is checked before the store. The value itself is
  // not.
  if (hr == 0 && state >= D3DRENDERSTATE_COUNT) hr = DDERR_INVALIDPARAMS;
  if (hr == 0) renderStates_[state] = value;
  LogCall("SetRenderState", {state, value}, hr);
  return hr;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (value == nullptr || state >= D3DRENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  HRESULT hr = stage >= D3DMAXTEXTURESTAGES || state >= D3DTSS_COUNT ? DDERR_INVALIDPARAMS
                                                                       : D3D_OK;
  if (hr == 0) {
    stageStates_[stage][state] = value;
    // The older form sets both directions.
    if (state == D3DTSS_ADDRESS) {
      // Draw reads only the two directions, so without these stores the older form would have no
      // effect. A later call for one direction still overrides it.
      stageStates_[stage][D3DTSS_ADDRESSU] = value;
      stageStates_[stage][D3DTSS_ADDRESSV] = value;
    }
  }
  LogCall("SetTextureStageState", {stage, state, value}, hr);
  return hr;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) {
  if (value == nullptr || stage >= D3DMAXTEXTURESTAGES || state >= D3DTSS_COUNT) {
    return DDERR_INVALIDPARAMS;
  }
  *value = stageStates_[stage][state];
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
  HRESULT hr = T::TakeFault(T::Call::SetTexture);
  if (hr == 0 && stage >= D3DMAXTEXTURESTAGES) hr = DDERR_INVALIDPARAMS;
  if (hr == 0 && texture != nullptr) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    // Only the description is read here. The pixels are first needed in Draw, where CopyOf fetches
    // them.
    hr = texture->GetSurfaceDesc(&desc);
    if (hr == 0 && !(desc.ddsCaps.dwCaps & DDSCAPS_TEXTURE)) hr = DDERR_INVALIDPARAMS;
  }
  // Setting the same texture again does nothing. Otherwise the new one is referenced before the
  // old one is released.
  if (hr == 0 && textures_[stage] != texture) {
    if (texture != nullptr) texture->AddRef();
    if (textures_[stage] != nullptr) textures_[stage]->Release();
    textures_[stage] = texture;
    // The entry exists from now on, so changes made to the texture before the next draw can mark
    // it stale.
    copies_[stage] = texture != nullptr ? EntryOf(texture) : nullptr;
  }
  LogCall("SetTexture", {stage, Address(texture)}, hr);
  return hr;
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD count) {
  // The vertices are unpacked into scratch_ before the target is locked, so an error in locking
  // has nothing to undo.
  scratch_.resize(count);
  for (DWORD i = 0; i < count; ++i) scratch_[i] = ReadVertex(fvf, vertices, static_cast<int>(i));
  Target target;
  HRESULT hr = LockTarget(&target);
  if (hr < 0) return hr;
  PipelineState state;
  const DWORD* rs = renderStates_;
  state.blendEnable = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
  state.srcBlend = rs[D3DRENDERSTATE_SRCBLEND];
  state.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
  // The D3DFVF_TLVERTEXMASK layout carries no specular colour, so the state is ignored for it.
  state.specularEnable = rs[D3DRENDERSTATE_SPECULARENABLE] != 0 && fvf != D3DFVF_TLVERTEXMASK;
  state.cullMode = rs[D3DRENDERSTATE_CULLMODE];
  state.textureFactor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
  // Worked out for each draw from the locked size, so a changed viewport or target takes effect at
  // once.
  state.clip = ClipRect(target);
  for (int i = 0; i < kStages; ++i) {
    const DWORD* ts = stageStates_[i];
    Stage& s = state.stages[i];
    s.colorOp = ts[D3DTSS_COLOROP];
    s.colorArg1 = ts[D3DTSS_COLORARG1];
    s.colorArg2 = ts[D3DTSS_COLORARG2];
    s.alphaOp = ts[D3DTSS_ALPHAOP];
    s.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    s.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    // The one-coordinate layout has only set 0.
    s.texCoordIndex = fvf == D3DFVF_TLVERTEX ? 0 : ts[D3DTSS_TEXCOORDINDEX];
    s.addressU = ts[D3DTSS_ADDRESSU];
    s.addressV = ts[D3DTSS_ADDRESSV];
    s.magFilter = ts[D3DTSS_MAGFILTER];
    s.minFilter = ts[D3DTSS_MINFILTER];
    // A stage that is switched off does not have its texture read, so its copy may stay stale
    // until the stage is used. A texture that cannot be read counts as none.
    s.texture = textures_[i] != nullptr && s.colorOp != D3DTOP_DISABLE
                    ? CopyOf(textures_[i], *copies_[i])
                    : nullptr;
  }
  // Works on the local state, so GetRenderState and GetTextureStageState still return what the
  // program set.
  ApplyDefects(state);
  soft3d::DrawPrimitive(target, state, type, scratch_.data(), static_cast<int>(count));
  // Unlocking reports the change and, for a primary, shows it, so each primitive is finished when
  // the call returns.
  target_->Unlock(nullptr);
  return D3D_OK;
}

void Device::ApplyDefects(PipelineState& state) {
  if (T::DefectIn(T::DefectKind::AlphaAsOne, scenes_) && state.srcBlend == D3DBLEND_SRCALPHA) {
    state.srcBlend = D3DBLEND_ONE;
  }
  if (T::DefectIn(T::DefectKind::AddDropsDest, scenes_) && state.destBlend == D3DBLEND_ONE) {
    state.destBlend = D3DBLEND_ZERO;
  }
  if (T::DefectIn(T::DefectKind::StageAlphaIgnored, scenes_)) {
    state.stages[0].alphaOp = D3DTOP_SELECTARG1;
    state.stages[0].alphaArg1 = D3DTA_TEXTURE;
  }
  const Texture* texture = state.stages[0].texture;
  if (T::DefectIn(T::DefectKind::TexelShift, scenes_) && texture != nullptr &&
      texture->width > 0) {
    // Moves u by one texel in both coordinate sets: for a texture 256 wide that is 1/256, or
    // 0.00390625.
    const float texel = 1.0f / static_cast<float>(texture->width);
    for (Vertex& v : scratch_) {
      for (auto& uv : v.uv) uv[0] += texel;
    }
  }
}

void Device::DefectsAtSceneEnd() {
  if (T::DefectIn(T::DefectKind::PixelNoise, scenes_)) {
    Target target;
    if (LockTarget(&target) == D3D_OK) {
      // The changed pixel is column 4 of row 3, so a smaller target is left alone.
      if (target.width > 4 && target.height > 3) {
        std::uint8_t* p = target.bits + 3 * static_cast<std::ptrdiff_t>(target.pitch);
        if (target.format == TargetFormat::X8R8G8B8) {
          p[4 * 4] ^= 1;  // the low byte of a little-endian pixel is blue
        } else {
          // Column 4 begins at byte 8 with 2-byte pixels, against byte 16 with 4-byte ones.
          // Flipping the lowest bit changes blue by a single step.
          p[4 * 2] ^= 1;
        }
      }
      target_->Unlock(nullptr);
    }
  }
  int depth = 0;
  if (T::DefectIn(T::DefectKind::LockReports24, scenes_)) depth = 24;
  // Tested second, so 8 is reported when both defects are set for the scene.
  if (T::DefectIn(T::DefectKind::LockReports8, scenes_)) depth = 8;
  if (depth != 0) {
    // Set after the unlock above and seen by later locks of the target, through ReportedLockDepth
    // in Surface::LockCommon.
    SetReportedLockDepth(target_, depth);
    depthReported_ = target_;
  }
}

void Device::ClearReportedDepth() {
  if (depthReported_ == nullptr) return;
  // Zero means no replacement: LockCommon then leaves the true bit count in place.
  SetReportedLockDepth(depthReported_, 0);
  depthReported_ = nullptr;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count,
                              DWORD flags) {
  HRESULT hr = T::TakeFault(T::Call::DrawPrimitive);
  // Point lists and separate lines are not among the accepted types and get the primitive type
  // error below.
  bool knownType = type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP ||
                   type == D3DPT_TRIANGLEFAN || type == D3DPT_LINESTRIP;
  // The first failing check decides the result: a test's fault, then the scene, the vertex layout,
  // the type and the arguments.
  if (hr == 0 && !scene_) hr = D3DERR_SCENE_NOT_IN_SCENE;
  if (hr == 0 && VertexStride(fvf) == 0) hr = D3DERR_INVALIDVERTEXFORMAT;
  if (hr == 0 && !knownType) hr = D3DERR_INVALIDPRIMITIVETYPE;
  if (hr == 0 && ((flags & ~D3DDP_WAIT) != 0 || count > kMaxVertices ||
                  (count > 0 && vertices == nullptr))) {
    hr = DDERR_INVALIDPARAMS;
  }
  // A count of 0 succeeds without locking the target, and its vertex pointer may be null.
  if (hr == 0 && count > 0) hr = Draw(type, fvf, vertices, count);
  if (T::LogActive()) {
    std::vector<T::LoggedVertex> logged;
    // Refused calls are logged with their vertices too, provided that the layout is known, the
    // pointer is set and the count is within the limit.
    if (VertexStride(fvf) != 0 && vertices != nullptr && count <= kMaxVertices) {
      for (DWORD i = 0; i < count; ++i) {
        const std::uint8_t* p =
            static_cast<const std::uint8_t*>(vertices) + static_cast<std::size_t>(i) * VertexStride(fvf);
        // Zeroed, so the fields a layout lacks, such as a second coordinate set, are logged as 0.
        T::LoggedVertex v{};
        // Position takes the first 16 bytes and diffuse the next 4.
        std::memcpy(&v.x, p, 16);
        std::memcpy(&v.diffuse, p + 16, 4);
        if (fvf == D3DFVF_TLVERTEXMASK) {
          // Without specular the coordinates begin at byte 20, and both sets are copied in one
          // piece. In the other layouts specular sits at 20 and the coordinates begin at 24.
          std::memcpy(&v.tu, p + 20, 16);
        } else {
          std::memcpy(&v.specular, p + 20, 4);
          std::memcpy(&v.tu, p + 24, fvf == D3DFVF_TLVERTEX2 ? 16 : 8);
        }
        logged.push_back(v);
      }
    }
    LogCall("DrawPrimitive", {type, fvf, count, flags}, hr, std::move(logged));
  }
  return hr;
}

}  // namespace

HRESULT CreateDirect3D(IDirectDraw7* owner, void** object) {
  HRESULT hr = T::QueryInterfaceFault();
  // A null argument replaces whatever fault was set. On any failure a non-null result pointer is
  // cleared.
  if (object == nullptr || owner == nullptr) hr = DDERR_INVALIDPARAMS;
  if (object != nullptr) *object = nullptr;
  if (hr == 0) *object = static_cast<IDirect3D7*>(new Direct3D(owner));
  LogCall("QueryInterface", {Address(owner)}, hr);
  return hr;
}

namespace {
// Called with the copies locked.
void NoteReported(Copies& c) {
  if (c.reported.load()) return;
  c.reported.store(true);
  // Copies made before reports began may have missed a change.
  for (auto& [key, entry] : c.entries) entry->stale = true;
}
}  // namespace

void SurfaceChanged(const IDirectDrawSurface7* surface) {
  Copies& c = TheCopies();
  // The first report must go on in any case, since NoteReported is what makes copies trusted.
  // Later ones leave here when the surface has no copy.
  if (c.reported.load() && !MayHaveCopy(surface)) return;
  std::lock_guard<std::mutex> hold(c.lock);
  NoteReported(c);
  // Comes after NoteReported, so even the reader's own report shows that reports are arriving.
  if (surface == gReading) return;
  // Looked up rather than made through EntryOf, so a surface never used as a texture gets no
  // entry.
  auto it = c.entries.find(surface);
  if (it != c.entries.end()) it->second->stale = true;
}

void PaletteChanged(const IDirectDrawPalette*) {
  Copies& c = TheCopies();
  std::lock_guard<std::mutex> hold(c.lock);
  NoteReported(c);
  for (auto& [key, entry] : c.entries) {
    // Entries do not record which palette they were read with, so each palettized copy is marked.
    // For those using another palette this costs one extra read.
    if (entry->palette) entry->stale = true;
  }
}

void SurfaceDestroyed(const IDirectDrawSurface7* surface) { ForgetCopy(surface); }

}  // namespace w32::soft3d
