// The strip path: strip order, clipping and the fan, the feature flags it hands to the
// selection, the texture record, and with the real table: fill coverage, a random
// triangulation blending each pixel once, and guard bytes around hostile input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/MemoryImage.h"
#include "swtri/SoftwareTriangleStrip.h"
#include "swtri/TriangleRasterizers.h"
#include "tests/swtri/RasterTestSupport.h"

namespace Wexo {
namespace {

using reference::Format;
using testing_swtri::BytesPerPixel;
using testing_swtri::Canvas;
using testing_swtri::FormatCode;
using testing_swtri::SavedRasterizerTable;

// ---- Instrumented table: every entry records what it was handed ----

struct Call {
  int entry;
  // Copies, so the tests can look at them after the strip function has returned.
  RasterVertex records[3];
  RasterTexture texture;
  RasterColor colour;
};
// Global because the table holds plain function pointers, which have nowhere to carry a context.
// It grows until it is cleared, so a test that draws more than once clears it between the parts it
// counts separately.
std::vector<Call> gCalls;

// A rasterizer is not told which table entry it was called through, so every entry gets its own
// instantiation with the index built in. Nothing is drawn. The texture record is read for
// untextured calls too, so the strip function has to pass a valid pointer each time.
template <int kEntry>
void Record(const RasterVertex* records, void*, std::uint32_t, const RasterTexture* texture,
            const RasterColor* colour) {
  Call call{kEntry, {records[0], records[1], records[2]}, *texture, *colour};
  gCalls.push_back(call);
}
// The fold over the comma operator stores one recorder per index, from 0 up to the length of the
// sequence.
template <int... kEntries>
void InstallRecorders(std::integer_sequence<int, kEntries...>) {
  ((gTriangleRasterizers[kEntries] = &Record<kEntries>), ...);
}

class StripPath : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRecorders(std::make_integer_sequence<int, kTriangleRasterizerCount>());
    gCalls.clear();
  }
  // Constructed with the fixture, so before SetUp overwrites the table, and destroyed after the
  // test has finished with it.
  SavedRasterizerTable saved_;
  // Eight rows of eight 32-bit pixels, which matches the pitch of 32 bytes and the default clip
  // used by Draw.
  std::uint32_t pixels_[64] = {};
  // The number of vertices is taken from the vector, so tests vary the strip just by its length.
  // The defaults describe a white, unfiltered draw without vertex colours.
  void Draw(const std::vector<TriangleVertex>& v, MemoryImage* texture = nullptr,
            Color colour = Color::White, int format = 0x8888, bool bilinear = false,
            bool vertexColours = false, Rect clip = Rect(0, 0, 8, 8)) {
    DrawTriangleStripSoftware(clip, colour, v.data(), static_cast<int>(v.size()), texture,
                              pixels_, 32, format, bilinear, vertexColours);
  }
};

TriangleVertex V(float x, float y, float u = 0, float v = 0, std::uint32_t colour = 0) {
  return TriangleVertex{x, y, u, v, colour};
}

std::pair<std::int32_t, std::int32_t> Position(const RasterVertex& r) { return {r.x, r.y}; }
// Converts to 16.16 fixed point: 2.25 becomes 147456. The tests pass values that such a number
// holds exactly, so comparing for equality is sound.
std::pair<std::int32_t, std::int32_t> Fixed(float x, float y) {
  return {static_cast<std::int32_t>(x * 65536), static_cast<std::int32_t>(y * 65536)};
}

