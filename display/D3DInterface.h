#pragma once
// The Direct3D renderer's face towards the display. Until the renderer exists it cannot be set
// up: the display keeps 3D off, and every call is recorded so the display's routes can be
// checked.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Wexo {

class DDInterface;
class MemoryImage;

// The renderer's text for its last failure.
extern std::string gD3DLastError;

class D3DInterface {
 public:
  explicit D3DInterface(DDInterface* display) : mDDInterface(display) {}

  bool InitFromDisplay();
  void Cleanup();
  void EndScene();
  void ReleaseImageTextures(MemoryImage* image);
  bool CopyTexturesToBits(MemoryImage* image);

  // The set-up, clean-up and scene calls, in order.
  std::vector<std::string> Calls() const;

  DDInterface* mDDInterface;
  // Images leave from any thread, so these two are only counted.
  std::atomic<int> mReleaseImageTexturesCalls{0};
  std::atomic<int> mCopyTexturesToBitsCalls{0};

 private:
  void Record(const char* call);

  mutable std::mutex mCallsLock;
  std::vector<std::string> mCalls;
};

}  // namespace Wexo
