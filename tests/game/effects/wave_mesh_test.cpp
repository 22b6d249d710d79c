// The wave mesh: resting grid and texture coordinates, the cut where the scrolled texture
// wraps, mirrored and flat rectangles, the triangle bound, the phases drawn at the build, the
// swing of each kind and the meshes that hold nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/effects/WaveMesh.h"
#include "graphics/Graphics.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/graphics/RecordingImage.h"

namespace Wexo {
namespace {

using testing::NamedImage;

class WaveMeshTest : public ::testing::Test {
 protected:
  wexo_game_test::GameGlobalsReset globals;
  NamedImage image{100, 50, "water"};
};

// Every u of the triangles of one row of cells, in the order written.
std::vector<float> TriangleUs(const WaveMesh& mesh) {
  std::vector<float> us;
  for (int k = 0; k < 3 * mesh.TriangleCount(); ++k) us.push_back(mesh.Triangles()[k].mU);
  return us;
}

TEST_F(WaveMeshTest, RestingGridCoversTheRectangleWithTheImage) {
  WaveMesh mesh;
  mesh.Build(WaveKind::kRipple, 5, 2, &image, {10, 20}, {200, 50}, {0, 0});
  ASSERT_EQ(mesh.TriangleCount(), 20);
  for (int row = 0; row <= 2; ++row) {
    for (int column = 0; column <= 5; ++column) {
      const WaveMeshVertex& v = mesh.Vertex(column, row);
      EXPECT_FLOAT_EQ(v.mX, 10 + 40.0f * column);
      EXPECT_FLOAT_EQ(v.mY, 20 + 25.0f * row);
      EXPECT_FLOAT_EQ(v.mU, 0.2f * column);
      EXPECT_FLOAT_EQ(v.mV, 0.5f * row);
      EXPECT_EQ(v.mColor, 0xFFFFFFFFu);
    }
  }
  // Triangles come as quads (tl, tr, br) and (br, bl, tl), without vertex colour.
  const TriangleVertex* t = mesh.Triangles();
  EXPECT_FLOAT_EQ(t[0].mX, 10);
  EXPECT_FLOAT_EQ(t[1].mX, 50);
  EXPECT_FLOAT_EQ(t[2].mY, 45);
  EXPECT_FLOAT_EQ(t[4].mX, 10);
  EXPECT_FLOAT_EQ(t[5].mY, 20);
  for (int k = 0; k < 60; ++k) EXPECT_EQ(t[k].mColor, 0u);
}

TEST_F(WaveMeshTest, ScrolledTextureIsCutWhereItWraps) {
  WaveMesh mesh;
  mesh.Build(WaveKind::kWave, 5, 1, &image, {0, 0}, {100, 10}, {30, 0});
  // u passes 1 at 3.5 cells: column 3 is cut at its middle, 12 triangles for the row.
  ASSERT_EQ(mesh.TriangleCount(), 12);
  const TriangleVertex* t = mesh.Triangles();
  // Cells 0-2 whole (18 vertices), then the two halves of cell 3.
  const TriangleVertex* left = t + 18;
  const TriangleVertex* right = t + 24;
  EXPECT_FLOAT_EQ(left[1].mX, 70);  // St
  EXPECT_FLOAT_EQ(left[1].mU, 1);
  EXPECT_FLOAT_EQ(left[2].mU, 1);  // Sb
  EXPECT_FLOAT_EQ(right[0].mX, 70);
  EXPECT_FLOAT_EQ(right[0].mU, 0);
  EXPECT_FLOAT_EQ(right[1].mU, 0.1f);  // tr: 0.8 + 0.3 - 1
  EXPECT_FLOAT_EQ(left[0].mU, 0.9f);   // tl

  WaveMesh backwards;
  backwards.Build(WaveKind::kWave, 5, 1, &image, {0, 0}, {100, 10}, {-30, 0});
  WaveMesh forwards;
  forwards.Build(WaveKind::kWave, 5, 1, &image, {0, 0}, {100, 10}, {70, 0});
  EXPECT_FLOAT_EQ(backwards.Scroll().mX, 70);
  EXPECT_EQ(TriangleUs(backwards), TriangleUs(forwards));
}

TEST_F(WaveMeshTest, NegativeSizesMirrorOrFlatten) {
  WaveMesh plain;
  plain.Build(WaveKind::kRipple, 5, 2, &image, {10, 20}, {200, 50}, {0, 0});
  WaveMesh mirrored;
  mirrored.Build(WaveKind::kRipple, 5, 2, &image, {10, 20}, {-200, 50}, {0, 0});
  for (int column = 0; column <= 5; ++column) {
    // The same rectangle, run from the far edge back: the image is mirrored left to right.
    EXPECT_FLOAT_EQ(mirrored.Vertex(column, 0).mX, plain.Vertex(5 - column, 0).mX);
    EXPECT_FLOAT_EQ(mirrored.Vertex(column, 0).mU, plain.Vertex(column, 0).mU);
  }
  WaveMesh flat;
  flat.Build(WaveKind::kRipple, 5, 2, &image, {10, 20}, {200, -50}, {0, 30});
  for (int row = 0; row <= 2; ++row) {
    EXPECT_FLOAT_EQ(flat.Vertex(0, row).mY, plain.Vertex(0, 2 - row).mY);
    EXPECT_EQ(flat.Vertex(3, row).mV, 0.0f);
  }
  EXPECT_EQ(flat.TriangleCount(), 20);
}

TEST_F(WaveMeshTest, FiveByFiveNeverPassesItsCapacity) {
  NamedImage square(64, 64, "square");
  // Scrolls that put coordinates exactly on 1, just past it, and in both axes at once.
  const std::pair<float, float> scrolls[] = {{0, 0},    {12.8f, 0}, {0, 12.8f}, {12.8f, 12.8f}, {63.99f, 0.01f},
                                             {32, 32}, {-0.001f, 5}, {1e-6f, 1e-6f}, {51.2f, 38.4f}, {1e7f, -1e7f}};
  for (auto [su, sv] : scrolls) {
    SCOPED_TRACE(su);
    WaveMesh mesh;
    mesh.Build(WaveKind::kRipple, 5, 5, &square, {0, 0}, {320, 320}, {su, sv});
    EXPECT_EQ(mesh.TriangleCapacity(), 72);
    EXPECT_LE(mesh.TriangleCount(), 72);
    EXPECT_GE(mesh.TriangleCount(), 50);
    for (int k = 0; k < 20; ++k) {
      mesh.Update({su + 3.3f * k, sv - 1.7f * k}, {320, 320}, {0, 0});
      EXPECT_LE(mesh.TriangleCount(), 72);
    }
  }
}

TEST_F(WaveMeshTest, BuildDrawsThePhasesAndMovesNothing) {
  gGameRandom = GameRandom();
  GameRandom expected;
  WaveMesh mesh;
  mesh.Build(WaveKind::kRipple, 5, 5, &image, {0, 0}, {100, 100}, {0, 0});
  EXPECT_EQ(mesh.Clock(), 10);
  for (int row = 0; row <= 5; ++row) {
    for (int column = 0; column <= 5; ++column) {
      EXPECT_EQ(mesh.Vertex(column, row).mPhase, (expected.Next() * 2000) >> 15);
      EXPECT_FLOAT_EQ(mesh.Vertex(column, row).mY, 20.0f * row);
    }
  }
  EXPECT_EQ(gGameRandom.mState, expected.mState);
}

struct KindCase {
  WaveKind kind;
  float amplitude;
  float range;
  bool alongX;
  // Which grid points of a 5 x 2 mesh swing.
  bool (*moves)(int column, int row);
};

TEST_F(WaveMeshTest, EachKindSwingsItsVerticesOnItsAxis) {
  const KindCase cases[] = {
      {WaveKind::kRipple, 8, 2000, false, [](int c, int r) { return c > 0 && c < 5 && r > 0 && r < 2; }},
      {WaveKind::kSway, 16, 1000, true, [](int c, int r) { return c > 0 && c < 5 && r > 0; }},
      {WaveKind::kWave, 8, 2000, false, [](int, int) { return true; }},
      {WaveKind::kCaustic, 20, 2000, true, [](int c, int r) { return c > 0 && c < 5 && r > 0 && r < 2; }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    WaveMesh mesh;
    mesh.Build(c.kind, 5, 2, &image, {0, 0}, {100, 40}, {0, 0});
    mesh.Update({0, 0}, {100, 40}, {0, 0});
    for (int row = 0; row <= 2; ++row) {
      for (int column = 0; column <= 5; ++column) {
        const WaveMeshVertex& v = mesh.Vertex(column, row);
        const float swing = c.amplitude * std::sin(static_cast<float>(v.mPhase + 20) * 3.14159265f / c.range);
        const float dx = v.mX - 20.0f * column;
        const float dy = v.mY - 20.0f * row;
        const float moved = c.moves(column, row) ? swing : 0.0f;
        EXPECT_NEAR(c.alongX ? dx : dy, moved, 1e-4) << column << "," << row;
        EXPECT_EQ(c.alongX ? dy : dx, 0.0f);
      }
    }
  }
  // A ripple vertex of phase 0 on the update after the build: 8 x sin(20 pi / 2000). The seed
  // is the one whose fifth draw (the inner vertex of a 2 x 2 grid) is 0.
  gGameRandom.mState = 380547949u;
  WaveMesh mesh;
  mesh.Build(WaveKind::kRipple, 2, 2, &image, {0, 0}, {10, 10}, {0, 0});
  mesh.Update({0, 0}, {10, 10}, {0, 0});
  const WaveMeshVertex& v = mesh.Vertex(1, 1);
  ASSERT_EQ(v.mPhase, 0);
  EXPECT_NEAR(v.mY - 5, 8 * std::sin(20 * 3.14159265358979 / 2000), 1e-6);
}

TEST_F(WaveMeshTest, MeshesWithoutTextureHoldNoTrianglesButKeepTheDrawsInStep) {
  NamedImage noWidth(0, 50, "thin");
  struct Case {
    const char* what;
    Image* image;
    float width;
  } cases[] = {{"no image", nullptr, 100}, {"image without width", &noWidth, 100}, {"zero width", &image, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGameRandom = GameRandom();
    GameRandom expected;
    for (int k = 0; k < 36; ++k) expected.Next();
    WaveMesh mesh;
    mesh.Build(WaveKind::kRipple, 5, 5, c.image, {0, 0}, {c.width, 100}, {0, 0});
    mesh.Update({5, 5}, {c.width, 100}, {0, 0});
    EXPECT_EQ(mesh.TriangleCount(), 0);
    EXPECT_EQ(gGameRandom.mState, expected.mState);
    testing::RecordingImage screen(100, 100);
    Graphics graphics(&screen);
    mesh.Draw(graphics);
    EXPECT_TRUE(screen.mCalls.empty());
  }
}

TEST_F(WaveMeshTest, DrawIsOneTriangleCallWithTheMeshCount) {
  WaveMesh mesh;
  mesh.Build(WaveKind::kRipple, 5, 5, &image, {0, 0}, {100, 100}, {30, 0});
  testing::RecordingImage screen(100, 100);
  Graphics graphics(&screen);
  mesh.Draw(graphics);
  ASSERT_EQ(screen.mCalls.size(), 1u);
  EXPECT_EQ(screen.mLastTriangles, mesh.Triangles());
  EXPECT_NE(screen.mCalls[0].find(std::to_string(mesh.TriangleCount())), std::string::npos) << screen.mCalls[0];
}

}  // namespace
}  // namespace Wexo