// Triangle 0 takes corners 0, 1, 2. Triangle 1 takes 1, 3, 2 rather than 1, 2, 3, because every
// odd triangle of a strip would otherwise run the other way round.
TEST_F(StripPath, FourCornersMakeTwoTrianglesOfOneWinding) {
  Draw({V(1, 1), V(5, 1), V(1, 5), V(5, 5)}, nullptr, Color::White, 0x8888, false, true);
  ASSERT_EQ(gCalls.size(), 2u);
  const std::pair<std::int32_t, std::int32_t> first[] = {Fixed(1, 1), Fixed(5, 1), Fixed(1, 5)};
  const std::pair<std::int32_t, std::int32_t> second[] = {Fixed(5, 1), Fixed(5, 5), Fixed(1, 5)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Position(gCalls[0].records[i]), first[i]);
    EXPECT_EQ(Position(gCalls[1].records[i]), second[i]);
  }
}

TEST_F(StripPath, ClippingAndTheFan) {
  // Vertices on the bounds are inside: no cut, one call with the corners as given.
  Draw({V(0, 0), V(8, 0), V(0, 8)}, nullptr, Color::White, 0x8888, false, true);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(Position(gCalls[0].records[1]), Fixed(8, 0));

  // A cut point takes a quarter of the way from the outside corner: position, texture
  // coordinates and each colour byte (truncated) move with it.
  gCalls.clear();
  // A texture is needed here because the cut must also move u; at a width of 1 the fixed-point u
  // equals the texture coordinate itself.
  MemoryImage texture(nullptr);
  const std::uint32_t one = 0xFFFFFFFF;
  texture.SetPixels(&one, 1, 1);
  // The edge from x = -2 to x = 6 meets x = 0 after 2 of 8 pixels. At a quarter of the way u is
  // 0.25, or 0x4000; alpha falls from 255 to 191.25 and is stored as 191, and green rises to a
  // quarter of 64, which is 16.
  Draw({V(-2, 1, 0, 0, 0xFF000000), V(6, 1, 1, 0, 0x00FF40FF), V(6, 5, 1, 1, 0x00FF40FF)},
       &texture, Color::White, 0x8888, false, true);
  // One corner outside leaves a shape of four corners, hence two triangles.
  ASSERT_EQ(gCalls.size(), 2u);
  const RasterVertex& cut = gCalls[0].records[0];
  EXPECT_EQ(Position(cut), Fixed(0, 1));
  EXPECT_EQ(cut.u, 0x4000);
  EXPECT_EQ((std::vector<int>{cut.a, cut.r, cut.g, cut.b}),
            (std::vector<int>{191 << 16, 63 << 16, 16 << 16, 63 << 16}));

  // Wholly right of the rectangle: nothing.
  gCalls.clear();
  Draw({V(9, 0), V(12, 0), V(9, 5)}, nullptr, Color::White, 0x8888, false, true);
  EXPECT_TRUE(gCalls.empty());

  // Cut by all four bounds into 7 vertices: 5 fan triangles, all sharing the first record.
  gCalls.clear();
  // Each of the four bounds removes one corner and adds two, so the count goes from 3 to 7, and a
  // fan over 7 corners has 5 triangles. None of the original corners lies in the rectangle.
  Draw({V(5, -3, 0, 0, 0xFF102030), V(28, 28, 0, 0, 0x80FFFFFF), V(-3, 5, 0, 0, 0x00000000)},
       nullptr, Color::White, 0x8888, false, true, Rect(0, 0, 10, 10));
  ASSERT_EQ(gCalls.size(), 5u);
  for (const Call& call : gCalls) {
    // Compares whole records, so position, texture coordinates and colour of the shared corner
    // must all be identical.
    EXPECT_EQ(std::memcmp(&call.records[0], &gCalls[0].records[0], sizeof(RasterVertex)), 0);
    for (const RasterVertex& r : call.records) {
      EXPECT_GE(r.x, 0);
      // The right and bottom bounds are allowed here, since clipping keeps points that lie exactly
      // on them.
      EXPECT_LE(r.x, 10 << 16);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.y, 10 << 16);
    }
  }
  // Consecutive fan triangles share an edge: (0, k - 1, k) then (0, k, k + 1).
  for (std::size_t k = 1; k < gCalls.size(); ++k) {
    // Neighbours must agree to the last bit along the common edge; a difference there could leave
    // a gap or draw a pixel twice.
    EXPECT_EQ(std::memcmp(&gCalls[k].records[1], &gCalls[k - 1].records[2], sizeof(RasterVertex)),
              0);
  }
}

