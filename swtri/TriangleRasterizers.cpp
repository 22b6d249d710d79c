// The rasterizer members, instantiated from the frame and shaders of RasterizerFrame.h, the
// table that holds them and the selection.

#include "swtri/TriangleRasterizers.h"

#include "graphics/SoftwareTriangles.h"
#include "swtri/RasterizerFrame.h"

namespace Wexo {

// Turns a set of drawing features and a destination format into one ready-made triangle routine.
// The macros below stamp out one function per shader and target, InitTriangleRasterizerTable files
// their addresses in this array, and SelectTriangleRasterizer computes an index from its flags and
// format and calls what it finds there. The array is the only state the two share, so the init
// function has to run first; until then each slot is null and selecting draws nothing. Builder and
// selector must agree on the index layout, 32 slots per format with the feature flags in the low
// five bits.
TriangleRasterizer gTriangleRasterizers[kTriangleRasterizerCount] = {};

namespace {

using swtri_detail::Factor;
using swtri_detail::FillShader;
using swtri_detail::RasterizeTriangle;
using swtri_detail::Target555;
using swtri_detail::Target565;
using swtri_detail::Target888;
using swtri_detail::Target8888;
using swtri_detail::TexturedShader;

}  // namespace

// Has the same signature as the drawing members so that its address can fill table slots. The
// parameters stay unnamed because none is read, and the destination is left untouched.
void RasterizeTriangleNone(const RasterVertex*, void*, std::uint32_t, const RasterTexture*,
                           const RasterColor*) {}

// The shader type is taken as variadic arguments because the preprocessor splits at the commas
// inside a template argument list; __VA_ARGS__ joins the pieces again. Each expansion is an
// ordinary function with the table's signature, with the shader fixed at compile time and the five
// arguments passed through unchanged.
#define WEXO_DEFINE_RASTERIZER(name, ...)                                                      \
  void name(const RasterVertex* records, void* bits, std::uint32_t pitch,                      \
            const RasterTexture* texture, const RasterColor* colour) {                         \
    RasterizeTriangle<__VA_ARGS__>(records, bits, pitch, texture, colour);                     \
  }

// The textured members of one block, bits 0x08 (blend), 0x04/0x02 (colour source) and 0x01
// (bilinear). VERTEX_MODULATE is how the block combines vertex colours with the colour record.
#define WEXO_DEFINE_TEXTURED(prefix, suffix, Target, VERTEX_MODULATE)                             \
  WEXO_DEFINE_RASTERIZER(prefix##Modulate##suffix,                                                \
                         TexturedShader<Target, false, false, Factor::Color>)                     \
  WEXO_DEFINE_RASTERIZER(prefix##ModulateBilinear##suffix,                                        \
                         TexturedShader<Target, true, false, Factor::Color>)                      \
  WEXO_DEFINE_RASTERIZER(prefix##VertexColor##suffix,                                             \
                         TexturedShader<Target, false, false, Factor::Vertex>)                    \
  WEXO_DEFINE_RASTERIZER(prefix##VertexColorBilinear##suffix,                                     \
                         TexturedShader<Target, true, false, Factor::Vertex>)                     \
  WEXO_DEFINE_RASTERIZER(prefix##VertexColorModulate##suffix,                                     \
                         TexturedShader<Target, false, false, Factor::VERTEX_MODULATE>)           \
  WEXO_DEFINE_RASTERIZER(prefix##VertexColorModulateBilinear##suffix,                             \
                         TexturedShader<Target, true, false, Factor::VERTEX_MODULATE>)            \
  WEXO_DEFINE_RASTERIZER(prefix##Blend##suffix, TexturedShader<Target, false, true, Factor::None>) \
  WEXO_DEFINE_RASTERIZER(prefix##BlendBilinear##suffix,                                           \
                         TexturedShader<Target, true, true, Factor::None>)                        \
  WEXO_DEFINE_RASTERIZER(prefix##BlendModulate##suffix,                                           \
                         TexturedShader<Target, false, true, Factor::Color>)                      \
  WEXO_DEFINE_RASTERIZER(prefix##BlendModulateBilinear##suffix,                                   \
                         TexturedShader<Target, true, true, Factor::Color>)                       \
  WEXO_DEFINE_RASTERIZER(prefix##BlendVertexColor##suffix,                                        \
                         TexturedShader<Target, false, true, Factor::Vertex>)                     \
  WEXO_DEFINE_RASTERIZER(prefix##BlendVertexColorBilinear##suffix,                                \
                         TexturedShader<Target, true, true, Factor::Vertex>)

// Block 0 (A8R8G8B8); the copy and bilinear members serve block 1 as well, since both write
// an opaque word.
WEXO_DEFINE_RASTERIZER(RasterizeVertexFill, FillShader<Target8888, false>)
WEXO_DEFINE_RASTERIZER(RasterizeVertexFillModulated, FillShader<Target8888, true>)
WEXO_DEFINE_RASTERIZER(RasterizeTexturedCopy, TexturedShader<Target8888, false, false, Factor::None>)
WEXO_DEFINE_RASTERIZER(RasterizeTexturedBilinear,
                       TexturedShader<Target8888, true, false, Factor::None>)
WEXO_DEFINE_TEXTURED(RasterizeTextured, , Target8888, VertexColorOnce)
WEXO_DEFINE_RASTERIZER(RasterizeTexturedBlendVertexColorModulate,
                       TexturedShader<Target8888, false, true, Factor::VertexColorOnce>)
WEXO_DEFINE_RASTERIZER(RasterizeTexturedBlendVertexColorModulateBilinear,
                       TexturedShader<Target8888, true, true, Factor::VertexColorOnce>)

// Block 1 (X8R8G8B8). Its last two members apply the colour record twice, as the 16-bit
// blocks do.
WEXO_DEFINE_RASTERIZER(RasterizeVertexFill888, FillShader<Target888, false>)
WEXO_DEFINE_RASTERIZER(RasterizeVertexFillModulated888, FillShader<Target888, true>)
WEXO_DEFINE_TEXTURED(RasterizeTextured, 888, Target888, VertexColorOnce)
WEXO_DEFINE_RASTERIZER(RasterizeTexturedBlendVertexColorModulate888,
                       TexturedShader<Target888, false, true, Factor::VertexColorTwice>)
WEXO_DEFINE_RASTERIZER(RasterizeTexturedBlendVertexColorModulateBilinear888,
                       TexturedShader<Target888, true, true, Factor::VertexColorTwice>)

// Blocks 2 and 3 (R5G6B5, X1R5G5B5).
#define WEXO_DEFINE_BLOCK16(suffix, Target)                                                       \
  WEXO_DEFINE_RASTERIZER(RasterizeVertexColorFill##suffix, FillShader<Target, false>)            \
  WEXO_DEFINE_RASTERIZER(RasterizeVertexColorModulateFill##suffix, FillShader<Target, true>)     \
  WEXO_DEFINE_RASTERIZER(RasterizeTexturedCopy##suffix,                                          \
                         TexturedShader<Target, false, false, Factor::None>)                     \
  WEXO_DEFINE_RASTERIZER(RasterizeTexturedBilinear##suffix,                                      \
                         TexturedShader<Target, true, false, Factor::None>)                      \
  WEXO_DEFINE_TEXTURED(RasterizeTextured, suffix, Target, VertexColorTwice)                      \
  WEXO_DEFINE_RASTERIZER(RasterizeTexturedBlendVertexColorModulate##suffix,                      \
                         TexturedShader<Target, false, true, Factor::VertexColorTwice>)          \
  WEXO_DEFINE_RASTERIZER(RasterizeTexturedBlendVertexColorModulateBilinear##suffix,              \
                         TexturedShader<Target, true, true, Factor::VertexColorTwice>)

WEXO_DEFINE_BLOCK16(565, Target565)
WEXO_DEFINE_BLOCK16(555, Target555)

#undef WEXO_DEFINE_BLOCK16
#undef WEXO_DEFINE_TEXTURED
#undef WEXO_DEFINE_RASTERIZER

void InitTriangleRasterizerTable() {
  // Index order within a block: the 16 textured members from bit 0x10 on.
  struct Block {
    // Two members are enough for the untextured half of a block: the init loop spreads them over
    // the slots that have vertex colours, choosing by the modulate bit.
    TriangleRasterizer fill, fillModulated;
    // The position here is the low four bits of the table index, so element 12 (0x08 + 0x04) is
    // the blending, vertex-coloured member without modulation or bilinear filtering.
    TriangleRasterizer textured[16];
  };
// The order of this list is the index encoding: bilinear changes fastest, then modulate, then
// vertex colour, then blend. All entries have the same pointer type, so two swapped lines would
// still compile and would simply draw with the wrong shader. The copy and bilinear members are
// passed by name because blocks 0 and 1 use the same pair.
#define WEXO_TEXTURED_ROW(prefix, suffix, copy, bilinear)                                       \
  {copy,                                                                                        \
   bilinear,                                                                                    \
   prefix##Modulate##suffix,                                                                    \
   prefix##ModulateBilinear##suffix,                                                            \
   prefix##VertexColor##suffix,                                                                 \
   prefix##VertexColorBilinear##suffix,                                                         \
   prefix##VertexColorModulate##suffix,                                                         \
   prefix##VertexColorModulateBilinear##suffix,                                                 \
   prefix##Blend##suffix,                                                                       \
   prefix##BlendBilinear##suffix,                                                               \
   prefix##BlendModulate##suffix,                                                               \
   prefix##BlendModulateBilinear##suffix,                                                       \
   prefix##BlendVertexColor##suffix,                                                            \
   prefix##BlendVertexColorBilinear##suffix,                                                    \
   prefix##BlendVertexColorModulate##suffix,                                                    \
   prefix##BlendVertexColorModulateBilinear##suffix}
  // The rows must follow the order of the offsets added in SelectTriangleRasterizer: 0, 0x20,
  // 0x40, 0x60. The empty suffix in the first row pastes to nothing, which yields the plain member
  // names.
  const Block blocks[4] = {
      {RasterizeVertexFill, RasterizeVertexFillModulated,
       WEXO_TEXTURED_ROW(RasterizeTextured, , RasterizeTexturedCopy, RasterizeTexturedBilinear)},
      {RasterizeVertexFill888, RasterizeVertexFillModulated888,
       WEXO_TEXTURED_ROW(RasterizeTextured, 888, RasterizeTexturedCopy,
                         RasterizeTexturedBilinear)},
      {RasterizeVertexColorFill565, RasterizeVertexColorModulateFill565,
       WEXO_TEXTURED_ROW(RasterizeTextured, 565, RasterizeTexturedCopy565,
                         RasterizeTexturedBilinear565)},
      {RasterizeVertexColorFill555, RasterizeVertexColorModulateFill555,
       WEXO_TEXTURED_ROW(RasterizeTextured, 555, RasterizeTexturedCopy555,
                         RasterizeTexturedBilinear555)},
  };
#undef WEXO_TEXTURED_ROW
  // Four blocks of 32 fill all 128 slots, so no null entry remains afterwards. Running it again
  // stores the same values.
  for (int block = 0; block < 4; ++block) {
    // Block 2, for example, starts at slot 64, which is 0x40.
    TriangleRasterizer* entries = &gTriangleRasterizers[block * 32];
    const Block& b = blocks[block];
    // Covers the slots whose textured bit is clear, 0 to 15 of the block.
    for (int index = 0; index < 16; ++index) {
      // Untextured: blend and bilinear change nothing; without vertex colours nothing is drawn.
      if ((index & RASTER_VERTEX_COLORS) == 0) {
        // Reached for indices 0 to 3 and 8 to 11.
        entries[index] = RasterizeTriangleNone;
      } else {
        // Indices 4, 5, 12 and 13 get the plain fill; 6, 7, 14 and 15 get the modulated one.
        entries[index] = (index & RASTER_MODULATE) ? b.fillModulated : b.fill;
      }
    }
    // The upper half is copied straight across, since the row is already in index order.
    for (int index = 0; index < 16; ++index) entries[16 + index] = b.textured[index];
  }
}

// The records, destination and colour pointers are handed on unchecked, so they must suit the
// member chosen. The strip code calls this once per fan triangle, after rewriting records 1 and 2,
// and the selection is repeated each time.
void SelectTriangleRasterizer(int textured, int vertexColors, int modulate, int blend,
                              const RasterVertex* records, void* bits, std::uint32_t pitch,
                              const RasterTexture* texture, const RasterColor* colour,
                              int format, int bilinear) {
  // Only the low byte counts, so 1 and 0xFF are set while 0x100 is clear.
  auto set = [](int flag) { return (flag & 0xFF) != 0; };
  // The five bits give 0 to 31. Textured, blend and vertex colours make 0x10 + 0x08 + 0x04 = 0x1C.
  int index = (set(textured) ? RASTER_TEXTURED : 0) | (set(blend) ? RASTER_BLEND : 0) |
              (set(vertexColors) ? RASTER_VERTEX_COLORS : 0) |
              (set(modulate) ? RASTER_MODULATE : 0) | (set(bilinear) ? RASTER_BILINEAR : 0);
  // Every other code, 0x8888 included, draws 32-bit A8R8G8B8.
  if (format == kPixelFormatRGB888) {
    // Adding is as good as combining bits here, because the features never reach bit 0x20.
    index += 0x20;
  } else if (format == kPixelFormatRGB565) {
    // With the features at 0x1C this gives 0x5C, slot 92: block 2, textured element 12.
    index += 0x40;
  } else if (format == kPixelFormatRGB555) {
    // The largest index is 0x60 + 0x1F = 127, the last slot, so no range check is needed.
    index += 0x60;
  }
  const TriangleRasterizer entry = gTriangleRasterizers[index];
  // The null test matters only before the table is filled; afterwards combinations that draw
  // nothing hold RasterizeTriangleNone instead.
  if (entry != nullptr) entry(records, bits, pitch, texture, colour);
}

}  // namespace Wexo
