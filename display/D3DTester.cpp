#include "display/D3DTester.h"

namespace Wexo {

void D3DTester::SetMemoryLimits(int minimumMb, int recommendedMb) {
  mMinVideoMemoryMb = minimumMb;
  mRecommendedVideoMemoryMb = recommendedMb;
}

void D3DTester::Run(w32::IDirectDraw7*, w32::HWND) {
  ++mRuns;
  mFirstTest = mRuns == 1;
  mFailureReason = "Direct3D renderer not available";
}

}  // namespace Wexo