// Checks which table entry is chosen for a given texture, colour, format and pair of flags. The
// images differ only in the alpha of the second texel, 0xFF, 0x80 or 0x00, so any change in the
// choice comes from that.
TEST_F(StripPath, FlagsHandedToTheSelection) {
  MemoryImage opaque(nullptr);
  const std::uint32_t opaqueTexels[4] = {0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF};
  opaque.SetPixels(opaqueTexels, 2, 2);
  MemoryImage partial(nullptr);
  const std::uint32_t partialTexels[4] = {0xFF000000, 0x80FFFFFF, 0xFF00FF00, 0xFF0000FF};
  partial.SetPixels(partialTexels, 2, 2);
  MemoryImage clear(nullptr);
  const std::uint32_t clearTexels[4] = {0xFF000000, 0x00FFFFFF, 0xFF00FF00, 0xFF0000FF};
  clear.SetPixels(clearTexels, 2, 2);

  struct Case {
    const char* name;
    MemoryImage* texture;
    Color colour;
    int format;
    bool bilinear;
    bool vertexColours;
    // The expected values are sums: 1 for bilinear, 2 for a colour that modulates, 4 for vertex
    // colours, 8 for blending, 16 for a texture, and 32 times the format block. For the clear
    // texture in 0x565 that is 64 + 16 + 8 + 4 = 0x5C. The colour's own alpha does not add the
    // blending bit, as the case with alpha 254 shows with 0x12.
    int entry;
  };
  const Case cases[] = {
      {"untextured, vertex colours", nullptr, Color::White, 0x8888, false, true, 0x04},
      {"untextured, never blends", nullptr, Color::White, 0x8888, true, true, 0x05},
      {"white does not modulate", &opaque, Color(255, 255, 255, 255), 0x8888, false, false, 0x10},
      {"alpha 254 modulates", &opaque, Color(255, 255, 255, 254), 0x8888, false, false, 0x12},
      {"bilinear always blends", &opaque, Color::White, 0x8888, true, false, 0x19},
      {"partial alpha blends", &partial, Color::White, 0x888, false, false, 0x38},
      {"clear pixels blend", &clear, Color::White, 0x565, false, true, 0x5C},
      {"0x555 block", &opaque, Color(1, 2, 3, 4), 0x555, false, true, 0x76},
      {"0x444 takes block 0", &opaque, Color::White, 0x444, false, false, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCalls.clear();
    // Lies wholly inside the clip, so no cut adds triangles and exactly one call is recorded.
    Draw({V(1, 1, 0, 0, 0xFF00FF00), V(6, 1, 1, 0, 0xFF00FF00), V(1, 6, 0, 1, 0xFF00FF00)},
         c.texture, c.colour, c.format, c.bilinear, c.vertexColours);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].entry, c.entry);
    // The draw colour arrives as plain 0..255 values, unlike the vertex colours, which are shifted
    // up by 16 bits.
    const RasterColor& rc = gCalls[0].colour;
    EXPECT_EQ((std::vector<int>{rc.a, rc.r, rc.g, rc.b}),
              (std::vector<int>{c.colour.mAlpha, c.colour.mRed, c.colour.mGreen, c.colour.mBlue}));
  }
}

