#pragma once
// Vertex records of the triangle operations. Their layout is part of the interface with the
// rasterizer and the hardware renderer, so sizes and offsets are fixed.

#include <cstddef>
#include <cstdint>

namespace Wexo {

// Position in destination pixels, texture coordinates 0-1 of the source image, and an ARGB
// colour where 0 means "no vertex colour".
struct TriangleVertex {
  float mX = 0;
  float mY = 0;
  float mU = 0;
  float mV = 0;
  std::uint32_t mColor = 0;
};

// As TriangleVertex, with a second colour word the renderer hands to the device (added to the
// texel).
struct QuadVertex {
  float mX = 0;
  float mY = 0;
  float mU = 0;
  float mV = 0;
  std::uint32_t mColor = 0;
  std::uint32_t mSpecular = 0;
};

// QuadVertex with the coordinates into a second texture, used unchanged by the renderer.
struct QuadVertex2 {
  float mX = 0;
  float mY = 0;
  float mU = 0;
  float mV = 0;
  std::uint32_t mColor = 0;
  std::uint32_t mSpecular = 0;
  float mSU = 0;
  float mSV = 0;
};

static_assert(sizeof(TriangleVertex) == 20 && offsetof(TriangleVertex, mU) == 8 &&
              offsetof(TriangleVertex, mColor) == 16);
static_assert(sizeof(QuadVertex) == 24 && offsetof(QuadVertex, mColor) == 16 &&
              offsetof(QuadVertex, mSpecular) == 20);
static_assert(sizeof(QuadVertex2) == 32 && offsetof(QuadVertex2, mSpecular) == 20 &&
              offsetof(QuadVertex2, mSU) == 24 && offsetof(QuadVertex2, mSV) == 28);

}  // namespace Wexo
