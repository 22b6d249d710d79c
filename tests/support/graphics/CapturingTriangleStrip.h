#pragma once
// Stands in for the software triangle rasterizer: while an instance lives it is the installed
// strip function, and it keeps a copy of every call's arguments and vertices.

#include <vector>

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "graphics/SoftwareTriangles.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {
class MemoryImage;
}

namespace Wexo::testing {

struct CapturedStrip {
  Rect mClip;
  Color mColor;
  std::vector<TriangleVertex> mVertices;
  MemoryImage* mTexture = nullptr;
  void* mBits = nullptr;
  int mPitch = 0;
  int mFormat = 0;
  bool mBilinear = false;
  bool mVertexColours = false;
};

class CapturingTriangleStrip {
 public:
  CapturingTriangleStrip();
  ~CapturingTriangleStrip();
  CapturingTriangleStrip(const CapturingTriangleStrip&) = delete;
  CapturingTriangleStrip& operator=(const CapturingTriangleStrip&) = delete;

  std::vector<CapturedStrip> mStrips;

 private:
  static void Capture(const Rect& clip, const Color& colour, const TriangleVertex* vertices,
                      int count, MemoryImage* texture, void* bits, int pitch, int format,
                      bool bilinear, bool vertexColours);
  TriangleStripFunction mPrevious;
  CapturingTriangleStrip* mOuter;
};

}  // namespace Wexo::testing
