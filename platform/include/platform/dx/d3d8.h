#pragma once
// The Direct3D 8 subset of "d3d8.dll": only what reads the display adapter's identity. No
// Direct3D 8 device exists here. The module is absent unless a test registers it
// (testing::D3D8::Present), so LoadLibraryA("d3d8.dll") normally fails.
//
// Constant values are those of the public DirectX 8 documentation.

#include "platform/dx/ddraw.h"
#include "platform/w32/types.h"

namespace w32 {

// The only version Direct3DCreate8 accepts.
constexpr UINT D3D_SDK_VERSION = 220;
constexpr UINT D3DADAPTER_DEFAULT = 0;
// GetAdapterIdentifier flag: leave WHQLLevel unset rather than look up the certification.
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 0x00000002;
constexpr int MAX_DEVICE_IDENTIFIER_STRING = 512;

// The failure of a call with bad arguments. Direct3D 8 results are not in the layer's result
// table: nothing reports them by name.
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(DDRAW_RESULT_BASE + 2156);

// The text fields are not necessarily terminated: a reader stays within their size.
struct D3DADAPTER_IDENTIFIER8 {
  char Driver[MAX_DEVICE_IDENTIFIER_STRING];
  char Description[MAX_DEVICE_IDENTIFIER_STRING];
  LARGE_INTEGER DriverVersion;
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
  DWORD WHQLLevel;
};

class IDirect3D8 {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Only the default adapter (0) exists; another gives D3DERR_INVALIDCALL, as does a null
  // identifier. The text fields and DeviceIdentifier are filled; the numeric ids are 0.
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER8* identifier) = 0;

 protected:
  ~IDirect3D8() = default;
};
using LPDIRECT3D8 = IDirect3D8*;

// The export "Direct3DCreate8": a new object (one reference) for D3D_SDK_VERSION, null for any
// other version.
using LPDIRECT3DCREATE8 = IDirect3D8* (*)(UINT sdkVersion);
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

}  // namespace w32
