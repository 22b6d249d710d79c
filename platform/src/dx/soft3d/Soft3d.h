#pragma once
// The software rasterizer under our Direct3D 7 device. It knows nothing of COM objects: it
// draws pre-transformed vertices into a plain pixel target with a snapshot of the device states
// and A8R8G8B8 sampling copies of the bound textures. Everything past the float clipping of a
// primitive is integer arithmetic, so the same input gives the same pixels on every build.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dx/d3d7.h"

namespace w32::soft3d {

enum class TargetFormat { X8R8G8B8, R5G6B5, X1R5G5B5 };

// The pixels a primitive lands in. pitch is in bytes.
struct Target {
  std::uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  TargetFormat format = TargetFormat::X8R8G8B8;
};

// Half-open pixel rectangle.
struct Rect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// A texture expanded to 0xAARRGGBB texels, rows of `width` texels.
struct Texture {
  const std::uint32_t* texels = nullptr;
  int width = 0;
  int height = 0;
  // Every texel's alpha is 255 (see Opaque), so every sample's is: an alpha blend of it with an
  // opaque colour is a plain write. False is always safe.
  bool opaque = false;
};

// Whether all `count` texels have alpha 255.
bool Opaque(const std::uint32_t* texels, std::size_t count);

struct Stage {
  DWORD colorOp = D3DTOP_DISABLE;
  DWORD colorArg1 = D3DTA_TEXTURE;
  DWORD colorArg2 = D3DTA_CURRENT;
  DWORD alphaOp = D3DTOP_DISABLE;
  DWORD alphaArg1 = D3DTA_TEXTURE;
  DWORD alphaArg2 = D3DTA_CURRENT;
  DWORD texCoordIndex = 0;
  DWORD addressU = D3DTADDRESS_WRAP;
  DWORD addressV = D3DTADDRESS_WRAP;
  DWORD magFilter = D3DTFG_POINT;
  DWORD minFilter = D3DTFN_POINT;
  const Texture* texture = nullptr;
};

constexpr int kStages = 2;

// What a draw reads of the device.
struct PipelineState {
  Stage stages[kStages];
  bool blendEnable = false;
  DWORD srcBlend = D3DBLEND_ONE;
  DWORD destBlend = D3DBLEND_ZERO;
  bool specularEnable = false;
  DWORD cullMode = D3DCULL_CCW;
  DWORD textureFactor = 0xFFFFFFFFu;
  // Viewport and target already intersected.
  Rect clip;
};

// One vertex of any of the three layouts.
struct Vertex {
  float x = 0;
  float y = 0;
  std::uint32_t diffuse = 0xFFFFFFFFu;
  std::uint32_t specular = 0;
  float uv[kStages][2] = {{0, 0}, {0, 0}};
};

// Bytes per vertex of a layout, 0 for one the device does not draw.
int VertexStride(DWORD fvf);
// Reads vertex `index` of a layout the device draws.
Vertex ReadVertex(DWORD fvf, const void* vertices, int index);

// Draws a primitive; a count that does not fit the type ignores the extra vertices. Returns
// false for a primitive type the device does not draw.
bool DrawPrimitive(const Target& target, const PipelineState& state, D3DPRIMITIVETYPE type,
                   const Vertex* vertices, int count);

void DrawTriangle(const Target& target, const PipelineState& state, const Vertex& a,
                  const Vertex& b, const Vertex& c);
void DrawLine(const Target& target, const PipelineState& state, const Vertex& a,
              const Vertex& b);

// Fills `rect` (cut to the target) with an 0xAARRGGBB colour converted to the target's format.
void Fill(const Target& target, Rect rect, std::uint32_t argb);

// Reading and writing one target pixel as 0xAARRGGBB (written with the target's rules: alpha
// 0xFF for 32 bits, channels truncated for 16 bits; read back by bit replication).
std::uint32_t ReadPixel(const Target& target, int x, int y);
void WritePixel(const Target& target, int x, int y, std::uint32_t argb);

// Tests: draw every pixel through the general span loop, not the specialised ones that must give
// the same pixels.
void UseGeneralSpansOnly(bool on);
// Tests: draw four-corner strips with sides along the axes as their two triangles, not as one
// rectangle, which must give the same pixels.
void DrawQuadsAsTriangles(bool on);

// Whether the spans run their four-pixel loops (the processor has AVX2); else they run the loops
// every x86-64 processor has, which give the same pixels with more instructions.
bool FourPixelLoops();
// The instruction counter, before the first span is drawn: the spans run the loops of a
// processor without AVX2 for the rest of the run. The choice is made once, so that the loops'
// test of it costs what it always did.
void UsePortableLoopsOnly();

// x.y/255 rounded to nearest, for 8-bit x and y.
inline std::uint32_t Mul8(std::uint32_t x, std::uint32_t y) {
  std::uint32_t t = x * y + 128u;
  return (t + (t >> 8)) >> 8;
}

// Expands `height` rows of a texture in `format` (A8R8G8B8 and any other RGB mask layout of 8,
// 16 or 32 bits, or 8-bit palette indices through `palette`) into `out`. Channels narrower than
// 8 bits are widened by bit replication; no alpha mask gives alpha 255; palette entries give
// their peFlags as alpha. False for a layout it cannot read.
bool ExpandTexture(const DDPIXELFORMAT& format, const std::uint8_t* bits, int pitch, int width,
                   int height, const PALETTEENTRY* palette, std::vector<std::uint32_t>& out);

}  // namespace w32::soft3d