TEST_F(StripPath, RecordsInFixedPoint) {
  MemoryImage texture(nullptr);
  std::vector<std::uint32_t> texels(15, 0xFFFFFFFF);
  // A width that is no power of two and differs from the height, so that swapped or rounded sizes
  // would show.
  texture.SetPixels(texels.data(), 5, 3);
  Draw({V(1.5f, 2.25f, 0.5f, 1.0f, 0x80402010), V(7, 1, 1, 0, 0), V(2, 7, 0, 0.5f, 0)}, &texture,
       Color::White, 0x8888, false, true);
  ASSERT_EQ(gCalls.size(), 1u);
  const Call& call = gCalls[0];
  EXPECT_EQ(call.texture.texels, texture.GetPixels());
  // Fits 16 minus the whole part of the base-2 logarithm of the width: 5 gives 16 - 2 = 14, and
  // the width of 1 further down gives 16.
  EXPECT_EQ(call.texture.shift, 14);
  // The limits are the last texel's index in fixed point, one less than the size.
  EXPECT_EQ(call.texture.uLimit, 4 << 16);
  EXPECT_EQ(call.texture.vLimit, 2 << 16);
  EXPECT_EQ(call.texture.width, 5);
  EXPECT_EQ(call.texture.height, 3);
  EXPECT_EQ(call.texture.count, 15u);
  const RasterVertex& r = call.records[0];
  EXPECT_EQ(Position(r), Fixed(1.5f, 2.25f));
  // Coordinates are scaled by the full size: 0.5 * 5 = 2.5 for u and 1.0 * 3 = 3 for v. The latter
  // lies beyond the limit of 2, so the record carries it without clamping, and staying within the
  // texels is up to the rasterizer.
  EXPECT_EQ(r.u, static_cast<std::int32_t>(2.5 * 65536));
  EXPECT_EQ(r.v, 3 << 16);
  EXPECT_EQ((std::vector<int>{r.a, r.r, r.g, r.b}),
            (std::vector<int>{0x80 << 16, 0x40 << 16, 0x20 << 16, 0x10 << 16}));

  // Widths below 2 shift by 16; an image without pixels has no texels to read.
  MemoryImage narrow(nullptr);
  const std::uint32_t one = 0xFFFFFFFF;
  narrow.SetPixels(&one, 1, 1);
  MemoryImage empty(nullptr);
  empty.Create(0, 0);
  for (MemoryImage* image : {&narrow, &empty}) {
    gCalls.clear();
    Draw({V(1, 1), V(6, 1), V(1, 6)}, image);
    // The empty image is not filtered out on the way: a rasterizer is still called, with a count
    // of 0, and has to handle that.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].texture.shift, 16);
    EXPECT_EQ(gCalls[0].texture.count, image == &narrow ? 1u : 0u);
  }
}

// The calls up to the first check share one list, so a single recorded triangle from any of them
// fails the test.
TEST_F(StripPath, BadInputDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  MemoryImage texture(nullptr);
  const std::uint32_t one = 0xFFFFFFFF;
  texture.SetPixels(&one, 1, 1);
  // Two corners are fewer than one triangle needs, and the next call has none at all.
  Draw({V(1, 1), V(6, 1)}, &texture);
  Draw({}, &texture);
  Draw({V(nan, 1), V(6, 1), V(1, 6)}, &texture);
  Draw({V(1, inf), V(6, 1), V(1, 6)}, &texture);
  Draw({V(1, 1, nan, 0), V(6, 1), V(1, 6)}, &texture);
  // Finite, but 1e30 times the height and 65536 is far beyond 32 bits, so it has to be refused
  // before it is converted.
  Draw({V(1, 1, 0, 1e30f), V(6, 1), V(1, 6)}, &texture);
  Draw({V(1, 1), V(6, 1), V(1, 6)}, &texture, Color::White, 0x8888, false, false, Rect(0, 0, 0, 8));
  EXPECT_TRUE(gCalls.empty());
  // Only the triangle with the bad corner is dropped; the strip goes on with its winding.
  Draw({V(nan, 1), V(6, 1), V(1, 6), V(6, 6), V(1, 7)}, &texture);
  // Five corners make three triangles. The first holds the NaN and is dropped; the second keeps
  // its odd order of corners 1, 3, 2, so the order follows the position in the strip and not the
  // number of triangles drawn.
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(Position(gCalls[0].records[0]), Fixed(6, 1));
  EXPECT_EQ(Position(gCalls[0].records[1]), Fixed(6, 6));
  EXPECT_EQ(Position(gCalls[0].records[2]), Fixed(1, 6));
  EXPECT_EQ(Position(gCalls[1].records[0]), Fixed(1, 6));
}

