#pragma once
// The Direct3D renderer's face towards the display. Until the renderer exists it cannot be set
// up: the display keeps 3D off, and every call is recorded so the display's routes can be
// checked.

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

  DDInterface* mDDInterface;
  std::vector<std::string> mCalls;
};

}  // namespace Wexo
