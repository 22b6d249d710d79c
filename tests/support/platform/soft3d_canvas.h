#pragma once
// Targets and vertices for the tests that draw through the software rasterizer directly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/src/dx/soft3d/Soft3d.h"

namespace wexo_test {

using w32::soft3d::Target;
using w32::soft3d::TargetFormat;
using w32::soft3d::Vertex;

// A target of w x h pixels in bytes of its own, its rows packed.
struct PackedCanvas {
  PackedCanvas(int w, int h, TargetFormat f) {
    const int bpp = f == TargetFormat::X8R8G8B8 ? 4 : 2;
    bytes.assign(static_cast<std::size_t>(w * bpp) * h, 0);
    target.bits = bytes.data();
    target.pitch = w * bpp;
    target.width = w;
    target.height = h;
    target.format = f;
  }
  std::vector<std::uint8_t> bytes;
  Target target;
};

// A vertex at (x, y) with its diffuse colour and its first texture coordinates.
inline Vertex Corner(float x, float y, std::uint32_t diffuse = 0xFFFFFFFFu, float u = 0,
                     float v = 0) {
  Vertex out;
  out.x = x;
  out.y = y;
  out.diffuse = diffuse;
  out.uv[0][0] = u;
  out.uv[0][1] = v;
  return out;
}

// Draws the primitive into `fast` through the specialised spans and into `general` through the
// general span loop alone, which must give the same pixels.
inline void DrawBothWays(const Target& fast, const Target& general,
                         const w32::soft3d::PipelineState& state, w32::D3DPRIMITIVETYPE type,
                         const Vertex* vertices, int count) {
  w32::soft3d::UseGeneralSpansOnly(false);
  w32::soft3d::DrawPrimitive(fast, state, type, vertices, count);
  w32::soft3d::UseGeneralSpansOnly(true);
  w32::soft3d::DrawPrimitive(general, state, type, vertices, count);
  w32::soft3d::UseGeneralSpansOnly(false);
}

// A blend the device's specialised spans draw.
struct Blend {
  bool enable;
  w32::DWORD src, dest;
};
inline constexpr Blend kFastBlends[] = {{false, w32::D3DBLEND_ONE, w32::D3DBLEND_ZERO},
                                        {true, w32::D3DBLEND_SRCALPHA, w32::D3DBLEND_INVSRCALPHA},
                                        {true, w32::D3DBLEND_SRCALPHA, w32::D3DBLEND_ONE},
                                        {true, w32::D3DBLEND_ONE, w32::D3DBLEND_ONE},
                                        {true, w32::D3DBLEND_DESTCOLOR, w32::D3DBLEND_SRCCOLOR}};

}  // namespace wexo_test
