#pragma once
// Progress of a level load, as percentages for the level-loading screen. The map reader reports
// 10 to 89 and the level play screen the values around them; the screen listens once it exists.

namespace Wexo {

class LoadProgressListener {
 public:
  virtual ~LoadProgressListener() = default;
  // Called on the loading thread of the level (the main thread) with each new value; the
  // screen redraws from inside the call.
  virtual void OnLoadProgress(int value) = 0;
};

// The last value reported, kept across loads.
extern int LevelLoadProgress;
// Set by the level-loading screen while it exists; null otherwise.
extern LoadProgressListener* gLoadProgressListener;

// A value equal to the last one is dropped; any other is stored and handed to the listener.
void ReportLoadProgress(int value);

}  // namespace Wexo
