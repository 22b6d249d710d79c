// The rasterizer members: worked pixel values (run through the members and through the
// reference model alike), coverage and the fill rule, bit-exact agreement with the reference
// over random triangles, and the table with its selection.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "swtri/TriangleRasterizers.h"
#include "tests/swtri/RasterReference.h"
#include "tests/swtri/RasterTestSupport.h"

namespace Wexo {
namespace {

using reference::Format;
using testing_swtri::BlockOf;
using testing_swtri::Canvas;
using testing_swtri::Fx;
using testing_swtri::SavedRasterizerTable;
using testing_swtri::Texture;
using testing_swtri::Vertex;

class Rasterizers : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, not before each one. A test that overwrites table
  // entries therefore has to restore them, which SavedRasterizerTable does.
  static void SetUpTestSuite() { InitTriangleRasterizerTable(); }
};

// Draws with the table entry, or with the reference model of the same entry.
void DrawEntry(bool useReference, Format format, int index, Canvas& canvas,
               const RasterVertex* tri, const RasterTexture& texture,
               const RasterColor& colour) {
  // The table gives each format 32 consecutive entries, so index 18 of k565 is entry 2 * 32 + 18 =
  // 82. The reference takes the format and the index within the block separately.
  if (useReference) {
    reference::Draw({format, index}, tri, canvas.Bits(), canvas.pitch, &texture, &colour);
  } else {
    gTriangleRasterizers[BlockOf(format) * 32 + index](tri, canvas.Bits(), canvas.pitch,
                                                       &texture, &colour);
  }
}

// ---- One pixel under a triangle that covers it, every field constant ----

struct PixelCase {
  const char* name;
  Format format;
  int index;
  std::vector<std::uint32_t> texels;  // a 1-wide texture unless width is given
  // In texels, not normalised: 0.5 is the centre of the first column or row.
  double u, v;
  RasterColor colour;  // a, r, g, b
  std::int32_t vertexA, vertexR, vertexG, vertexB;  // raw 8.16 fields
  std::uint32_t dest;
  std::uint32_t expected;
  // Last, so that initialisers may leave it out; the height follows from the number of texels
  // divided by it.
  int width = 1;
};

constexpr std::int32_t C16(int c) { return c << 16; }

// The index is a sum of bits: 16 textured, 8 blend, 4 vertex colours, 2 modulate, 1 bilinear, so
// 30 is all but bilinear. The expected values are literals and check the reference as well as the
// members. For half red over blue in 565, alpha 128 gives red 255 * 128 / 256 = 127, packed as 15,
// and a destination factor of 31 - 16 = 15, so blue becomes 31 * 15 >> 5 = 14.
const PixelCase kPixelCases[] = {
    // Packing.
    {"white 565", Format::k565, 16, {0xFFFFFFFF}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0, 0xFFFF},
    {"white 555", Format::k555, 16, {0xFFFFFFFF}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0, 0x7FFF},
    {"grey 565", Format::k565, 16, {0xFF808080}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0, (16u << 11) | (32 << 5) | 16},
    {"grey 555", Format::k555, 16, {0xFF808080}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0, (16u << 10) | (16 << 5) | 16},
    {"clear red copied", Format::k565, 16, {0x00FF0000}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0x1234, 0xF800},
    {"index past count is black", Format::k565, 16, {0xFFFFFFFF}, 1.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0x1234, 0x0000},
    {"u of W reads the next row", Format::k565, 16, {0xFF000000, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0}, 4.0, 0.0, {255, 255, 255, 255}, 0, 0, 0, 0, 0, 0xFFFF, 4},
    // Colour alpha on the opaque 16-bit members.
    {"alpha 241 stored", Format::k565, 18, {0xFFFFFFFF}, 0.5, 0.5, {241, 255, 255, 255}, 0, 0, 0, 0, 0x001F, 0xFFFF},
    {"alpha 240 blends with 239", Format::k565, 18, {0xFFFFFFFF}, 0.5, 0.5, {240, 255, 255, 255}, 0, 0, 0, 0, 0, 0xEF7D},
    {"alpha 0 only scales 565", Format::k565, 18, {0xFFFFFFFF}, 0.5, 0.5, {0, 255, 255, 255}, 0, 0, 0, 0, 0xFFFF, (30u << 11) | (61 << 5) | 30},
    {"alpha 0 only scales 555", Format::k555, 18, {0xFFFFFFFF}, 0.5, 0.5, {0, 255, 255, 255}, 0, 0, 0, 0, 0x7FFF, (30u << 10) | (30 << 5) | 30},
    {"white x half red over blue", Format::k565, 18, {0xFFFFFFFF}, 0.5, 0.5, {128, 255, 0, 0}, 0, 0, 0, 0, 0x001F, (15u << 11) | 15},
    // 16-bit fills: raw 8.16 alpha thresholds.
    {"fill alpha 8.0 skips", Format::k565, 4, {}, 0, 0, {}, 0x80000, C16(255), C16(255), C16(255), 0x1234, 0x1234},
    {"fill just above 8.0 blends with 8", Format::k565, 4, {}, 0, 0, {}, 0x80001, C16(255), C16(255), C16(255), 0xFFFF, (29u << 11) | (60 << 5) | 29},
    {"fill 240.0 blends", Format::k565, 4, {}, 0, 0, {}, 0xF00000, C16(255), C16(255), C16(255), 0, (29u << 11) | (59 << 5) | 29},
    {"fill above 240.0 stored", Format::k565, 4, {}, 0, 0, {}, 0xF00001, C16(255), C16(255), C16(255), 0, 0xFFFF},
    // Bilinear at the texture's corner: only texel 0, weight 0x4001, contributes 63/256.
    {"bilinear corner", Format::k565, 17, {0xFFFFFFFF}, 0.0, 0.0, {255, 255, 255, 255}, 0, 0, 0, 0, 0, (7u << 11) | (15 << 5) | 7},
    // Blended 16-bit members.
    {"texel alpha 8 skipped", Format::k565, 24, {0x08FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x001F, 0x001F},
    {"texel alpha 9 blends", Format::k565, 24, {0x09FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x001F, (1u << 11) | 29},
    {"texel alpha 239 blends", Format::k565, 24, {0xEFFF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x001F, (29u << 11) | 1},
    {"texel alpha 240 stored", Format::k565, 24, {0xF0FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x001F, 0xF800},
    {"Ca 255 texel 240 blends", Format::k565, 26, {0xF0FFFFFF}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0, 0xEF7D},
    {"Ca 255 texel 255 stored", Format::k565, 26, {0xFFFFFFFF}, 0.5, 0.5, {255, 255, 255, 255}, 0, 0, 0, 0, 0, 0xFFFF},
    {"half red over blue 565", Format::k565, 24, {0x80FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x001F, (15u << 11) | 14},
    {"half red over blue 555", Format::k555, 24, {0x80FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x001F, (15u << 10) | 14},
    {"555 clears bit 15", Format::k555, 24, {0x80FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x801F, (15u << 10) | 14},
    {"555 skipped keeps bit 15", Format::k555, 24, {0x08FF0000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x801F, 0x801F},
    {"A 9 weighs 30", Format::k565, 24, {0x09000000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0xFFFF, (29u << 11) | (59 << 5) | 29},
    {"A 15 weighs 30", Format::k565, 24, {0x0F000000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0xFFFF, (29u << 11) | (59 << 5) | 29},
    {"A 16 weighs 29", Format::k565, 24, {0x10000000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0xFFFF, (28u << 11) | (57 << 5) | 28},
    {"A 23 weighs 29", Format::k565, 24, {0x17000000}, 0.5, 0.5, {}, 0, 0, 0, 0, 0xFFFF, (28u << 11) | (57 << 5) | 28},
    // The colour record applied twice: 255 and 255 combine to 253.
    {"entry 62 example", Format::k888, 30, {0x80FF0000}, 0.5, 0.5, {255, 255, 0, 0}, C16(255), C16(255), 0, 0, 0x000000FF, 0xFF7C0080},
    {"entry 62 alpha 0 scales", Format::k888, 30, {0x80FF0000}, 0.5, 0.5, {0, 255, 0, 0}, C16(255), C16(255), 0, 0, 0x00FF01FF, 0xFFFE00FE},
    // 32-bit blends.
    {"over clear with k 128", Format::k8888, 24, {0x80C86433}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x00000000, 0x7FC86432},
    {"k 0 over clear keeps", Format::k8888, 18, {0xFFFFFFFF}, 0.5, 0.5, {0, 255, 255, 255}, 0, 0, 0, 0, 0x00123456, 0x00123456},
    {"k 0 from alpha 1 keeps", Format::k8888, 18, {0xFFFFFFFF}, 0.5, 0.5, {1, 255, 255, 255}, 0, 0, 0, 0, 0x00123456, 0x00123456},
    {"888 ignores clear dest alpha", Format::k888, 24, {0x80C86432}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x00FFFFFF, 0xFFE2B097},
    {"888 ignores opaque dest alpha", Format::k888, 24, {0x80C86432}, 0.5, 0.5, {}, 0, 0, 0, 0, 0x80FFFFFF, 0xFFE2B097},
    {"modulate 241 opaque", Format::k8888, 18, {0xFFFFFFFF}, 0.5, 0.5, {241, 255, 255, 255}, 0, 0, 0, 0, 0, 0xFFFEFEFE},
    {"modulate 240 blends with 239", Format::k8888, 18, {0xFFFFFFFF}, 0.5, 0.5, {240, 255, 255, 255}, 0, 0, 0, 0, 0xFF000000, 0xFFEDEDED},
    {"32-bit fill 8.0 skips", Format::k888, 4, {}, 0, 0, {}, 0x80000, C16(255), C16(255), C16(255), 0x12345678, 0x12345678},
    {"32-bit fill blends with 8", Format::k888, 4, {}, 0, 0, {}, 0x80001, C16(255), C16(255), C16(255), 0xFF000000, 0xFF070707},
    {"32-bit fill 240.0 blends", Format::k888, 4, {}, 0, 0, {}, 0xF00000, C16(255), C16(255), C16(255), 0xFF000000, 0xFFEFEFEF},
    {"32-bit fill above 240 opaque", Format::k888, 4, {}, 0, 0, {}, 0xF00001, C16(255), C16(255), C16(255), 0, 0xFFFFFFFF},
    {"8888 fill over clear with 8", Format::k8888, 4, {}, 0, 0, {}, 0x80001, C16(255), C16(255), C16(255), 0, 0x07E0E0E0},
    // 17.068 in every channel: red keeps all fraction bits (16), green eight (15), blue none (15).
    {"8888 fill fraction bits", Format::k8888, 4, {}, 0, 0, {}, 0xF00000, 0x111168, 0x111168, 0x111168, 0, 0xEF111010},
    // Texels outside the texture.
    {"copy outside is opaque black", Format::k8888, 16, {0xFFFFFFFF}, 2.0, 0.5, {}, 0, 0, 0, 0, 0x12345678, 0xFF000000},
    {"blend outside leaves", Format::k8888, 24, {0xFFFFFFFF}, 2.0, 0.5, {}, 0, 0, 0, 0, 0x12345678, 0x12345678},
    // Bilinear neighbours by index: left of column 0 is the row above's last texel (red),
    // above row 0 nothing.
    {"left neighbour wraps to previous row", Format::k8888, 17, {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0}, 0.0, 1.5, {}, 0, 0, 0, 0, 0, 0xFF7E7E00, 2},
    {"above row 0 is clear", Format::k8888, 17, {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0}, 0.5, 0.0, {}, 0, 0, 0, 0, 0, 0xFF7E7E7E, 2},
};

TEST_F(Rasterizers, WorkedPixelValues) {
  for (bool useReference : {false, true}) {
    for (const PixelCase& c : kPixelCases) {
      SCOPED_TRACE(std::string(c.name) + (useReference ? " (reference)" : ""));
      // On a 2 x 2 canvas the triangle covers (0, 0), (1, 0) and (0, 1). Pixel (1, 1) lies on the
      // slanted right edge, which the fill rule leaves out, so it has to keep the old value.
      Canvas canvas(c.format, 2, 2);
      canvas.FillPixels(c.dest);
      const int height = c.texels.empty() ? 0 : static_cast<int>(c.texels.size()) / c.width;
      const RasterTexture texture = Texture(c.texels, c.width, height);
      // All three corners share u and v, so the gradients are zero and the pixel gets exactly the
      // values in the case.
      RasterVertex tri[3] = {Vertex(0, 0, c.u, c.v), Vertex(2, 0, c.u, c.v),
                             Vertex(0, 2, c.u, c.v)};
      // Vertex packs whole 0..255 channels only; the cases need fractions such as 0x80001, so the
      // raw fields are written over its result.
      for (RasterVertex& r : tri) {
        r.a = c.vertexA, r.r = c.vertexR, r.g = c.vertexG, r.b = c.vertexB;
      }
      DrawEntry(useReference, c.format, c.index, canvas, tri, texture, c.colour);
      EXPECT_EQ(canvas.Get(0, 0), c.expected);
      EXPECT_EQ(canvas.Get(1, 1), c.dest & (testing_swtri::BytesPerPixel(c.format) == 2 ? 0xFFFF : 0xFFFFFFFF));
    }
  }
}

// ---- Coverage and the fill rule ----

std::vector<std::string> Mask(const Canvas& canvas) {
  std::vector<std::string> rows;
  for (int y = 0; y < canvas.height; ++y) {
    std::string row;
    // Any non-zero pixel counts as drawn, which works only on a canvas cleared to zero and with a
    // colour that does not pack to zero.
    for (int x = 0; x < canvas.width; ++x) row += canvas.Get(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The two triangles share the diagonal from (4, 0) to (0, 4) and are drawn on separate canvases,
// so a pixel claimed by both or by neither shows up. On row 1 the diagonal crosses at x = 3: the
// left triangle stops before it and the right one starts there, giving 3 + 1 pixels. Over the
// square it is 10 + 6 = 16.
TEST_F(Rasterizers, SquareSplitInTwoCoversEachPixelOnce) {
  const std::vector<std::uint32_t> white = {0xFFFFFFFF};
  const RasterTexture texture = Texture(white, 1, 1);
  const RasterColor colour{255, 255, 255, 255};
  const std::vector<std::string> first = {"####", "###.", "##..", "#..."};
  const std::vector<std::string> second = {"....", "...#", "..##", ".###"};
  for (bool useReference : {false, true}) {
    for (bool swapWinding : {false, true}) {
      SCOPED_TRACE(testing::Message() << "reference " << useReference << " swapped " << swapWinding);
      RasterVertex a[3] = {Vertex(0, 0, 0.5, 0.5), Vertex(4, 0, 0.5, 0.5), Vertex(0, 4, 0.5, 0.5)};
      RasterVertex b[3] = {Vertex(4, 0, 0.5, 0.5), Vertex(4, 4, 0.5, 0.5), Vertex(0, 4, 0.5, 0.5)};
      // Swapping two corners reverses the winding but not the shape. The masks must stay the same,
      // so neither direction may be culled.
      if (swapWinding) {
        std::swap(a[1], a[2]);
        std::swap(b[1], b[2]);
      }
      Canvas ca(Format::k565, 4, 4), cb(Format::k565, 4, 4);
      DrawEntry(useReference, Format::k565, 16, ca, a, texture, colour);
      DrawEntry(useReference, Format::k565, 16, cb, b, texture, colour);
      EXPECT_EQ(Mask(ca), first);
      EXPECT_EQ(Mask(cb), second);
    }
  }
}

TEST_F(Rasterizers, TrianglesWithoutASampleRowOrAreaDrawNothing) {
  const std::vector<std::uint32_t> white = {0xFFFFFFFF};
  const RasterTexture texture = Texture(white, 1, 1);
  const RasterColor colour{255, 255, 255, 255};
  // The first lies wholly between sample rows 0 and 1, the second has no height, and in the third
  // the long edge passes through the middle vertex, so there is no width between them to divide
  // by.
  const std::vector<std::vector<RasterVertex>> cases = {
      {Vertex(0, 0.25, 0.5, 0.5), Vertex(3, 0.5, 0.5, 0.5), Vertex(1, 0.75, 0.5, 0.5)},
      {Vertex(0, 1, 0.5, 0.5), Vertex(4, 1, 0.5, 0.5), Vertex(2, 1, 0.5, 0.5)},
      // Middle vertex exactly on the long edge.
      {Vertex(0, 0, 0.5, 0.5), Vertex(2, 2, 0.5, 0.5), Vertex(4, 4, 0.5, 0.5)},
  };
  for (int block = 0; block < 4; ++block) {
    for (const auto& tri : cases) {
      Canvas canvas(reference::FormatOfBlock(block), 5, 5);
      gTriangleRasterizers[block * 32 + 16](tri.data(), canvas.Bits(), canvas.pitch, &texture,
                                            &colour);
      for (std::uint8_t byte : canvas.bytes) ASSERT_EQ(byte, 0);
    }
  }
}

// ---- Bit-exact agreement with the reference ----

struct RandomInputs {
  // Also read directly for raw bytes. The generator's sequence is fixed by the C++ standard, but
  // the mapping done by uniform_int_distribution is not, so a failing trial may not repeat with
  // another standard library.
  std::mt19937 rng;
  explicit RandomInputs(std::uint32_t seed) : rng(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  template <class T>
  T Pick(std::initializer_list<T> values) {
    // The list must not be empty. Its entries are evaluated before the pick, so an Int(...) inside
    // it advances the generator even when another entry is chosen.
    return *(values.begin() + Int(0, static_cast<int>(values.size()) - 1));
  }

  // A coordinate in the closed range [0, limit] in 16.16: anywhere, on a pixel centre, on a
  // pixel edge, or on the far bound.
  std::int32_t Coord(int limit) {
    // Two of the five outcomes reach the default, so fully random values come up 40% of the time.
    // limit must be at least 1, since the half-pixel case draws from 0 to limit - 1.
    switch (Int(0, 4)) {
      case 0:
        return Int(0, limit) << 16;
      case 1:
        return (Int(0, limit - 1) << 16) + 0x8000;
      case 2:
        return limit << 16;
      default:
        return Int(0, limit << 16);
    }
  }

  // Clusters around 8 and 240, where the members change between skipping, blending and storing.
  // Corners hold whole values; interpolation between them produces the fractions.
  std::int32_t ColourField() {
    return Pick<int>({0, 8, 9, 128, 239, 240, 241, 254, 255, Int(0, 255)}) << 16;
  }

  // Positions stay within the canvas because the members are given no width or height to clip
  // against. The far bound itself is allowed, since right and bottom edges are not drawn.
  void Triangle(RasterVertex* tri, int width, int height, const RasterTexture& texture) {
    for (int i = 0; i < 3; ++i) {
      tri[i].x = Coord(width);
      tri[i].y = Coord(height);
    }
    if (Int(0, 3) == 0) {
      // Near-degenerate: the third vertex a hair off the line through the other two.
      const double t = Int(0, 1000) / 1000.0;
      // t picks a point on the line between the first two vertices, and the nudge that follows is
      // at most 3 / 65536 of a pixel. The clamp is needed because the nudge could otherwise leave
      // the canvas.
      tri[2].x = static_cast<std::int32_t>(tri[0].x + t * (tri[1].x - tri[0].x));
      tri[2].y = static_cast<std::int32_t>(tri[0].y + t * (tri[1].y - tri[0].y));
      tri[2].x = std::clamp(tri[2].x + Int(-3, 3), 0, width << 16);
      tri[2].y = std::clamp(tri[2].y + Int(-3, 3), 0, height << 16);
    }
    const int w = std::max(texture.width, 1), h = std::max(texture.height, 1);
    for (int i = 0; i < 3; ++i) {
      // One corner in six takes coordinates up to twice the texture size on either side of zero,
      // which reaches negative columns and rows and indices past the end.
      if (Int(0, 5) == 0) {
        tri[i].u = Int(-2 * w << 16, 2 * w << 16);
        tri[i].v = Int(-2 * h << 16, 2 * h << 16);
      } else {
        tri[i].u = Int(0, w << 16);
        tri[i].v = Int(0, h << 16);
      }
      tri[i].a = ColourField();
      tri[i].r = ColourField();
      tri[i].g = ColourField();
      tri[i].b = ColourField();
    }
  }

  std::vector<std::uint32_t> Texels(int count) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(count));
    for (std::uint32_t& t : texels) {
      // Alphas sit on both sides of the skip and store thresholds. The colour bits are arbitrary
      // and may exceed alpha, as texels are not premultiplied.
      const std::uint32_t alpha = Pick<std::uint32_t>({0, 8, 9, 128, 239, 240, 241, 255});
      t = (alpha << 24) | (static_cast<std::uint32_t>(rng()) & 0xFFFFFF);
    }
    return texels;
  }

  RasterColor Colour() {
    if (Int(0, 5) == 0) return {254, 255, 255, 255};
    return {Pick<int>({0, 240, 241, 254, 255, Int(0, 255)}), Int(0, 255), Int(0, 255),
            Int(0, 255)};
  }
};

TEST_F(Rasterizers, EveryEntryMatchesTheReference) {
  RandomInputs in(20261214);
  const std::pair<int, int> sizes[] = {{1, 1}, {4, 4}, {5, 3}, {64, 64}, {0, 0}};
  for (int entry = 0; entry < kTriangleRasterizerCount; ++entry) {
    const Format format = reference::FormatOfBlock(entry / 32);
    for (int trial = 0; trial < 120; ++trial) {
      const auto [tw, th] = sizes[in.Int(0, 4)];
      const std::vector<std::uint32_t> texels = in.Texels(tw * th);
      const RasterTexture texture = Texture(texels, tw, th);
      const RasterColor colour = in.Colour();
      const int width = in.Int(1, 24), height = in.Int(1, 24);
      // Up to 7 extra bytes can make the pitch something other than a multiple of the pixel size,
      // so rounding it down to whole pixels is tested too.
      Canvas ours(format, width, height, in.Int(0, 7));
      // Random starting bytes give the blends arbitrary old pixels and let a stray write into the
      // padding or the 8 spare bytes at the end show up. The copy for the reference has to be
      // taken after this.
      for (std::uint8_t& byte : ours.bytes) byte = static_cast<std::uint8_t>(in.rng());
      Canvas theirs = ours;
      RasterVertex tri[3];
      in.Triangle(tri, width, height, texture);
      // Edges flatter than 32768:1 overflow their steps; the members then keep the span in the
      // triangle's columns, which the reference does not model (the strip tests cover them).
      bool steep = true;
      for (int i = 0; i < 3; ++i) {
        const RasterVertex& p = tri[i];
        const RasterVertex& q = tri[(i + 1) % 3];
        const std::int64_t dy = std::abs(std::int64_t{p.y} - q.y);
        // A 16.16 step fits 32 bits while dx / dy is below 32768. With dy = 3 raw units, an edge
        // spanning 98304 units, or 1.5 pixels, is already too flat. Horizontal edges are let
        // through, as no row steps along them.
        if (dy > 0 && std::abs(std::int64_t{p.x} - q.x) >= dy * 32768) steep = false;
      }
      if (!steep) continue;
      RasterVertex before[3];
      std::memcpy(before, tri, sizeof tri);

      gTriangleRasterizers[entry](tri, ours.Bits(), ours.pitch, &texture, &colour);
      reference::Draw({format, entry % 32}, tri, theirs.Bits(), theirs.pitch, &texture, &colour);

      // Drawing must leave the caller's vertices alone, even in the members that scale them by the
      // colour record.
      ASSERT_EQ(std::memcmp(before, tri, sizeof tri), 0) << "entry " << entry;
      // Compares the whole buffer, so bytes outside the triangle count as well as those inside.
      // The message gives the vertices as raw 16.16 numbers.
      ASSERT_EQ(ours.bytes, theirs.bytes)
          << "entry " << entry << " trial " << trial << " tri (" << tri[0].x << "," << tri[0].y
          << ") (" << tri[1].x << "," << tri[1].y << ") (" << tri[2].x << "," << tri[2].y << ")";
    }
  }
}

// ---- The table and the selection ----

TEST_F(Rasterizers, TableLayout) {
  std::set<TriangleRasterizer> distinct(std::begin(gTriangleRasterizers),
                                        std::end(gTriangleRasterizers));
  // Each block has 16 textured members and 2 vertex fills, 72 in four blocks, plus one shared
  // empty member. Entries 48 and 49 reuse 16 and 17, which leaves 73 - 2 = 71.
  EXPECT_EQ(distinct.size(), 71u);
  EXPECT_EQ(distinct.count(nullptr), 0u);
  // A plain copy writes 0xFF in the top byte for both 32-bit formats, so one function serves both.
  EXPECT_EQ(gTriangleRasterizers[16], gTriangleRasterizers[48]);
  EXPECT_EQ(gTriangleRasterizers[17], gTriangleRasterizers[49]);
  EXPECT_EQ(gTriangleRasterizers[16], &RasterizeTexturedCopy);
  EXPECT_EQ(gTriangleRasterizers[17], &RasterizeTexturedBilinear);
  EXPECT_EQ(gTriangleRasterizers[24], &RasterizeTexturedBlend);
  for (int block = 0; block < 4; ++block) {
    const TriangleRasterizer* e = &gTriangleRasterizers[block * 32];
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(e[i], &RasterizeTriangleNone);
    // Without a texture the blend bit 8 and the bilinear bit 1 make no difference, so 5, 12 and 13
    // are the fill at 4. The next line is the same with the modulate bit 2 set.
    for (int i : {5, 12, 13}) EXPECT_EQ(e[i], e[4]);
    for (int i : {7, 14, 15}) EXPECT_EQ(e[i], e[6]);
    EXPECT_NE(e[4], e[6]);
  }
  EXPECT_EQ(gTriangleRasterizers[4], &RasterizeVertexFill);
  EXPECT_EQ(gTriangleRasterizers[36], &RasterizeVertexFill888);
  EXPECT_EQ(gTriangleRasterizers[68], &RasterizeVertexColorFill565);
  EXPECT_EQ(gTriangleRasterizers[102], &RasterizeVertexColorModulateFill555);
  EXPECT_EQ(gTriangleRasterizers[62], &RasterizeTexturedBlendVertexColorModulate888);
  EXPECT_EQ(gTriangleRasterizers[63], &RasterizeTexturedBlendVertexColorModulateBilinear888);
  // In order of the low three bits: 1 bilinear, 2 modulate, 4 vertex colours. 88 is 64 + 16 + 8,
  // the first textured blend of the 565 block, and 120 is 96 + 16 + 8 for 555.
  const TriangleRasterizer blended565[8] = {
      RasterizeTexturedBlend565, RasterizeTexturedBlendBilinear565,
      RasterizeTexturedBlendModulate565, RasterizeTexturedBlendModulateBilinear565,
      RasterizeTexturedBlendVertexColor565, RasterizeTexturedBlendVertexColorBilinear565,
      RasterizeTexturedBlendVertexColorModulate565,
      RasterizeTexturedBlendVertexColorModulateBilinear565};
  const TriangleRasterizer blended555[8] = {
      RasterizeTexturedBlend555, RasterizeTexturedBlendBilinear555,
      RasterizeTexturedBlendModulate555, RasterizeTexturedBlendModulateBilinear555,
      RasterizeTexturedBlendVertexColor555, RasterizeTexturedBlendVertexColorBilinear555,
      RasterizeTexturedBlendVertexColorModulate555,
      RasterizeTexturedBlendVertexColorModulateBilinear555};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(gTriangleRasterizers[88 + i], blended565[i]);
    EXPECT_EQ(gTriangleRasterizers[120 + i], blended555[i]);
  }
}

// Each instrumented entry records its own index.
int gCalledEntry = -1;
// A plain function pointer carries no data, so each index gets its own instantiation with the
// number built in.
template <int kEntry>
void RecordEntry(const RasterVertex*, void*, std::uint32_t, const RasterTexture*,
                 const RasterColor*) {
  gCalledEntry = kEntry;
}
template <int... kEntries>
void InstallRecorders(std::integer_sequence<int, kEntries...>) {
  ((gTriangleRasterizers[kEntries] = &RecordEntry<kEntries>), ...);
}

TEST_F(Rasterizers, SelectionIndexAndBlock) {
  // Declared before the table is overwritten and restored by its destructor, so later tests see
  // the real members however this one ends.
  SavedRasterizerTable saved;
  InstallRecorders(std::make_integer_sequence<int, kTriangleRasterizerCount>());
  // Format code and first entry of its block. Unknown codes, including 0, select the first block.
  const std::pair<int, int> codes[] = {{0x8888, 0}, {0x888, 32}, {0x565, 64}, {0x555, 96},
                                       {0, 0},      {0x444, 0},  {0x1234, 0}};
  // Set flags come as 1, 0xFF or 0x101; clear flags as 0 or 0x100 (only the low byte counts).
  RandomInputs in(7);
  for (const auto& [code, base] : codes) {
    for (int index = 0; index < 32; ++index) {
      auto flag = [&](int bit) { return (index & bit) ? in.Pick<int>({1, 0xFF, 0x101}) : in.Pick<int>({0, 0x100}); };
      // Reset so that a call which reaches no entry fails instead of matching a number left by an
      // earlier one.
      gCalledEntry = -1;
      SelectTriangleRasterizer(flag(RASTER_TEXTURED), flag(RASTER_VERTEX_COLORS),
                               flag(RASTER_MODULATE), flag(RASTER_BLEND), nullptr, nullptr, 0,
                               nullptr, nullptr, code, flag(RASTER_BILINEAR));
      EXPECT_EQ(gCalledEntry, base + index) << "code " << code << " index " << index;
    }
  }
}

TEST_F(Rasterizers, EmptyTableDrawsNothing) {
  SavedRasterizerTable saved;
  // Null entries must be skipped rather than called, and the canvas left untouched. The loop below
  // runs through all 32 flag combinations; masked values such as 16 or 8 count as set because
  // their low byte is non-zero.
  std::fill(std::begin(gTriangleRasterizers), std::end(gTriangleRasterizers), nullptr);
  const std::vector<std::uint32_t> white = {0xFFFFFFFF};
  const RasterTexture texture = Texture(white, 1, 1);
  const RasterColor colour{255, 255, 255, 255};
  RasterVertex tri[3] = {Vertex(0, 0, 0.5, 0.5), Vertex(4, 0, 0.5, 0.5), Vertex(0, 4, 0.5, 0.5)};
  Canvas canvas(Format::k8888, 4, 4);
  for (int index = 0; index < 32; ++index) {
    SelectTriangleRasterizer(index & 16, index & 4, index & 2, index & 8, tri, canvas.Bits(),
                             canvas.pitch, &texture, &colour, 0x8888, index & 1);
  }
  for (std::uint8_t byte : canvas.bytes) ASSERT_EQ(byte, 0);
}

// The result goes towards negative infinity, not zero: -0x8000 is -0.5 and becomes -1.0. Whole
// values stay, and the largest int loses only its fraction. No fixture is needed, as the table is
// not involved.
TEST(SoftwareFloor16, ClearsTheFraction) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {-0x8000, -0x10000}, {0, 0}, {0x18000, 0x10000}, {-0x10000, -0x10000}, {0x7FFFFFFF, 0x7FFF0000}};
  for (const auto& [in, out] : cases) EXPECT_EQ(SoftwareFloor16(in), out) << in;
}

}  // namespace
}  // namespace Wexo
