/*
 * Holds a single process-wide function pointer, null at start, and forwards each strip to it with
 * the arguments unchanged. The pointer has no lock, so installing and drawing must stay on one
 * thread.
 */
#include "graphics/SoftwareTriangles.h"

namespace Wexo {

namespace {
TriangleStripFunction gTriangleStripFunction = nullptr;
}  // namespace

// The returned pointer can be passed back in later to restore the earlier function.
TriangleStripFunction SetTriangleStripFunction(TriangleStripFunction function) {
  const TriangleStripFunction previous = gTriangleStripFunction;
  gTriangleStripFunction = function;
  return previous;
}

TriangleStripFunction GetTriangleStripFunction() { return gTriangleStripFunction; }

void DrawTriangleStrip(const Rect& clip, const Color& colour, const TriangleVertex* vertices,
                       int count, MemoryImage* texture, void* bits, int pitch, int format,
                       bool bilinear, bool vertexColours) {
  if (gTriangleStripFunction == nullptr) return;
  gTriangleStripFunction(clip, colour, vertices, count, texture, bits, pitch, format, bilinear,
                         vertexColours);
}

}  // namespace Wexo
