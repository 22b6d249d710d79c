#pragma once
// Where the DirectDraw layer and the software Direct3D device meet.
//
// The DirectDraw object answers QueryInterface(IID_IDirect3D7) with CreateDirect3D. The surface
// and palette code reports changes of pixels and palettes here, so that the device rebuilds the
// A8R8G8B8 sampling copy of a texture only when the texture changed. Until the first report
// arrives the device cannot trust a copy and rebuilds it at every SetTexture.

#include <atomic>

#include "platform/dx/d3d7.h"

namespace w32::soft3d {

// A new Direct3D object on `owner` (a reference to it is held), into *object.
HRESULT CreateDirect3D(IDirectDraw7* owner, void** object);

// A surface's pixels or its palette changed (Unlock after a writing lock, ReleaseDC, a blit into
// it, SetPalette).
void SurfaceChanged(const IDirectDrawSurface7* surface);
// A palette's entries changed: every palette texture is rebuilt before it is drawn again.
void PaletteChanged(const IDirectDrawPalette* palette);
// A surface is going away.
void SurfaceDestroyed(const IDirectDrawSurface7* surface);

// The depth a Lock of `surface` reports in place of its own; 0 for its own. A test's card defect
// sets it on a render target after a scene and the device clears it again (Defects.cpp).
void SetReportedLockDepth(const IDirectDrawSurface7* surface, int bits);
int ReportedLockDepth(const IDirectDrawSurface7* surface);

// Live counts behind the test controls.
std::atomic<int>& Direct3DCount();
std::atomic<int>& DeviceCount();

}  // namespace w32::soft3d
