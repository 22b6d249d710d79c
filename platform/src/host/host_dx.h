#pragma once
// What the DirectDraw layer asks of the host beyond the window layer's calls.

namespace w32::host {

// The desktop's refresh rate in Hz as the desktop reports it; 0 when it does not know (the
// window layer's own answer falls back to 60 then). The null host answers its set rate.
int DesktopRefreshRate();

}  // namespace w32::host
