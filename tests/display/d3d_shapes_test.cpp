// The renderer's shapes and vertex lists: lines, rectangles and polygons, coloured triangle
// lists with one and two textures over single- and multi-piece images, the wrapping textured
// rectangle and the masked rectangle; what they send to the device and the pixels they leave.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/D3DClip.h"
#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::Rig;
using Wexo::Color;
using Wexo::QuadVertex;
using Wexo::QuadVertex2;
using Wexo::Rect;
namespace D3D = w32::testing::D3D;

// Expected corners are compared with the defaulted, exact float equality. That works because the
// values tested, such as 9.5 and 33.5, are whole numbers or halves, which a float holds without
// rounding. A position that rounds would need a tolerance instead.
struct XY {
  float x, y;
  bool operator==(const XY&) const = default;
};
// GoogleTest finds this operator through the type's namespace and prints points with it when a
// comparison fails. Without it, a mismatch would show raw bytes.
std::ostream& operator<<(std::ostream& os, const XY& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

// The order sent to the device is kept, since in strips and fans the order decides which triangles
// are formed. Two draws over the same corners in another order compare unequal.
std::vector<XY> Positions(const D3D::LoggedCall& call) {
  std::vector<XY> out;
  for (const D3D::LoggedVertex& v : call.vertices) out.push_back({v.x, v.y});
  return out;
}

// The calls other than the draws' own state, as "name arg0 arg1 ..." texts without objects.
std::vector<std::string> TextureCalls(const D3D::CallLog& log) {
  // Calls of other names, such as SetRenderState, are dropped, but the order of the three kinds
  // kept here stays that of the log. Tests can therefore check that a state is set before the draw
  // that needs it and reset after it.
  std::vector<std::string> out;
  for (const D3D::LoggedCall& c : log.Calls()) {
    if (c.call == "SetTexture") {
      // The texture's address changes from run to run, so it is reduced to set or null. Tests that
      // care which texture is bound read the logged argument themselves.
      out.push_back("SetTexture " + std::to_string(c.args[0]) + (c.args[1] ? " tex" : " null"));
    } else if (c.call == "SetTextureStageState") {
      out.push_back("Stage " + std::to_string(c.args[0]) + " " + std::to_string(c.args[1]) + "=" +
                    std::to_string(c.args[2]));
    } else if (c.call == "DrawPrimitive") {
      // The last number counts vertices, not primitives, so one listed triangle gives "n 3". The
      // vertex format is printed in decimal: 0x1C4 reads as 452 and 0x2C4 as 708.
      out.push_back("Draw " + std::to_string(c.args[0]) + " fvf " + std::to_string(c.args[1]) +
                    " n " + std::to_string(c.args[2]));
    }
  }
  return out;
}

// Images for one rig, prepared for drawing in A8R8G8B8 textures so that pixels come back
// exactly. Their textures go before they do, as the application's unregistering does.
class Images {
 public:
  // The rig is held by reference and used again on destruction, so an Images must be declared
  // after its Rig. Locals are destroyed in reverse order, which leaves the renderer alive while
  // the textures are released.
  explicit Images(Rig& rig) : rig_(rig) {}
  ~Images() {
    for (auto& image : images_) rig_.renderer().ReleaseImageTextures(image.get());
  }
  Images(const Images&) = delete;
  Images& operator=(const Images&) = delete;

  // The returned pointer is owned by this object and lasts as long as it does. The vector may move
  // its unique_ptrs when it grows, but the images they point to stay where they are.
  Wexo::MemoryImage* Make(int width, int height,
                          const std::function<std::uint32_t(int, int)>& f) {
    images_.push_back(d3d_rig::MakeImage(rig_, width, height, f));
    Wexo::MemoryImage* image = images_.back().get();
    // The flag goes in before PrepareImage, so that the textures are made with it. The check below
    // is an EXPECT because a GoogleTest ASSERT returns without a value and cannot stand in a
    // function that returns a pointer.
    image->mTextureFlags = Wexo::TEXFLAG_A8R8G8B8;
    EXPECT_TRUE(rig_.renderer().PrepareImage(image));
    return image;
  }

 private:
  Rig& rig_;
  std::vector<std::unique_ptr<Wexo::MemoryImage>> images_;
};

// Opens the scene and the draw mode's blend ahead of the log, so that a log holds only what
// the operation itself sends.
void OpenScene(Rig& rig) {
  // A failed ASSERT here leaves this helper but not the test that called it. Several tests call
  // this in a loop without ending the scene in between, so BeginScene has to report success for a
  // scene that is already open too.
  ASSERT_TRUE(rig.renderer().BeginScene());
  rig.renderer().SetBlendMode(Wexo::DRAWMODE_NORMAL);
}

// The colour depends on both coordinates, so a shifted, swapped or repeated texel shows up. For
// (1, 2), red is 37 + 22 = 0x3B, green 5 + 142 = 0x93 and blue 3 * 3 = 0x09, giving 0xFF3B9309.
// Along a row red steps by 37 modulo 256, so neighbours differ, and columns 64 apart differ by 64
// in red.
std::uint32_t Opaque(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
         static_cast<std::uint32_t>((x * 5 + y * 71) & 0xFF) << 8 |
         static_cast<std::uint32_t>((x ^ y) * 3 & 0xFF);
}

// Too few points, a negative count and a null array are tried in turn. No scene is opened
// beforehand, so the last check shows that these calls are turned away before the renderer begins
// one.
TEST(D3DShapes, FillPolyOfFewerThanThreePointsCallsNothing) {
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  const Wexo::Point points[2] = {{0, 0}, {10, 10}};
  D3D::CallLog log;
  rig.renderer().FillPoly(Color::White, points, 2, nullptr, 0, 0, 0);
  rig.renderer().FillPoly(Color::White, points, -4, nullptr, 0, 0, 0);
  rig.renderer().FillPoly(Color::White, nullptr, 3, nullptr, 0, 0, 0);
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_FALSE(rig.renderer().mSceneBegun);
}

TEST(D3DShapes, LinesRectanglesAndPolygonsSendTheirVertices) {
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  const Wexo::Point poly[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  // The rectangle is given as x, y, width and height, so it spans x 5 to 15 and y 5 to 105.
  // Cutting the 20 x 20 square with it moves the right edge to 15 but leaves the bottom at 20.
  const Rect clip(5, 5, 10, 100);
  struct Case {
    const char* name;
    std::function<void(Wexo::D3DInterface&)> draw;
    int type;
    std::vector<XY> vertices;
  };
  // Pixel centres lie on whole coordinates in this generation of Direct3D, so a filled rectangle
  // is moved by half a pixel to put its edges between pixels: x 10 with width 5 runs from 9.5 to
  // 14.5. Direct3D leaves the last pixel of a line strip undrawn, so the extra point past the end
  // is what lights the line's own end pixel.
  const Case cases[] = {
      {"line gets a third point past its end",
       [](Wexo::D3DInterface& r) { r.DrawLine(Color(0x102030), 0, 0, 0, 10, 0); },
       w32::D3DPT_LINESTRIP, {{0, 0}, {10, 0}, {10.5f, 0.5f}}},
      {"rectangle on pixel corners",
       [](Wexo::D3DInterface& r) { r.FillRect(Rect(10, 20, 5, 3), Color(0x102030), 0); },
       w32::D3DPT_TRIANGLESTRIP, {{9.5f, 19.5f}, {9.5f, 22.5f}, {14.5f, 19.5f}, {14.5f, 22.5f}}},
      {"polygon moved by whole pixels, no half-pixel offset",
       [&](Wexo::D3DInterface& r) { r.FillPoly(Color(0x102030), poly, 4, nullptr, 0, 3, -2); },
       w32::D3DPT_TRIANGLEFAN, {{3, -2}, {23, -2}, {23, 18}, {3, 18}}},
      {"polygon cut to its clip",
       [&](Wexo::D3DInterface& r) { r.FillPoly(Color(0x102030), poly, 4, &clip, 0, 0, 0); },
       w32::D3DPT_TRIANGLEFAN, {{5, 5}, {15, 5}, {15, 20}, {5, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene(rig);
    D3D::CallLog log;
    c.draw(rig.renderer());
    const auto textures = log.Calls("SetTexture");
    // Both stages are emptied, stage 0 first, so that a texture bound by an earlier draw cannot
    // colour a plain shape.
    ASSERT_EQ(textures.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(textures[i].args, (std::vector<std::uint64_t>{i, 0}));
    }
    const auto draws = log.Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], static_cast<std::uint64_t>(c.type));
    EXPECT_EQ(draws[0].args[1], 0x1C4u);
    EXPECT_EQ(Positions(draws[0]), c.vertices);
    for (const D3D::LoggedVertex& v : draws[0].vertices) {
      // The colour was given as 0x102030 with no alpha, and it has to arrive fully opaque.
      EXPECT_EQ(v.diffuse, 0xFF102030u);
      EXPECT_EQ(v.specular, 0u);
      EXPECT_EQ(v.rhw, 1.0f);
    }
  }
}

TEST(D3DShapes, ShapesCoverTheirPixelsOnEveryTarget) {
  for (const d3d_rig::TargetFormat& format : {d3d_rig::kX8R8G8B8, d3d_rig::kR5G6B5,
                                              d3d_rig::kX1R5G5B5}) {
    SCOPED_TRACE(format.name);
    Rig rig(format, 64, 48);
    ASSERT_EQ(rig.result, Wexo::RESULT_OK);
    // Clearing ends any scene, so the first shape below has to open one by itself. The black
    // ground is also what the untouched pixels are compared with.
    rig.ClearTo(0x000000);
    Wexo::D3DInterface& r = rig.renderer();
    r.FillRect(Rect(10, 20, 5, 3), Color(0xFF8040), Wexo::DRAWMODE_NORMAL);
    r.DrawLine(Color(0x00FF00), Wexo::DRAWMODE_NORMAL, 0, 0, 10, 0);
    const Wexo::Point tri[3] = {{30, 30}, {60, 30}, {30, 60}};
    // The clip spans x 40 to 140, beyond the 64-pixel target, and ends at y 35. The triangle thus
    // loses its left part and its lower rows, while on the right its own hypotenuse bounds it.
    const Rect clip(40, 0, 100, 35);
    r.FillPoly(Color(0x0000FF), tri, 3, &clip, Wexo::DRAWMODE_NORMAL, 0, 0);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        std::uint32_t expected = 0;
        if (x >= 10 && x <= 14 && y >= 20 && y <= 22) expected = 0xFF8040;
        if (y == 0 && x <= 10) expected = 0x00FF00;
        // The clipped triangle: x >= 40, y < 35, inside x + y < 90 (top-left rule on the
        // hypotenuse leaves its centres out).
        if (x >= 40 && y >= 30 && y < 35 && x + y < 90) expected = 0x0000FF;
        // The 16-bit targets lose low bits, so the expected colour goes through the same reduction
        // and widening as the pixel read. On r5g6b5, 0xFF8040 becomes 0xFF8242: green 0x80 keeps
        // 32 of 6 bits and widens to 130, blue 0x40 keeps 8 of 5 bits and widens to 66.
        ASSERT_EQ(rig.Pixel(x, y), rig.Stored(expected)) << x << ", " << y;
      }
    }
  }
}

TEST(D3DShapes, ColouredTrianglesOfOnePieceGoInListsOfOneHundred) {
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(32, 32, Opaque);
  std::vector<QuadVertex> triangles;
  for (int t = 0; t < 250; ++t) {
    // The position repeats every 50 triangles, so triangle 200, the first of the third list,
    // starts at x 0 again. The position checks below rely on that.
    const float x = static_cast<float>(t % 50);
    triangles.push_back({x, 0, 0, 0, 0, 0});
    triangles.push_back({x + 1, 0, 1, 0, 0x80112233, 0x00010203});
    triangles.push_back({x, 1, 0, 1, 0, 0});
  }
  OpenScene(rig);
  D3D::CallLog log;
  EXPECT_TRUE(rig.renderer().DrawVertexQuad(image, triangles.data(), 250,
                                             Color(10, 20, 30, 40), Wexo::DRAWMODE_NORMAL,
                                             100, 50));
  const auto draws = log.Calls("DrawPrimitive");
  ASSERT_EQ(draws.size(), 3u);
  // 250 triangles split into 100, 100 and 50, at three vertices each. The short last list shows
  // that the remainder is neither dropped nor padded.
  const std::uint64_t counts[3] = {300, 300, 150};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[i].args, (std::vector<std::uint64_t>{w32::D3DPT_TRIANGLELIST, 0x1C4,
                                                         counts[i], 0}));
  }
  // Colour 0 takes the call's colour, any other is kept; the second word is the specular.
  const D3D::LoggedVertex* v = draws[2].vertices.data();
  // Color(10, 20, 30, 40) has its alpha last, while the vertex holds alpha in the top byte: 40,
  // 10, 20, 30 become 0x28, 0x0A, 0x14, 0x1E.
  EXPECT_EQ(v[0].diffuse, 0x280A141Eu);
  EXPECT_EQ(v[1].diffuse, 0x80112233u);
  EXPECT_EQ(v[1].specular, 0x00010203u);
  // The call's offset of (100, 50) is added as it is, with no half-pixel shift, so callers place
  // these vertices on pixel corners themselves.
  EXPECT_EQ(v[0].x, 100.0f);
  EXPECT_EQ(v[1].x, 101.0f);
  EXPECT_EQ(v[2].y, 51.0f);
  EXPECT_EQ(v[1].tu, 1.0f);
  // The texture is set once, before the first list.
  const auto textures = log.Calls("SetTexture");
  // One call binds the image to stage 0 and the other empties stage 1. Two calls for three lists
  // mean that the binding is not repeated per list.
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_NE(textures[0].args[1], 0u);
  EXPECT_EQ(textures[1].args[1], 0u);

  // No triangles still set the textures and draw nothing.
  log.Clear();
  EXPECT_TRUE(rig.renderer().DrawVertexQuad(image, triangles.data(), 0, Color::White,
                                             0, 0, 0));
  EXPECT_EQ(log.Calls("SetTexture").size(), 2u);
  EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
}

