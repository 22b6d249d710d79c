#pragma once
// The 3D hardware test's outcome: why 3D cannot be used, a warning that it may not work well
// (both empty when fine), and whether the stored 3D choice is to be forgotten. Until the
// Direct3D renderer exists the test finds no renderer.

#include <string>

#include "platform/dx/ddraw.h"

namespace Wexo {

class D3DTester {
 public:
  void SetMemoryLimits(int minimumMb, int recommendedMb);
  // Tests the card behind the DirectDraw object in the window.
  void Run(w32::IDirectDraw7* dd, w32::HWND window);

  std::string mFailureReason;
  std::string mWarning;
  bool mEraseIs3DSetting = false;
  // The result comes from this run, not from a cached earlier one.
  bool mFirstTest = false;
  int mMinVideoMemoryMb = 6;
  int mRecommendedVideoMemoryMb = 14;
  int mRuns = 0;
};

}  // namespace Wexo
