#pragma once
// Developer tools: the playback dialogs ("Jump To Time", "Marker List"), the state of the corner
// overlays (frame rate, mouse position, demo time left), and the naming and sampling rules of the
// screenshot and the image dump. The screenshot, the dump, the overlays and the video statistics
// themselves are operations of the application, which owns the images they read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/dev_dialogs.h"

namespace Wexo {

class DDImage;
class DemoRecorder;
class Font;
class WexoAppBase;

// The overlays' pictures, fonts and frame counter; made at first use, kept until the display
// goes. The texts last drawn are kept beside their pictures.
struct DevOverlayState {
  DevOverlayState() = default;
  ~DevOverlayState();
  DevOverlayState(const DevOverlayState&) = delete;
  DevOverlayState& operator=(const DevOverlayState&) = delete;

  // Shared by the frame-rate and the mouse-position overlay.
  DDImage* cornerImage = nullptr;
  DDImage* demoTimeImage = nullptr;
  Font* fpsFont = nullptr;
  Font* mouseFont = nullptr;
  Font* demoTimeFont = nullptr;
  std::string cornerText;
  std::string demoTimeText;

  int framesCounted = 0;
  int framesPerSecond = 0;
  bool timerStarted = false;
  bool demoTimeDrawn = false;
  std::uint32_t demoTimeTick = 0;
};

// A message box of a developer tool. During playback it leaves the replayed key table and held
// buttons alone and only re-synchronises the timing.
void ShowDeveloperBox(WexoAppBase& app, const std::string& text, const std::string& caption);

// "image" + number + ".png", the prefix in any letter case; the number, or -1 for any other
// name and for numbers beyond int (which could never be followed by a next one).
int ScreenshotNumber(const std::string& fileName);

// The thumbnail's source position for position `index` of 64 across a side of `size`.
int ThumbnailSource(int index, int size);

// Colon-separated numbers, each step multiplying by 60 and adding the next ("1:30" is 90,
// "1:0:0" an hour); every number read as atoi reads it. Saturates at the 64-bit limits.
std::int64_t ParseJumpSeconds(const std::string& text);

// The update `seconds` (plus one) before the end of the recording, within int.
int JumpTargetForSeconds(int totalUpdates, std::int64_t seconds, int periodMs);

// "hh:mm:ss" of a time in ms; a time past the end shows 00:00:00.
std::string FormatDemoTime(std::int64_t milliseconds);

// The "Marker List" entries: each marker still ahead, as "name (hh:mm:ss)" with the time from it
// to the end of the recording, carrying its update.
std::vector<plat::DevListEntry> DemoMarkerEntries(const WexoAppBase& app, const DemoRecorder& recorder);

// The dialogs; each returns its result, or -1 when it cannot be shown.
int ShowDemoJumpDialog(WexoAppBase& app, DemoRecorder& recorder);
int ShowDemoMarkerList(WexoAppBase& app, DemoRecorder& recorder);

}  // namespace Wexo