// Pieces of at most 64 x 64, so that small images span several.
D3D::CapsValues SmallTextures() {
  // Tests install these limits before they construct the Rig, whose constructor sets the renderer
  // up. Being declared first, the limits also outlive the Rig.
  D3D::CapsValues caps;
  caps.maxWidth = 64;
  caps.maxHeight = 64;
  return caps;
}

TEST(D3DShapes, ColouredTrianglesOfSeveralPiecesAreCutAtPieceBorders) {
  D3D::Caps caps(SmallTextures());
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(128, 64, Opaque);  // two 64 x 64 pieces side by side
  ASSERT_TRUE(rig.renderer().PrepareImage(image));
  const Wexo::TextureGrid& grid = *image->mTextureGrid;
  ASSERT_EQ(grid.mColumns, 2);
  const std::uint64_t left = reinterpret_cast<std::uintptr_t>(grid.mPieces[0].mTexture);
  const std::uint64_t right = reinterpret_cast<std::uintptr_t>(grid.mPieces[1].mTexture);

  // Texture coordinates run from 0 to 1 over the whole 128-pixel image, so the piece border lies
  // at 0.5. A triangle from 0.25 to 0.75 gives a fan in each piece. The part beyond 1 is cut away
  // rather than wrapped, and a triangle wholly beyond it still returns true but draws nothing.
  struct Case {
    const char* name;
    std::vector<QuadVertex> triangle;
    std::vector<std::uint64_t> textures;  // the stage-0 texture of each fan
  };
  const Case cases[] = {
      {"within the right piece", {{0, 0, 0.6f, 0}, {10, 0, 0.9f, 0}, {0, 10, 0.6f, 1}}, {right}},
      {"across the border", {{0, 0, 0.25f, 0}, {10, 0, 0.75f, 0}, {0, 10, 0.25f, 1}},
       {left, right}},
      {"reaching past the image", {{0, 0, 0.25f, 0}, {10, 0, 3.0f, 0}, {0, 10, 0.25f, 1}},
       {left, right}},
      {"wholly past the image", {{0, 0, 1.5f, 0}, {10, 0, 3.0f, 0}, {0, 10, 1.5f, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene(rig);
    D3D::CallLog log;
    EXPECT_TRUE(rig.renderer().DrawVertexQuad(image, c.triangle.data(), 1, Color::White,
                                               0, 0, 0));
    std::vector<std::uint64_t> fans;
    const auto calls = log.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].call != "DrawPrimitive") continue;
      EXPECT_EQ(calls[i].args[0], static_cast<std::uint64_t>(w32::D3DPT_TRIANGLEFAN));
      for (const D3D::LoggedVertex& v : calls[i].vertices) {
        // The cut fans carry coordinates of their own piece, not of the image: 0.6 of the image is
        // 0.6 * 2 - 1 = 0.2 of the right piece.
        EXPECT_GE(v.tu, 0.0f);
        EXPECT_LE(v.tu, 1.0f);
      }
      // The stage-0 texture is set right before, then stage 1 is emptied.
      ASSERT_GE(i, 2u);
      EXPECT_EQ(calls[i - 2].call, "SetTexture");
      EXPECT_EQ(calls[i - 2].args[0], 0u);
      EXPECT_EQ(calls[i - 1].args, (std::vector<std::uint64_t>{1, 0}));
      fans.push_back(calls[i - 2].args[1]);
    }
    EXPECT_EQ(fans, c.textures);
  }
}

