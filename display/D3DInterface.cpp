#include "display/D3DInterface.h"

namespace Wexo {

std::string gD3DLastError;

namespace {
constexpr char kNoRenderer[] = "Direct3D renderer not available";
}

void D3DInterface::Record(const char* call) {
  std::lock_guard guard(mCallsLock);
  mCalls.emplace_back(call);
}

std::vector<std::string> D3DInterface::Calls() const {
  std::lock_guard guard(mCallsLock);
  return mCalls;
}

bool D3DInterface::InitFromDisplay() {
  Record("InitFromDisplay");
  gD3DLastError = kNoRenderer;
  return false;
}

void D3DInterface::Cleanup() { Record("Cleanup"); }

void D3DInterface::EndScene() { Record("EndScene"); }

void D3DInterface::ReleaseImageTextures(MemoryImage*) { ++mReleaseImageTexturesCalls; }

bool D3DInterface::CopyTexturesToBits(MemoryImage*) {
  ++mCopyTexturesToBitsCalls;
  return false;
}

}  // namespace Wexo
