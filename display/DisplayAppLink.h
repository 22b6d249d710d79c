#pragma once
// What the display needs of the application, which lives above it: the settings it reads and
// the flags it writes back. The application implements it.

#include <string>

#include "graphics/ImageHost.h"
#include "base/ReducedFraction.h"

namespace Wexo {

class DisplayAppLink : public ImageHost {
 public:
  // Size of the drawing area and the bits per pixel asked of a full-screen mode.
  virtual int DisplayWidth() = 0;
  virtual int DisplayHeight() = 0;
  virtual int DisplayColorDepth() = 0;
  virtual ReducedFraction DisplayAspect() = 0;
  virtual int MinVideoMemoryMb() = 0;
  virtual int RecommendedVideoMemoryMb() = 0;
  virtual bool AllowPageFlip() = 0;
  virtual bool SystemDialogShown() = 0;
  virtual bool WaitForVSync() = 0;
  // Whether the 3D choice came from the stored settings (the 3D test then checks it).
  virtual bool Hardware3DFromSettings() = 0;
  // Whether the 3D test may turn 3D on by itself.
  virtual bool AutoDetect3D() { return false; }
  // A demo is being played back: the 3D test takes its results from it.
  virtual bool PlayingDemo() { return false; }
  // The application's key below "SOFTWARE\\" of the current user; empty: nothing is stored.
  virtual std::string RegistryKey() { return {}; }
  // The refresh rate could not be read or lies outside 60 to 100 Hz.
  virtual void SetVSyncBroken(bool broken) = 0;
  virtual bool StoreSettingString(const std::string& name, const std::string& text) = 0;
  // The main window is minimized on the screen: nothing is drawn through the 3D renderer.
  virtual bool IsMinimized() { return false; }
  // Passes a value through the demo stream (recorded, replayed, or left alone).
  virtual void RecordOrReplayString(std::string& text) = 0;
  virtual void RecordOrReplayBool(bool& flag) = 0;
};

}  // namespace Wexo