// ---- With the real table ----

class StripDrawing : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite and puts the real rasterizers in the table,
  // which these tests need because they look at pixels.
  static void SetUpTestSuite() { InitTriangleRasterizerTable(); }
};

TEST_F(StripDrawing, CoveringTriangleFillsEveryPixel) {
  MemoryImage texture(nullptr);
  const std::uint32_t white = 0xFFFFFFFF;
  texture.SetPixels(&white, 1, 1);
  for (Format format : {Format::k8888, Format::k888, Format::k565, Format::k555}) {
    Canvas canvas(format, 7, 5);
    // The long edge runs along x + y = 39, while the farthest pixel has 6 + 4 = 10, so the whole
    // canvas is covered although every corner lies outside it.
    const TriangleVertex tri[3] = {V(-1, -1, 0.5f, 0.5f), V(40, -1, 0.5f, 0.5f),
                                   V(-1, 40, 0.5f, 0.5f)};
    DrawTriangleStripSoftware(Rect(0, 0, 7, 5), Color::White, tri, 3, &texture, canvas.Bits(),
                              static_cast<int>(canvas.pitch), FormatCode(format), false, false);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_NE(canvas.Get(x, y), 0u) << x << "," << y;
  }
}

// Seed and iteration count of the random property tests: fixed in CI, from the environment
// when exploring locally.
std::uint32_t Seed() {
  // Text that is not a number gives seed 0, since strtoul returns 0 for it.
  const char* s = std::getenv("WEXO_SWTRI_SEED");
  return s != nullptr ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : 12345u;
}
int Iterations(int fallback) {
  const char* s = std::getenv("WEXO_SWTRI_ITERATIONS");
  // Zero, negative or unreadable text becomes one iteration, so a property test cannot pass by
  // running none.
  return s != nullptr ? std::max(1, std::atoi(s)) : fallback;
}

