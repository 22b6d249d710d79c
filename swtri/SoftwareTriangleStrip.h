#pragma once
// The software path for textured, vertex-coloured and colour-modulated triangle strips: each
// strip triangle is clipped in float against the clip rectangle, turned into 16.16 records and
// drawn as a fan through the rasterizer table.

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

class MemoryImage;

// Draws the count - 2 triangles of the strip (every second one with its last two corners
// swapped, so that all keep the strip's winding) into bits, whose rows are pitch bytes apart
// and whose pixels have the format code (0x8888, 0x888, 0x565 or 0x555). The clip rectangle
// must lie inside the destination. Main thread only: the table is read without a lock.
void DrawTriangleStripSoftware(const Rect& clip, const Color& colour,
                               const TriangleVertex* vertices, int count, MemoryImage* texture,
                               void* bits, int pitch, int format, bool bilinear,
                               bool vertexColours);

}  // namespace Wexo