TEST(D3DShapes, CutTrianglesShowTheImageWithoutASeam) {
  D3D::Caps caps(SmallTextures());
  Rig rig(d3d_rig::kX8R8G8B8, 128, 128);
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  rig.ClearTo(0x000000);
  Images images(rig);
  // 96 x 96: a 64 x 64 piece, a 32-wide right column, a 32-high bottom row and a 32 x 32
  // corner, so the edge pieces' coordinates must be rescaled to their smaller textures.
  Wexo::MemoryImage* image = images.Make(96, 96, Opaque);
  ASSERT_EQ(image->mTextureGrid->mPieces.back().mWidth, 32);
  // Two triangles over the image's pixels, corners on pixel corners.
  const float l = -0.5f, t = -0.5f, r = 95.5f, b = 95.5f;
  // With corners at -0.5 and 95.5, pixel x samples the centre of texel x. Pixel 70 lies at 70.5 of
  // 96 in the image, which is 6.5 of 32 in the right column, the centre of its texel 6. A scaling
  // error in an edge piece would show as wrong colours.
  const QuadVertex quad[6] = {{l, t, 0, 0}, {r, t, 1, 0}, {l, b, 0, 1},
                              {r, t, 1, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
  ASSERT_TRUE(rig.renderer().DrawVertexQuad(image, quad, 2, Color::White,
                                             Wexo::DRAWMODE_NORMAL, 0, 0));
  // The loops go two pixels past the image, so a quad drawn too large fails as well as one with a
  // gap.
  for (int y = 0; y < 98; ++y) {
    for (int x = 0; x < 98; ++x) {
      const std::uint32_t expected = x < 96 && y < 96 ? Opaque(x, y) & 0xFFFFFF : 0;
      ASSERT_EQ(rig.Pixel(x, y), expected) << x << ", " << y;
    }
  }
}

TEST(D3DShapes, TwoTextureTrianglesSetTheCombineOfStageOne) {
  D3D::Caps caps(SmallTextures());
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(32, 32, Opaque);
  Wexo::MemoryImage* wide = images.Make(128, 64, Opaque);
  Wexo::MemoryImage* second = images.Make(16, 16, [](int, int) { return 0x80FFFFFFu; });
  // The last two numbers of each vertex are the second texture's coordinates. They lie far outside
  // 0 to 1 and differ at every corner, so a clamped, swapped or dropped value is noticed.
  const QuadVertex2 tri[3] = {{0, 0, 0.25f, 0, 0, 0, 7, 8},
                              {10, 0, 0.75f, 0, 0, 0, 9, 10},
                              {0, 10, 0.25f, 1, 0, 0, 11, 12}};
  const std::string colorOp = " " + std::to_string(w32::D3DTSS_COLOROP) + "=";
  const std::string alphaOp = " " + std::to_string(w32::D3DTSS_ALPHAOP) + "=";
  const std::string index = " " + std::to_string(w32::D3DTSS_TEXCOORDINDEX) + "=";
  struct Case {
    int combine;
    std::vector<std::string> stageOne;
  };
  // Combine 0 takes its colour from one argument and also sets the alpha operation, whereas the
  // others set the colour operation alone. The value 7 shows that a number outside 0 to 2 is
  // treated like 1.
  const Case cases[] = {
      {0, {"Stage 1" + colorOp + std::to_string(w32::D3DTOP_SELECTARG1),
           "Stage 1" + alphaOp + std::to_string(w32::D3DTOP_MODULATE)}},
      {2, {"Stage 1" + colorOp + std::to_string(w32::D3DTOP_MODULATE)}},
      {1, {"Stage 1" + colorOp + std::to_string(w32::D3DTOP_ADD)}},
      {7, {"Stage 1" + colorOp + std::to_string(w32::D3DTOP_ADD)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combine);
    ASSERT_TRUE(rig.renderer().PrepareImage(image));
    ASSERT_TRUE(rig.renderer().PrepareImage(second));
    OpenScene(rig);
    D3D::CallLog log;
    rig.renderer().DrawVertexQuad2(image, second, tri, 1, Color::White, 0, 0, 0,
                                   c.combine);
    // The combine is the one part that varies. After it, stage 1 gets its texture and coordinate
    // index before stage 0 does, and the list is drawn last.
    std::vector<std::string> expected = c.stageOne;
    expected.push_back("SetTexture 1 tex");
    expected.push_back("Stage 1" + index + "1");
    expected.push_back("SetTexture 0 tex");
    expected.push_back("Stage 0" + index + "0");
    expected.push_back("Draw 4 fvf 708 n 3");
    EXPECT_EQ(TextureCalls(log), expected);
    const auto draw = log.Calls("DrawPrimitive");
    ASSERT_EQ(draw.size(), 1u);
    // The second pair goes through unchanged.
    EXPECT_EQ(draw[0].vertices[1].tu2, 9.0f);
    EXPECT_EQ(draw[0].vertices[2].tv2, 12.0f);
  }

  // Several pieces: one fan per piece, format 0x2C4, the second pair carried along the cut.
  OpenScene(rig);
  D3D::CallLog log;
  rig.renderer().DrawVertexQuad2(wide, second, tri, 1, Color::White, 0, 0, 0, 0);
  const auto fans = log.Calls("DrawPrimitive");
  ASSERT_EQ(fans.size(), 2u);
  for (const auto& fan : fans) {
    EXPECT_EQ(fan.args[0], static_cast<std::uint64_t>(w32::D3DPT_TRIANGLEFAN));
    EXPECT_EQ(fan.args[1], 0x2C4u);
    // The border at u 0.5 crosses the top edge at x 5, halfway between 7 and 9, so the new vertex
    // there must carry tu2 = 8. A tolerance is used because cut vertices are computed.
    for (const D3D::LoggedVertex& v : fan.vertices) {
      // The second pair is linear over the triangle: tu2 = 7 + x / 5 + 2 y / 5.
      EXPECT_NEAR(v.tu2, 7 + v.x / 5 + 2 * v.y / 5, 1e-4);
    }
  }
  // Stage 1's second image stays set: no "SetTexture 1" between the fans.
  EXPECT_EQ(log.Calls("SetTexture").size(), 3u);
}

TEST(D3DShapes, StageOneLeftSetDoesNotChangeALaterPaint) {
  Rig rig(d3d_rig::kX8R8G8B8, 64, 64);
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  // Every third diagonal is half transparent, so the comparison covers blended pixels as well as
  // opaque ones. The second image is dark on one side and white on the other, so adding it by
  // mistake would alter the later paint.
  Wexo::MemoryImage* image = images.Make(16, 16, [](int x, int y) {
    return (x + y) % 3 == 0 ? 0x80FF8000u : Opaque(x, y);
  });
  Wexo::MemoryImage* second =
      images.Make(16, 16, [](int x, int) { return x < 8 ? 0xFF204060u : 0xFFFFFFFFu; });
  const Rect src(0, 0, 16, 16);

  auto paintAt = [&](int x, int y) {
    rig.renderer().Paint(image, static_cast<float>(x), static_cast<float>(y), src,
                         Color(200, 150, 100, 220), Wexo::DRAWMODE_NORMAL);
  };
  rig.ClearTo(0x303030);
  paintAt(0, 0);  // a fresh scene
  rig.renderer().EndScene();

  // The triangle begins at y 40, clear of the rows compared below, so it can affect them through
  // leftover stage state but not by covering them.
  const QuadVertex2 tri[3] = {{40, 40, 0, 0, 0, 0, 0, 0},
                              {60, 40, 1, 0, 0, 0, 1, 0},
                              {40, 60, 0, 1, 0, 0, 0, 1}};
  rig.renderer().DrawVertexQuad2(image, second, tri, 1, Color::White, 0, 0, 0, 1);
  paintAt(20, 0);  // the same scene, after stage 1 was set to add
  // Pixels are read after both paints because Pixel ends the scene. A read in between would put
  // the second paint in a new scene and defeat the test.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(rig.Pixel(20 + x, y), rig.Pixel(x, y)) << x << ", " << y;
    }
  }
}

TEST(D3DShapes, TexturedRectangleWrapsItsFirstPieceAndRestoresClamp) {
  Rig rig(d3d_rig::kX8R8G8B8, 160, 160);
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  rig.ClearTo(0x000000);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(64, 64, Opaque);
  OpenScene(rig);
  D3D::CallLog log;
  rig.renderer().DrawQuadRect(image, 0, 0, 128, 128, Color::White, Wexo::DRAWMODE_NORMAL,
                              0, 0, 2, 2);
  // The expected order matters: wrapping is switched on before the draw and clamping comes back
  // after it. Otherwise later images would take texels from their opposite edge.
  const std::string u = " " + std::to_string(w32::D3DTSS_ADDRESSU) + "=";
  const std::string v = " " + std::to_string(w32::D3DTSS_ADDRESSV) + "=";
  const std::string wrap = std::to_string(w32::D3DTADDRESS_WRAP);
  const std::string clamp = std::to_string(w32::D3DTADDRESS_CLAMP);
  EXPECT_EQ(TextureCalls(log),
            (std::vector<std::string>{"Stage 0" + u + wrap, "Stage 0" + v + wrap,
                                      "SetTexture 0 tex", "SetTexture 1 null",
                                      "Draw 5 fvf 452 n 4", "Stage 0" + u + clamp,
                                      "Stage 0" + v + clamp}));
  const auto draw = log.Calls("DrawPrimitive");
  ASSERT_EQ(draw.size(), 1u);
  EXPECT_EQ(Positions(draw[0]),
            (std::vector<XY>{{-0.5f, -0.5f}, {-0.5f, 127.5f}, {127.5f, -0.5f}, {127.5f, 127.5f}}));
  // Coordinates 0 to 2 over 128 pixels show the 64-pixel image twice each way, so pixel 66 must
  // equal texel 2. Steps of 3 visit both repeats while saving surface locks.
  for (int y = 0; y < 128; y += 3) {
    for (int x = 0; x < 128; x += 3) {
      ASSERT_EQ(rig.Pixel(x, y), Opaque(x % 64, y % 64) & 0xFFFFFF) << x << ", " << y;
    }
  }
  EXPECT_EQ(rig.Pixel(128, 128), 0u);
}

TEST(D3DShapes, TexturedRectangleOfSeveralPiecesRepeatsItsFirstPiece) {
  D3D::Caps caps(SmallTextures());
  Rig rig(d3d_rig::kX8R8G8B8, 160, 160);
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  rig.ClearTo(0x000000);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(128, 64, Opaque);  // two 64 x 64 pieces
  ASSERT_EQ(image->mTextureGrid->mColumns, 2);
  OpenScene(rig);
  D3D::CallLog log;
  // Coordinates are in the first piece's units: u 0..2 over 128 pixels shows that piece twice,
  // never the second one.
  rig.renderer().DrawQuadRect(image, 0, 0, 128, 64, Color::White, Wexo::DRAWMODE_NORMAL, 0, 0,
                              2, 1);
  const auto textures = log.Calls("SetTexture");
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures[0].args, (std::vector<std::uint64_t>{
                                  0, reinterpret_cast<std::uintptr_t>(
                                         image->mTextureGrid->mPieces[0].mTexture)}));
  // The second piece differs from the first by 64 in red at the same local column, so showing it
  // in the right half would fail here.
  for (int y = 0; y < 64; y += 3) {
    for (int x = 0; x < 128; x += 3) {
      ASSERT_EQ(rig.Pixel(x, y), Opaque(x % 64, y) & 0xFFFFFF) << x << ", " << y;
    }
  }
}

