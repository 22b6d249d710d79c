#pragma once
// The display adapter the layer reports: its identity (DirectDraw's device identifier and the
// Direct3D 8 probe give the same one) and its video memory, with the test overrides applied.

#include <cstddef>
#include <string>

#include "platform/dx/ddraw.h"
#include "platform/testing/faults_display.h"

namespace w32::dx {

// The identity answered now: the latest DeviceIdentity override, else the layer's own.
testing::AdapterIdentity CurrentAdapterIdentity();

// Copies `text` into a fixed field of `size` bytes, terminated when it fits with room to spare;
// a text of `size` bytes or more fills the field without a terminator.
void CopyIdentityText(const std::string& text, char* field, std::size_t size);

// The video memory answered now, in bytes.
void VideoMemory(DWORD* total, DWORD* free);

}  // namespace w32::dx
