#include "display/D3DInterface.h"

#include "display/D3DTester.h"

namespace Wexo {

std::string gD3DLastError;

namespace {
constexpr char kNoRenderer[] = "Direct3D renderer not available";
}

bool D3DInterface::InitFromDisplay() {
  mCalls.emplace_back("InitFromDisplay");
  gD3DLastError = kNoRenderer;
  return false;
}

void D3DInterface::Cleanup() { mCalls.emplace_back("Cleanup"); }

void D3DInterface::EndScene() { mCalls.emplace_back("EndScene"); }

void D3DInterface::ReleaseImageTextures(MemoryImage*) {
  mCalls.emplace_back("ReleaseImageTextures");
}

bool D3DInterface::CopyTexturesToBits(MemoryImage*) {
  mCalls.emplace_back("CopyTexturesToBits");
  return false;
}

void D3DTester::SetMemoryLimits(int minimumMb, int recommendedMb) {
  mMinVideoMemoryMb = minimumMb;
  mRecommendedVideoMemoryMb = recommendedMb;
}

void D3DTester::Run(w32::IDirectDraw7*, w32::HWND) {
  ++mRuns;
  mFirstTest = mRuns == 1;
  mFailureReason = kNoRenderer;
}

}  // namespace Wexo
