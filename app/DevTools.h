#pragma once
// Developer tools of demo playback: the "Jump To Time" and "Marker List" dialogs and the demo
// time text.

#include <cstdint>
#include <string>

namespace Wexo {

class DemoRecorder;
class WexoAppBase;

// Colon-separated numbers, each step multiplying by 60 and adding the next ("1:30" is 90,
// "1:0:0" an hour); every number read as atoi reads it. Saturates at the 64-bit limits.
std::int64_t ParseJumpSeconds(const std::string& text);

// The update `seconds` (plus one) before the end of the recording, within int.
int JumpTargetForSeconds(int totalUpdates, std::int64_t seconds, int periodMs);

// "hh:mm:ss" of a time in ms; a time past the end shows 00:00:00.
std::string FormatDemoTime(std::int64_t milliseconds);

// The dialogs; each returns its result, or -1 when it cannot be shown.
int ShowDemoJumpDialog(WexoAppBase& app, DemoRecorder& recorder);
int ShowDemoMarkerList(WexoAppBase& app, DemoRecorder& recorder);

}  // namespace Wexo