TEST(D3DShapes, MaskedRectangleIsCutAlongThePieces) {
  D3D::Caps caps(SmallTextures());
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(128, 64, Opaque);  // pieces 64 wide
  Wexo::MemoryImage* mask = images.Make(32, 32, [](int, int) { return 0xFFFFFFFFu; });

  struct Case {
    const char* name;
    Rect src;
    std::vector<std::vector<XY>> strips;
  };
  // Corners come as top left, bottom left, top right, bottom right. Neighbouring strips share the
  // very same x, 33.5, so no gap or overlap appears between them. A source that leaves the image
  // is refused whole instead of being trimmed: 120 + 16 passes the width of 128, and 60 + 16 the
  // height of 64.
  const Case cases[] = {
      {"within one piece", Rect(0, 0, 20, 10), {{{9.5f, 19.5f}, {9.5f, 29.5f}, {29.5f, 19.5f},
                                                  {29.5f, 29.5f}}}},
      // From source x 40: the first piece gives 24 columns, the strips meet at 10 + 24.
      {"across two pieces", Rect(40, 0, 40, 10),
       {{{9.5f, 19.5f}, {9.5f, 29.5f}, {33.5f, 19.5f}, {33.5f, 29.5f}},
        {{33.5f, 19.5f}, {33.5f, 29.5f}, {49.5f, 19.5f}, {49.5f, 29.5f}}}},
      {"empty", Rect(10, 10, 0, 5), {}},
      {"negative width", Rect(10, 10, -5, 5), {}},
      {"negative origin", Rect(-8, 0, 16, 16), {}},
      {"past the right edge", Rect(120, 0, 16, 16), {}},
      {"past the bottom edge", Rect(0, 60, 16, 16), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene(rig);
    D3D::CallLog log;
    rig.renderer().DrawQuadEx(image, mask, 10, 20, c.src, Color::White, 0, 0, 0, 1,
                              1, 0);
    std::vector<std::vector<XY>> strips;
    for (const auto& draw : log.Calls("DrawPrimitive")) {
      EXPECT_EQ(draw.args[0], static_cast<std::uint64_t>(w32::D3DPT_TRIANGLESTRIP));
      EXPECT_EQ(draw.args[1], 0x244u);
      strips.push_back(Positions(draw));
    }
    EXPECT_EQ(strips, c.strips);
  }

  // Mask coordinates follow the absolute source column over the rectangle's width: at the
  // border (source x 64) of a rectangle from 40, 40 wide, mu = 64 / 40 of the way.
  OpenScene(rig);
  D3D::CallLog log;
  rig.renderer().DrawQuadEx(image, mask, 10, 20, Rect(40, 0, 40, 10), Color::White, 0,
                            0.0f, 0.0f, 1.0f, 2.0f, 0);
  const auto draws = log.Calls("DrawPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  // Vertices 0 and 2 are the top left and top right corners, and vertex 1 is the bottom left. Mask
  // coordinates pass 1 because the column is not counted from the source's own left edge.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].tu2, 1.0f);     // 40 / 40
  EXPECT_FLOAT_EQ(draws[0].vertices[2].tu2, 1.6f);     // 64 / 40
  EXPECT_FLOAT_EQ(draws[1].vertices[2].tu2, 2.0f);     // 80 / 40
  EXPECT_FLOAT_EQ(draws[0].vertices[1].tv2, 2.0f);     // row 10 of 10, times 2
  // Image coordinates restart in each piece: the first strip begins at column 40 of 64, while the
  // second runs from column 0 to 80 - 64 = 16.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].tu, 40.0f / 64);
  EXPECT_FLOAT_EQ(draws[1].vertices[0].tu, 0.0f);
  EXPECT_FLOAT_EQ(draws[1].vertices[2].tu, 16.0f / 64);
}

TEST(D3DShapes, AFailedDrawIsRecordedAndTheNextPieceStillDraws) {
  D3D::Caps caps(SmallTextures());
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(128, 64, Opaque);
  Wexo::MemoryImage* mask = images.Make(32, 32, [](int, int) { return 0xFFFFFFFFu; });
  OpenScene(rig);
  D3D::CallLog log;
  {
    // One failure is allowed, so the first piece's draw fails and the second goes through. The
    // source is 128 wide to make sure that there are two draws.
    D3D::Fail fail(D3D::Call::DrawPrimitive, w32::D3DERR_INVALIDVERTEXFORMAT, 1);
    rig.renderer().DrawQuadEx(image, mask, 0, 0, Rect(0, 0, 128, 10), Color::White,
                              0, 0, 0, 1, 1, 0);
    EXPECT_EQ(fail.Failures(), 1);
  }
  const auto draws = log.Calls("DrawPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  // Direct3D results are HRESULTs, in which a negative value means failure and 0 is success.
  EXPECT_LT(draws[0].result, 0);
  EXPECT_EQ(draws[1].result, 0);
  EXPECT_EQ(Wexo::gD3DLastError, "DrawPrimitive (Tri) 1: D3DERR_INVALIDVERTEXFORMAT");
  // The message has to reach the application's settings as well as the global. The rig clears that
  // global when it closes, so the error does not carry over into the next test.
  EXPECT_EQ(rig.app.settings["Test3D\\RuntimeError"], Wexo::gD3DLastError);
}

TEST(D3DShapes, NothingIsSentWithoutASceneOrAnImage) {
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Images images(rig);
  Wexo::MemoryImage* image = images.Make(16, 16, Opaque);
  // This image is not owned by the Images object, so its textures are released by hand at the end,
  // while the renderer still exists.
  Wexo::MemoryImage empty(&rig.app);  // 0 x 0: no pieces, not drawable
  const Wexo::Point points[3] = {{0, 0}, {5, 0}, {0, 5}};
  const Wexo::TriangleVertex tv[3] = {};
  const QuadVertex qv[3] = {};
  const QuadVertex2 qv2[3] = {};
  const Rect src(0, 0, 8, 8);

  // Each drawing operation is tried twice: with the window minimized, where not a single device
  // call may appear, and, if it takes an image, with one that has no pixels.
  struct Case {
    const char* name;
    std::function<void(Wexo::D3DInterface&, Wexo::MemoryImage*)> draw;
    bool needsImage;
  };
  const Case cases[] = {
      {"line", [](auto& r, auto*) { r.DrawLine(Color::White, 0, 0, 0, 5, 5); }, false},
      {"rect", [](auto& r, auto*) { r.FillRect(Rect(0, 0, 4, 4), Color::White, 0); }, false},
      {"poly", [&](auto& r, auto*) { r.FillPoly(Color::White, points, 3, nullptr, 0, 0, 0); },
       false},
      {"triangles", [&](auto& r, auto* i) { r.PaintTriangles(i, tv, 1, Color::White, 0, 0, 0); },
       true},
      {"quad rect",
       [](auto& r, auto* i) { r.DrawQuadRect(i, 0, 0, 4, 4, Color::White, 0, 0, 0, 1, 1); }, true},
      {"masked",
       [&](auto& r, auto* i) { r.DrawQuadEx(i, i, 0, 0, src, Color::White, 0, 0, 0, 1, 1, 0); },
       true},
      {"vertex quad",
       [&](auto& r, auto* i) { EXPECT_FALSE(r.DrawVertexQuad(i, qv, 1, Color::White, 0, 0, 0)); },
       true},
      {"vertex quad 2",
       [&](auto& r, auto* i) { r.DrawVertexQuad2(i, i, qv2, 1, Color::White, 0, 0, 0, 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene is ended before the window is minimized, so the operation would have to begin a
    // new one. With a scene still open from the previous round, this would not be tested.
    rig.renderer().EndScene();
    w32::ShowWindow(rig.window, w32::SW_MINIMIZE);
    {
      D3D::CallLog log;
      c.draw(rig.renderer(), image);
      EXPECT_TRUE(log.Calls().empty());
    }
    w32::ShowWindow(rig.window, w32::SW_RESTORE);
    // Lines, rectangles and polygons take no image, so the second half has nothing to check for
    // them.
    if (!c.needsImage) continue;
    OpenScene(rig);
    D3D::CallLog log;
    c.draw(rig.renderer(), &empty);
    EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
    EXPECT_TRUE(log.Calls("SetRenderState").empty());  // not even the blend
  }
  rig.renderer().ReleaseImageTextures(&empty);
}

}  // namespace
