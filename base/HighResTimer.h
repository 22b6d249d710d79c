#pragma once
// An interval timer on the performance counter, in milliseconds. gHighResTimer is the one the
// frame-rate overlay uses.

#include <cstdint>

namespace Wexo {

class HighResTimer {
 public:
  void Start();
  // Fixes the duration; a timer that is not running keeps the one it has.
  void Stop();
  // The time since Start while running, else the duration fixed by Stop.
  double GetDuration();

 private:
  void Update();

  std::int64_t mStartCount = 0;
  bool mRunning = false;
  double mDuration = 0;
};

extern HighResTimer gHighResTimer;

}  // namespace Wexo
