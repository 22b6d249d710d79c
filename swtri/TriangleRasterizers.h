#pragma once
// The table of triangle rasterizers and the switch that picks one. Each member is compiled for
// one combination of features and one destination format, so no feature is tested per pixel.
//
// Index = 32 x block + feature bits. Blocks: 0 for 32-bit A8R8G8B8 (format 0x8888 and any
// unknown code), 1 for 32-bit X8R8G8B8 (0x888, written with a top byte of 0xFF), 2 for 16-bit
// R5G6B5 (0x565), 3 for 16-bit X1R5G5B5 (0x555).

#include <cstdint>

#include "swtri/RasterRecords.h"

namespace Wexo {

constexpr int kTriangleRasterizerCount = 128;

// All null until InitTriangleRasterizerTable runs; written once, before anything is drawn.
extern TriangleRasterizer gTriangleRasterizers[kTriangleRasterizerCount];

void InitTriangleRasterizerTable();

// Draws one triangle with the entry for the flags and format; a null entry draws nothing.
// Each flag counts as set when its low byte is non-zero (the callers hand over byte-sized
// booleans).
void SelectTriangleRasterizer(int textured, int vertexColors, int modulate, int blend,
                              const RasterVertex* records, void* bits, std::uint32_t pitch,
                              const RasterTexture* texture, const RasterColor* colour,
                              int format, int bilinear);

// Floor of a 16.16 value: the low 16 bits cleared, for negative values too.
constexpr std::int32_t SoftwareFloor16(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFF0000u);
}

// The members, by name. Blocks 0 and 1 share RasterizeTexturedCopy and
// RasterizeTexturedBilinear; every other member serves one block.
void RasterizeTriangleNone(const RasterVertex*, void*, std::uint32_t, const RasterTexture*,
                           const RasterColor*);

#define WEXO_DECLARE_RASTERIZER(name)                                                   \
  void name(const RasterVertex* records, void* bits, std::uint32_t pitch,               \
            const RasterTexture* texture, const RasterColor* colour)

// Block 0 (A8R8G8B8) and the two members it shares with block 1.
WEXO_DECLARE_RASTERIZER(RasterizeVertexFill);
WEXO_DECLARE_RASTERIZER(RasterizeVertexFillModulated);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedCopy);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedModulate);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedModulateBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColor);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColorBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColorModulate);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColorModulateBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlend);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendModulate);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendModulateBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColor);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColorBilinear);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColorModulate);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColorModulateBilinear);

// Block 1 (X8R8G8B8).
WEXO_DECLARE_RASTERIZER(RasterizeVertexFill888);
WEXO_DECLARE_RASTERIZER(RasterizeVertexFillModulated888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedModulate888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedModulateBilinear888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColor888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColorBilinear888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColorModulate888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedVertexColorModulateBilinear888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlend888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendBilinear888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendModulate888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendModulateBilinear888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColor888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColorBilinear888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColorModulate888);
WEXO_DECLARE_RASTERIZER(RasterizeTexturedBlendVertexColorModulateBilinear888);

// Blocks 2 and 3 (R5G6B5, X1R5G5B5).
#define WEXO_DECLARE_RASTERIZER_16(stem) \
  WEXO_DECLARE_RASTERIZER(stem##565);    \
  WEXO_DECLARE_RASTERIZER(stem##555)

WEXO_DECLARE_RASTERIZER_16(RasterizeVertexColorFill);
WEXO_DECLARE_RASTERIZER_16(RasterizeVertexColorModulateFill);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedCopy);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedModulate);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedModulateBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedVertexColor);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedVertexColorBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedVertexColorModulate);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedVertexColorModulateBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlend);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendModulate);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendModulateBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendVertexColor);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendVertexColorBilinear);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendVertexColorModulate);
WEXO_DECLARE_RASTERIZER_16(RasterizeTexturedBlendVertexColorModulateBilinear);

#undef WEXO_DECLARE_RASTERIZER_16
#undef WEXO_DECLARE_RASTERIZER

}  // namespace Wexo
