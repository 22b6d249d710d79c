#pragma once
// The seam between the memory images and the software triangle rasterizer. The rasterizer
// reads its texture as a MemoryImage, so the drawing layer cannot link to it; instead the
// application installs the rasterizer's strip function here once, before anything is drawn.
// While none is installed, strips are dropped.

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

class MemoryImage;

// Destination pixel formats of the strip function, the display's blitters and the memory
// images' matrix and triangle paints.
constexpr int kPixelFormatARGB8888 = 0x8888;  // 32-bit ARGB
constexpr int kPixelFormatRGB888 = 0x888;     // 32-bit, known to be opaque
constexpr int kPixelFormatRGB565 = 0x565;     // 16-bit
constexpr int kPixelFormatRGB555 = 0x555;     // 16-bit, top bit unused

// Draws the count - 2 triangles of a strip (vertices i - 2, i - 1, i) into bits, whose rows are
// pitch bytes apart, clipped to the inclusive pixel range of clip, textured from texture when
// it is not null, modulated by colour unless it is white and by the vertex colours when
// vertexColours is set. Fewer than 3 vertices draw nothing.
using TriangleStripFunction = void (*)(const Rect& clip, const Color& colour,
                                       const TriangleVertex* vertices, int count,
                                       MemoryImage* texture, void* bits, int pitch, int format,
                                       bool bilinear, bool vertexColours);

// Installs the strip function (null uninstalls it) and answers the one installed before.
// Main thread only, like all drawing.
TriangleStripFunction SetTriangleStripFunction(TriangleStripFunction function);
TriangleStripFunction GetTriangleStripFunction();

// Hands one strip to the installed function; nothing happens while none is installed.
void DrawTriangleStrip(const Rect& clip, const Color& colour, const TriangleVertex* vertices,
                       int count, MemoryImage* texture, void* bits, int pitch, int format,
                       bool bilinear, bool vertexColours);

}  // namespace Wexo
