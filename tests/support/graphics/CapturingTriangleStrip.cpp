/*
 * Routes the installed strip function to the newest live instance through gCurrent, because a
 * static function has no object of its own. Instances nest: each one remembers the function and
 * the instance it displaced, so they must be destroyed in the reverse order of their creation.
 */
#include "tests/support/graphics/CapturingTriangleStrip.h"

#include <utility>

namespace Wexo::testing {

namespace {
CapturingTriangleStrip* gCurrent = nullptr;
}  // namespace

CapturingTriangleStrip::CapturingTriangleStrip()
    : mPrevious(SetTriangleStripFunction(&CapturingTriangleStrip::Capture)), mOuter(gCurrent) {
  gCurrent = this;
}

CapturingTriangleStrip::~CapturingTriangleStrip() {
  gCurrent = mOuter;
  SetTriangleStripFunction(mPrevious);
}

void CapturingTriangleStrip::Capture(const Rect& clip, const Color& colour,
                                     const TriangleVertex* vertices, int count,
                                     MemoryImage* texture, void* bits, int pitch, int format,
                                     bool bilinear, bool vertexColours) {
  if (gCurrent == nullptr) return;
  CapturedStrip strip;
  strip.mClip = clip;
  strip.mColor = colour;
  // The vertices are copied, but the texture and bits below stay plain pointers to the caller's
  // data.
  if (vertices != nullptr && count > 0) strip.mVertices.assign(vertices, vertices + count);
  strip.mTexture = texture;
  strip.mBits = bits;
  strip.mPitch = pitch;
  strip.mFormat = format;
  strip.mBilinear = bilinear;
  strip.mVertexColours = vertexColours;
  gCurrent->mStrips.push_back(std::move(strip));
}

}  // namespace Wexo::testing
