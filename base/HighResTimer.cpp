/*
 * Measures intervals as the difference of two performance-counter readings.
 */
#include "base/HighResTimer.h"

#include "platform/w32/kernel.h"

namespace Wexo {

HighResTimer gHighResTimer;

void HighResTimer::Start() {
  mRunning = true;
  w32::LARGE_INTEGER count;
  w32::QueryPerformanceCounter(&count);
  mStartCount = count.QuadPart;
}

void HighResTimer::Update() {
  w32::LARGE_INTEGER now;
  w32::LARGE_INTEGER frequency;
  w32::QueryPerformanceCounter(&now);
  w32::QueryPerformanceFrequency(&frequency);
  // Without a usable frequency the earlier duration stays and nothing is divided by zero.
  if (frequency.QuadPart <= 0) return;
  // 5000 counts at 10,000,000 per second give 0.5 ms.
  mDuration = static_cast<double>(now.QuadPart - mStartCount) * 1000.0 /
              static_cast<double>(frequency.QuadPart);
}

void HighResTimer::Stop() {
  if (!mRunning) return;
  Update();
  mRunning = false;
}

double HighResTimer::GetDuration() {
  if (mRunning) Update();
  return mDuration;
}

}  // namespace Wexo