// A grid of random cuts over a random rectangle, each cell split along a random diagonal and
// drawn as its own strip with a half-transparent texel over black: a pixel blended twice or
// missed shows, and nothing outside the rectangle and the clip may change.
TEST_F(StripDrawing, TriangulatedRectangleBlendsEachPixelOnce) {
  std::mt19937 rng(Seed());
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  MemoryImage texture(nullptr);
  // With alpha 0x80 over black, one blend gives about half of white and a second about three
  // quarters, so doubled and missed pixels both differ from the expected value.
  const std::uint32_t half = 0x80FFFFFF;
  texture.SetPixels(&half, 1, 1);
  const int iterations = Iterations(150);
  for (int it = 0; it < iterations; ++it) {
    const Format format = reference::FormatOfBlock(integer(0, 3));
    const int width = 40, height = 30;
    Canvas canvas(format, width, height, integer(0, 5));
    canvas.FillPixels(format == Format::k8888 || format == Format::k888 ? 0xFF000000 : 0);
    // Taken after the fill and before any triangle; it is the reference for all that must stay
    // unchanged.
    const Canvas before = canvas;
    // Rectangle corners on 1/64 steps convert to 16.16 exactly.
    const float x0 = integer(-200, 30 * 64) / 64.0f, y0 = integer(-200, 20 * 64) / 64.0f;
    // Sides run from 1/64 of a pixel up to 25 by 20 pixels. The right edge can reach 55 on a
    // canvas 40 wide, and the left can start below 0, so clipping is part of the test.
    const float x1 = x0 + integer(1, 25 * 64) / 64.0f, y1 = y0 + integer(1, 20 * 64) / 64.0f;
    std::vector<float> xs = {x0, x1}, ys = {y0, y1};
    // Up to four more cuts in each direction at arbitrary positions. Cells on either side of a cut
    // use the same float, so both see the same edge.
    for (int i = integer(0, 4); i > 0; --i) xs.push_back(uniform(x0, x1));
    for (int i = integer(0, 4); i > 0; --i) ys.push_back(uniform(y0, y1));
    // Neighbours in the sorted list bound one cell; equal cuts merely give an empty cell.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // A random clip ends at 40 by 30 at most, so it never reaches past the canvas.
    const Rect clip = integer(0, 1) ? Rect(0, 0, width, height)
                                    : Rect(integer(0, 10), integer(0, 10), integer(5, 30), integer(5, 20));
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        const TriangleVertex a = V(xs[i], ys[j], 0.5f, 0.5f), b = V(xs[i + 1], ys[j], 0.5f, 0.5f);
        const TriangleVertex c = V(xs[i], ys[j + 1], 0.5f, 0.5f), d = V(xs[i + 1], ys[j + 1], 0.5f, 0.5f);
        const bool diagonal = integer(0, 1);
        // With the diagonal flag the cell is split from a to d, into a, b, d and a, d, c; without
        // it from b to c, into a, b, c and b, d, c. Either pair covers the cell once.
        const TriangleVertex t1[3] = {a, b, diagonal ? d : c};
        const TriangleVertex t2[3] = {diagonal ? a : b, d, c};
        // Each triangle is a call of its own, so no state of a common strip can hide a mismatch
        // along the edges.
        for (const TriangleVertex* t : {t1, t2}) {
          DrawTriangleStripSoftware(clip, Color::White, t, 3, &texture, canvas.Bits(),
                                    static_cast<int>(canvas.pitch), FormatCode(format), false,
                                    false);
        }
      }
    }
    // Pixels whose sample point lies in [x0, x1) x [y0, y1) and in the clip.
    auto ceilPixel = [](float v) { return static_cast<int>(std::ceil(v)); };
    // Samples sit on whole coordinates, the near edge included and the far edge excluded: a span
    // from 2.25 to 5.0 covers pixels 3 and 4. If the bounds cross, no pixel counts as inside.
    const int px0 = std::max(ceilPixel(x0), clip.mX), px1 = std::min(ceilPixel(x1), clip.mX + clip.mWidth);
    const int py0 = std::max(ceilPixel(y0), clip.mY), py1 = std::min(ceilPixel(y1), clip.mY + clip.mHeight);
    Canvas once = before;
    // Gives the value of a single blend in this format. The seam of the two triangles runs along x
    // + y = 98, past the farthest pixel at 39 + 29 = 68, so the first triangle alone covers the
    // canvas and the result does not depend on the seam.
    const TriangleVertex whole[4] = {V(-1, -1, 0.5f, 0.5f), V(99, -1, 0.5f, 0.5f),
                                     V(-1, 99, 0.5f, 0.5f), V(99, 99, 0.5f, 0.5f)};
    DrawTriangleStripSoftware(Rect(0, 0, width, height), Color::White, whole, 4, &texture,
                              once.Bits(), static_cast<int>(once.pitch), FormatCode(format), false,
                              false);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= px0 && x < px1 && y >= py0 && y < py1;
        ASSERT_EQ(canvas.Get(x, y), inside ? once.Get(x, y) : before.Get(x, y))
            << "iteration " << it << " pixel " << x << "," << y;
      }
    }
    // Bytes between the rows are untouched.
    std::vector<bool> pixelByte(canvas.bytes.size(), false);
    for (int y = 0; y < height; ++y) {
      const std::size_t first = canvas.Offset(0, y);
      // Marks the bytes that belong to pixels; the loop after it compares all the others with the
      // copy taken at the start.
      std::fill(pixelByte.begin() + static_cast<std::ptrdiff_t>(first),
                pixelByte.begin() + static_cast<std::ptrdiff_t>(first + width * BytesPerPixel(format)), true);
    }
    for (std::size_t o = 0; o < canvas.bytes.size(); ++o) {
      if (!pixelByte[o]) {
        ASSERT_EQ(canvas.bytes[o], before.bytes[o]) << "byte " << o;
      }
    }
  }
}

// ---- Hostile input: guard bytes around an exactly sized destination ----

struct GuardedCanvas {
  // The guard is this many bytes at each end of the buffer.
  static constexpr std::size_t kGuard = 64;
  static constexpr std::uint8_t kGuardByte = 0xA5;
  Format format;
  int width, height;
  // Must stay declared before bytes: members are initialized in order of declaration, and the
  // buffer size is computed from the pitch.
  std::uint32_t pitch;
  std::vector<std::uint8_t> bytes;  // guard, rows (with padding), guard

  // The fill covers the rows as well as the guards, so pixels outside the clip and row padding can
  // be checked in the same way as the ends.
  GuardedCanvas(Format f, int w, int h, int padding)
      : format(f), width(w), height(h),
        pitch(static_cast<std::uint32_t>(w * BytesPerPixel(f) + padding)),
        bytes(kGuard * 2 + static_cast<std::size_t>(pitch) * h, kGuardByte) {}
  void* Bits() { return bytes.data() + kGuard; }
  // True only for bytes that a draw with this clip may change; everything else must still hold the
  // guard value.
  bool IsPixelByte(std::size_t i, const Rect& clip) const {
    if (i < kGuard || i >= bytes.size() - kGuard) return false;
    const std::size_t o = i - kGuard;
    const int bpp = BytesPerPixel(format);
    // Rows advance by the pitch rounded down to whole pixels.
    const std::size_t rowBytes = pitch / bpp * bpp;
    // With 2-byte pixels and a pitch of 9 a row takes 8 bytes, so offset 17 is row 2, column 0.
    // Bytes left over at the end fall in a row past the clip and count as guarded.
    const int row = static_cast<int>(o / rowBytes);
    const std::size_t inRow = o % rowBytes;
    const int column = static_cast<int>(inRow / bpp);
    // The test against the width excludes padding that is large enough to look like another pixel.
    return column < width && column >= clip.mX && column < clip.mX + clip.mWidth &&
           row >= clip.mY && row < clip.mY + clip.mHeight;
  }
};

TEST_F(StripDrawing, HostileTrianglesStayInsideTheClip) {
  // One more than the seed of the triangulation test, so the two do not share a stream.
  std::mt19937 rng(Seed() + 1);
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  MemoryImage texture(nullptr);
  const std::uint32_t texels[6] = {0xFFFFFFFF, 0x80FF0000, 0x00000000, 0x2000FF00, 0xF00000FF, 0x09FFFFFF};
  texture.SetPixels(texels, 3, 2);
  const int iterations = Iterations(3000);
  for (int it = 0; it < iterations; ++it) {
    const Format format = reference::FormatOfBlock(integer(0, 3));
    const int width = integer(1, 33), height = integer(1, 17);
    GuardedCanvas canvas(format, width, height, integer(0, 9));
    Rect c(0, 0, width, height);
    if (integer(0, 2) != 0) {
      c.mX = integer(0, width - 1);
      c.mY = integer(0, height - 1);
      // Drawn from what is left to the right of the position, so the clip is never empty and never
      // leaves the canvas.
      c.mWidth = integer(1, width - c.mX);
      c.mHeight = integer(1, height - c.mY);
    }
    const float right = static_cast<float>(c.mX + c.mWidth), bottom = static_cast<float>(c.mY + c.mHeight);
    auto coord = [&](float lo, float hi) -> float {
      switch (integer(0, 9)) {
        case 0: return lo;  // exactly on a bound
        case 1: return hi;
        case 2: return real(-1e6f, 1e6f);
        case 3: return integer(0, 1) ? 3e38f : -3e38f;
        case 4: return integer(0, 1) ? inf : -inf;
        // NaN appears about once in 210 coordinates. It drops every triangle that uses the corner,
        // so a higher rate would leave less to draw.
        case 5: return integer(0, 20) == 0 ? nan : real(lo, hi);
        default: return real(lo - 5, hi + 5);
      }
    };
    std::vector<TriangleVertex> strip;
    // Between one and four triangles per strip.
    const int count = integer(3, 6);
    for (int i = 0; i < count; ++i) {
      // Texture coordinates run well outside 0..1, so texel lookups beyond the image on both sides
      // are exercised.
      strip.push_back(V(coord(static_cast<float>(c.mX), right), coord(static_cast<float>(c.mY), bottom),
                        real(-2, 3), real(-2, 3), static_cast<std::uint32_t>(rng())));
    }
    if (integer(0, 3) == 0) {
      // A sliver flatter than 32768:1 straddling a row, as long or as short edge.
      const float y = static_cast<float>(integer(c.mY, c.mY + c.mHeight - 1));
      const float x = real(static_cast<float>(c.mX), right);
      // 400 pixels across over 0.005 down is a step of 80000 pixels per row, while a signed 16.16
      // number ends just below 32768.
      strip[0] = V(x - 200, y - 0.0025f);
      strip[1] = V(x + 200, y + 0.0025f);
      strip[2] = V(x + real(-300, 300), y + real(-0.004f, 0.004f));
    }
    DrawTriangleStripSoftware(c, Color(integer(0, 255), integer(0, 255),
                              integer(0, 255), integer(0, 255)),
                              strip.data(), count, integer(0, 2) ? &texture : nullptr,
                              canvas.Bits(), static_cast<int>(canvas.pitch), FormatCode(format),
                              integer(0, 1), integer(0, 1));
    // Looks at the guards, the padding and the pixels outside the clip. What is drawn inside the
    // clip is not judged here.
    for (std::size_t i = 0; i < canvas.bytes.size(); ++i) {
      if (!canvas.IsPixelByte(i, c)) {
        ASSERT_EQ(canvas.bytes[i], GuardedCanvas::kGuardByte)
            << "iteration " << it << " byte " << i;
      }
    }
  }
}

TEST_F(StripDrawing, FlatSliverWritesOnlyInsideItsBounds) {
  // 200 px wide and 0.005 px tall across row 10: its edge steps do not fit 32 bits. The third
  // corner puts the flat edge on the long side or on a short one.
  const float corners[][3] = {{9.998f, 10.003f, 9.998f}, {9.999f, 10.004f, 10.0f},
                              {9.9975f, 10.0025f, 10.001f}};
  for (Format format : {Format::k8888, Format::k888, Format::k565, Format::k555}) {
    for (const auto& y : corners) {
      Canvas canvas(format, 400, 20);
      // The long edge climbs 0.005 over 200 pixels, a step of 40000 pixels per row. The corners
      // lie just above and just below y = 10, so row 10 is the only one whose samples the triangle
      // can meet.
      const TriangleVertex sliver[3] = {V(100, y[0], 0, 0, 0xFFFFFFFF), V(300, y[1], 0, 0, 0xFFFFFFFF),
                                        V(250, y[2], 0, 0, 0xFFFFFFFF)};
      DrawTriangleStripSoftware(Rect(0, 0, 400, 20), Color::White, sliver, 3, nullptr,
                                canvas.Bits(), static_cast<int>(canvas.pitch), FormatCode(format),
                                false, true);
      for (int row = 0; row < 20; ++row) {
        for (int x = 0; x < 400; ++x) {
          // Pixels 100 to 299 of row 10 may hold anything, drawn or not; all others must still be
          // zero.
          if (row != 10 || x < 100 || x >= 300) {
            ASSERT_EQ(canvas.Get(x, row), 0u) << x << "," << row;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace Wexo
