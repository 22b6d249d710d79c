/*
 * Checks how Graphics turns drawing calls into operations of its destination image. The mapping
 * tests draw on a RecordingImage, whose mCalls gathers a line of text per operation, and compare
 * those lines with the expected ones. One table of cases serves two tests, first plain and then
 * with a scale set. Separate tests take nine-slices, null images, bad tile counts and the static
 * quad calls, which depend on the global gLevelGraphics. The state tests cover the clip, the state
 * stack, copies and line clipping, and a Font subclass that notes its calls serves the text tests.
 */
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tests/support/graphics/FakeImageHost.h"
#include "tests/support/graphics/RecordingImage.h"

namespace Wexo {
namespace {

using testing::FakeImageHost;
using testing::NamedImage;
using testing::RecordingImage;
using testing::ScopedImageHost;
using Calls = std::vector<std::string>;

// Sources: A 20 x 20, W 25 x 10, T 40 x 20 in 4 columns and 2 rows, M a mask.
struct Sources {
  // A is square with its middle at (10, 10), which keeps the sums for centred transforms short.
  NamedImage a{20, 20, "A"};
  NamedImage w{25, 10, "W"};
  NamedImage t{40, 20, "T"};
  NamedImage m{8, 8, "M"};
  Sources() {
    // Cuts T into tiles of 10 x 10, from 40 / 4 and 20 / 2.
    t.mColumns = 4;
    t.mRows = 2;
  }
};

// One row of the table: what to draw on a destination of the given size, and the operations that
// must reach it.
struct MapCase {
  const char* name;
  int destWidth;
  int destHeight;
  // Gets a new Graphics and new sources for each run, so a case may change state without putting
  // it back.
  std::function<void(Graphics&, Sources&)> draw;
  // The complete list in order. An empty list means that nothing may reach the image.
  Calls expected;
};

// Rectangles in the expected lines are x, y, width, height, and colours are hex with alpha first.
// Plain paints give the destination position and then the source rectangle; stretched ones give
// destination, source and clip rectangles. Image draws carry the colour ffffffff unless tinting is
// on.
std::vector<MapCase> MappingCases() {
  // Captured by copy in the cases below, because they run after this function has returned.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return {
      {"fill with alpha 0 reaches nothing", 100, 100,
       [](Graphics& g, Sources&) {
         g.SetColor(Color(1, 2, 3, 0));
         g.FillRect(0, 0, 5, 5);
       },
       {}},
      {"line with alpha 0 still draws", 100, 100,
       [](Graphics& g, Sources&) {
         g.SetColor(Color(1, 2, 3, 0));
         g.DrawLine(1, 2, 3, 4);
       },
       {"DrawLine 1 2 3 4 00010203 0"}},
      {"fill is clipped and reaches the image even when empty", 100, 100,
       [](Graphics& g, Sources&) {
         g.SetDrawMode(1);
         // Columns 90 to 109 lose the 10 past the right edge, and rows -5 to 4 lose the 5 above
         // the top. The second fill has nothing left and still arrives, as an empty rectangle.
         g.FillRect(90, -5, 20, 10);
         g.FillRect(200, 200, 5, 5);
       },
       {"FillRect [90 0 10 5] ff000000 1", "FillRect [0 0 0 0] ff000000 1"}},
      {"outline inside the clip is one image outline", 10, 10,
       [](Graphics& g, Sources&) { g.DrawRect(0, 0, 9, 9); },
       {"DrawRect [0 0 9 9] ff000000 0"}},
      {"outline past the clip is four fills", 10, 10,
       [](Graphics& g, Sources&) { g.DrawRect(Rect(0, 0, 10, 10)); },
       {"FillRect [0 0 10 1] ff000000 0", "FillRect [0 10 10 0] ff000000 0",
        "FillRect [0 1 1 9] ff000000 0", "FillRect [10 1 0 9] ff000000 0"}},
      {"translations truncate the sum toward zero", 100, 100,
       [](Graphics& g, Sources&) {
         // The cast is applied to the sum, not to the translation: 0 - 0.7 becomes 0 where
         // rounding down would give -1, and 10 - 0.7 = 9.3 becomes 9.
         g.mTransX = 0.7f;
         g.mTransY = -0.7f;
         g.FillRect(0, 0, 5, 5);
         g.FillRect(10, 10, 5, 5);
       },
       {"FillRect [0 0 5 5] ff000000 0", "FillRect [10 9 5 5] ff000000 0"}},
      {"whole image clipped on the top left", 100, 100,
       [](Graphics& g, Sources& s) { g.DrawImage(&s.a, -5, -5); },
       {"Paint A 0 0 [5 5 15 15] ffffffff 0"}},
      {"whole image wholly outside", 100, 100,
       [](Graphics& g, Sources& s) { g.DrawImage(&s.a, 100, 0); }, {}},
      {"source rectangle clipped on the right", 100, 100,
       [](Graphics& g, Sources& s) { g.DrawImage(&s.w, 90, 3, Rect(5, 2, 20, 5)); },
       {"Paint W 90 3 [5 2 10 5] ffffffff 0"}},
      {"sources reaching outside the image draw nothing", 100, 100,
       [](Graphics& g, Sources& s) {
         // An oversized source rectangle is refused whole, not trimmed: 10 + 20 passes the width
         // 25, 6 + 5 passes the height 10, and the others begin at -1.
         g.DrawImage(&s.w, 0, 0, Rect(10, 0, 20, 5));
         g.DrawImage(&s.w, 0, 0, Rect(0, 6, 5, 5));
         g.DrawImage(&s.w, 0, 0, Rect(-1, 0, 5, 5));
         g.DrawImage(&s.w, 0, 0, Rect(0, -1, 5, 5));
         g.DrawFlipped(&s.w, 0, 0, Rect(-1, 0, 5, 5));
       },
       {}},
      {"flipped takes its source x from the right", 100, 100,
       [](Graphics& g, Sources& s) {
         // Cutting the destination on one side removes the opposite side of the source. Five
         // columns lost on the left leave source columns 0 to 14; ten lost on the right make the
         // source start at 10. Rows are not mirrored, so y = -3 skips the top 3.
         g.DrawFlipped(&s.a, -5, 0, Rect(0, 0, 20, 20));
         g.DrawFlipped(&s.a, 90, -3, Rect(0, 0, 20, 20));
       },
       {"PaintFlipped A 0 0 [0 0 15 20] ffffffff 0",
        "PaintFlipped A 90 0 [10 3 10 17] ffffffff 0"}},
      {"tinting passes the colour to images", 100, 100,
       [](Graphics& g, Sources& s) {
         // In hex the parts are 0a, 14, 1e and alpha 28, written alpha first as 280a141e.
         g.SetColor(Color(10, 20, 30, 40));
         g.SetTintImages(true);
         g.SetDrawMode(1);
         g.DrawImage(&s.a, 0, 0);
       },
       {"Paint A 0 0 [0 0 20 20] 280a141e 1"}},
      {"stretched and mirrored stretched", 100, 100,
       [](Graphics& g, Sources& s) {
         // The translation moves the destination only, from (5, 5) to (7, 8), and leaves the
         // source rectangle alone.
         g.Translate(2, 3);
         g.DrawImage(&s.a, Rect(5, 5, 40, 40), Rect(0, 0, 20, 20));
         // Shows up as the last word of the lines that follow it, true instead of false.
         g.SetNearestScaling(true);
         g.DrawFlipped(&s.a, Rect(5, 5, 40, 40), Rect(0, 0, 20, 20), true);
         // With the mirror argument false the call ends up as the plain stretched paint.
         g.DrawFlipped(&s.a, Rect(5, 5, 40, 40), Rect(0, 0, 20, 20), false);
       },
       {"PaintScaled A [7 8 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 false",
        "PaintScaledFlipped A [7 8 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 true",
        "PaintScaled A [7 8 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 true"}},
      {"a negative stretched width or height mirrors over the same box", 100, 100,
       [](Graphics& g, Sources& s) {
         // 45 - 40 = 5 is the left edge of the box, and the translation makes it 7. A negative
         // width, a negative height or both at once all give the same mirrored call.
         g.Translate(2, 3);
         g.DrawImage(&s.a, Rect(45, 5, -40, 40), Rect(0, 0, 20, 20));
         // INT_MIN has no positive counterpart in an int, so this call and the next draw nothing.
         g.DrawImage(&s.a, Rect(5, 5, INT_MIN, 40), Rect(0, 0, 20, 20));
         g.DrawImage(&s.a, Rect(5, 5, 40, INT_MIN), Rect(0, 0, 20, 20));
         g.DrawImage(&s.a, Rect(5, 45, 40, -40), Rect(0, 0, 20, 20));
         g.DrawImage(&s.a, Rect(45, 45, -40, -40), Rect(0, 0, 20, 20));
       },
       {"PaintScaledFlipped A [7 8 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 false",
        "PaintScaledFlipped A [7 8 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 false",
        "PaintScaledFlipped A [7 8 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 false"}},
      {"subpixel, rotated and matrix draws add the translation", 100, 100,
       [](Graphics& g, Sources& s) {
         // Added to the position in each of these forms: 1.5 + 2 = 3.5, 1 + 2 = 3 and 5 + 2 = 7.
         // Rotation centres and source rectangles stay as given.
         g.Translate(2, 3);
         g.DrawImageSubpixel(&s.a, 1.5f, 2.5f);
         g.DrawImageSubpixel(&s.a, 1.5f, 2.5f, Rect(1, 2, 3, 4));
         g.DrawRotatedSubpixel(&s.a, 1.5f, 2.5f, 0.25, 4.5f, 5.5f);
         // A null source rectangle stands for the whole image.
         g.DrawRotated(&s.a, 1, 2, 0.5, 3, 4, nullptr);
         const Rect src(1, 1, 5, 5);
         g.DrawRotated(&s.a, 1, 2, 0.5, 3, 4, &src);
         // Of the calls in this case, the matrix paints carry this flag, as their last word.
         g.SetBilinearFiltering(true);
         g.DrawWithMatrix(&s.a, Matrix3x3(), 5, 6);
         g.DrawWithMatrix(&s.a, Matrix3x3(), Rect(1, 2, 3, 4), 5, 6);
       },
       {"PaintSubpixel A 3.5 5.5 [0 0 20 20] [0 0 100 100] ffffffff 0",
        "PaintSubpixel A 3.5 5.5 [1 2 3 4] [0 0 100 100] ffffffff 0",
        "PaintRotated A 3.5 5.5 [0 0 20 20] [0 0 100 100] ffffffff 0 0.25 4.5 5.5",
        "PaintRotated A 3 5 [0 0 20 20] [0 0 100 100] ffffffff 0 0.5 3 4",
        "PaintRotated A 3 5 [1 1 5 5] [0 0 100 100] ffffffff 0 0.5 3 4",
        "PaintWithMatrix A 7 9 [0 0 100 100] ffffffff 0 [0 0 20 20] true",
        "PaintWithMatrix A 7 9 [0 0 100 100] ffffffff 0 [1 2 3 4] true"}},
      {"tiles by number, column and row", 100, 100,
       [](Graphics& g, Sources& s) {
         // Tile 5 in 4 columns is column 1, row 1, so its source starts at (10, 10). Numbers run
         // from 0 to 7, so 8 and -1 draw nothing.
         g.DrawTile(&s.t, 0, 0, 5);
         g.DrawTile(&s.t, 0, 0, 8);
         g.DrawTile(&s.t, 0, 0, -1);
         g.DrawTile(&s.t, 0, 0, 3, 0);
         // Columns end at 3 and rows at 1, so this call and the next fall outside the grid.
         g.DrawTile(&s.t, 0, 0, 4, 0);
         g.DrawTile(&s.t, 0, 0, 0, 2);
         // Tile 6 is column 2, row 1, which gives the source corner (20, 10).
         g.DrawTile(&s.t, Rect(1, 2, 30, 30), 6);
         g.DrawTile(&s.t, Rect(1, 2, 30, 30), 0, -1);
       },
       {"Paint T 0 0 [10 10 10 10] ffffffff 0", "Paint T 0 0 [30 0 10 10] ffffffff 0",
        "PaintScaled T [1 2 30 30] [20 10 10 10] [0 0 100 100] ffffffff 0 false"}},
      {"row tiles take column 0", 100, 100,
       [](Graphics& g, Sources& s) {
         // Here the number is a row, so 1 means y = 10 in the source and 2 is already past the
         // last row.
         g.DrawTileSubpixel(&s.t, 1, 3.5f, 4);
         g.DrawTileSubpixel(&s.t, 2, 3.5f, 4);
         g.DrawTileRotated(&s.t, 1, 3, 4, 0.25, 5, 6);
         g.DrawTileRotated(&s.t, -1, 3, 4, 0.25, 5, 6);
         ImageTransform t;
         // The tile is centred on the point and half a pixel is added: 50 - 5 + 0.5 = 45.5.
         g.DrawTileWithTransform(&s.t, 0, t, 50, 50);
       },
       {"PaintSubpixel T 3.5 4 [0 10 10 10] [0 0 100 100] ffffffff 0",
        "PaintRotated T 3 4 [0 10 10 10] [0 0 100 100] ffffffff 0 0.25 5 6",
        "PaintSubpixel T 45.5 45.5 [0 0 10 10] [0 0 100 100] ffffffff 0"}},
      {"textured rectangle clipped to half its width on the left", 100, 100,
       [](Graphics& g, Sources& s) {
         // The left 50 of 100 columns are cut off, so the left texture edge moves half way from
         // 0.25 to 0.75, which is 0.5. The right edge keeps 0.75.
         g.DrawImageRectTex(&s.a, -50, 0, 100, 20, 0.25f, 0, 0.75f, 1);
         // Only 0.05 of a column would be visible, and that leaves no call.
         g.DrawImageRectTex(&s.a, 99.95f, 0, 100, 20, 0, 0, 1, 1);
       },
       {"PaintTexRect A 0 0 50 20 ffffffff 0 false 0.5 0 0.75 1"}},
      {"masked draw clips like a whole image", 100, 100,
       [](Graphics& g, Sources& s) {
         // The source rectangle loses the 5 columns off the left edge, while the mask's corner
         // fractions are passed on as given.
         g.DrawImageMasked(&s.a, -5, 0, &s.m, 0, 0.25f, 1, 0.75f);
         g.DrawImageMasked(&s.a, 100, 0, &s.m, 0, 0, 1, 1);
       },
       {"PaintMasked A 0 0 20 20 [5 0 15 20] ffffffff 0 M 0 0.25 1 0.75 0"}},
      {"textured triangles get the translation apart", 100, 100,
       [](Graphics& g, Sources& s) {
         static const TriangleVertex v[6] = {};
         // The vertices are not shifted; the offset reaches the image as the numbers 2 and 3.
         g.Translate(2, 3);
         g.DrawTexturedTriangles(&s.a, v, 2);
       },
       {"PaintTriangles A 2 [0 0 100 100] ffffffff 0 2 3 false"}},
      {"transform mirrored is a flipped paint", 100, 100,
       [](Graphics& g, Sources& s) {
         ImageTransform t;
         // A mirror keeps the size, so the corner is 50 - 10 = 40 on both axes and the plain
         // flipped paint will do.
         t.Scale(-1, 1);
         g.DrawWithTransform(&s.a, t, 50, 50);
       },
       {"PaintFlipped A 40 40 [0 0 20 20] ffffffff 0"}},
      {"transform mirrored and stretched mirrors over the same box at either x scale", 100, 100,
       [](Graphics& g, Sources& s) {
         ImageTransform t;
         // The box is 20 x 40 around (50, 50), so its corner is (50 - 10, 50 - 20) = (40, 30).
         t.Scale(-1, 2);
         g.DrawWithTransform(&s.a, t, 50, 50);
         // (-2, 2) in the simple form: a plain flip, then an even stretch.
         ImageTransform u;
         u.Scale(-1, 1);
         // The two steps multiply to (-2, 2), so the box is 40 x 40 with its corner at (30, 30).
         u.Scale(2, 2);
         g.DrawWithTransform(&s.a, u, 50, 50);
       },
       {"PaintScaledFlipped A [40 30 20 40] [0 0 20 20] [0 0 100 100] ffffffff 0 false",
        "PaintScaledFlipped A [30 30 40 40] [0 0 20 20] [0 0 100 100] ffffffff 0 false"}},
      {"transform scaled is a stretched paint", 100, 100,
       [](Graphics& g, Sources& s) {
         ImageTransform t;
         // The size becomes 40 x 10. The corner is x = 50 + 3 - 20 = 33 and y = 50 - 5 = 45.
         t.Scale(2, 0.5f);
         t.Translate(3, 0);
         g.DrawWithTransform(&s.a, t, 50, 50);
       },
       {"PaintScaled A [33 45 40 10] [0 0 20 20] [0 0 100 100] ffffffff 0 false"}},
      {"transform complex is a matrix paint", 100, 100,
       [](Graphics& g, Sources& s) {
         ImageTransform t;
         t.Rotate(0.5f);
         // A rotation followed by a scale has no simpler paint. The matrix paint receives the
         // centre (50, 50) itself, not a corner.
         t.Scale(2, 2);
         g.DrawWithTransform(&s.a, t, 50, 50);
       },
       {"PaintWithMatrix A 50 50 [0 0 100 100] ffffffff 0 [0 0 20 20] false"}},
      {"transform rotated is a rotated paint, truncated when placed by ints", 100, 100,
       [](Graphics& g, Sources& s) {
         ImageTransform t;
         t.Rotate(0.5f);
         g.DrawWithTransform(&s.a, t, 50, 50);
         // The corner is 50 - 10 + 0.5 = 40.5. The call above cuts the half off and gives 40.
         g.DrawWithTransformSubpixel(&s.a, t, 50, 50);
       },
       {"PaintRotated A 40 40 [0 0 20 20] [0 0 100 100] ffffffff 0 0.5 10 10",
        "PaintRotated A 40.5 40.5 [0 0 20 20] [0 0 100 100] ffffffff 0 0.5 10 10"}},
      {"transform translated", 100, 100,
       [](Graphics& g, Sources& s) {
         ImageTransform t;
         t.Translate(1, 1);
         g.DrawWithTransform(&s.a, t, 50, 50);
         // Centres the 10 x 10 source rectangle, not the whole image: x = 50.5 + 1 - 5 + 0.5 = 47
         // and y = 50 + 1 - 5 + 0.5 = 46.5.
         g.DrawWithTransformSubpixel(&s.a, t, Rect(0, 0, 10, 10), 50.5f, 50);
       },
       {"Paint A 41 41 [0 0 20 20] ffffffff 0",
        "PaintSubpixel A 47 46.5 [0 0 10 10] [0 0 100 100] ffffffff 0"}},
      {"transforms that cannot be placed draw nothing", 100, 100,
       [nan](Graphics& g, Sources& s) {
         ImageTransform t;
         // None of the three can become an int: this one is not a number, the next lies past
         // 2147483647, and the last gives a width of about 2e31.
         t.Translate(nan, 0);
         g.DrawWithTransform(&s.a, t, 50, 50);
         ImageTransform r;
         r.Rotate(0.5f);
         r.Translate(3e9f, 0);
         g.DrawWithTransform(&s.a, r, 50, 50);
         ImageTransform k;
         k.Scale(1e30f, 1);
         g.DrawWithTransform(&s.a, k, 50, 50);
       },
       {}},
      {"extreme numbers draw nothing or stay inside", 100, 100,
       [](Graphics& g, Sources& s) {
         const int big = std::numeric_limits<int>::max();
         const int small = std::numeric_limits<int>::min();
         g.FillRect(big, big, big, big);
         // The only call here that leaves a trace. Its far edges lie well past 100, so it is cut
         // down to the whole image.
         g.FillRect(-5, -5, big, big);
         g.DrawRect(0, 0, big, 5);
         g.DrawRect(0, 0, 5, small);
         g.DrawRect(big - 2, 0, 5, 5);
         g.DrawImage(&s.a, -big, 0);
         g.DrawImage(&s.w, 0, 0, Rect(big, 0, big, 1));
         g.DrawImage(&s.w, 0, 0, Rect(0, 0, small, 1));
         g.DrawFlipped(&s.w, 0, 0, Rect(0, 0, small, 1));
         g.DrawNineSlice(&s.a, Rect(big, big, big, big));
         g.DrawNineSlice(&s.a, Rect(0, 0, big, big), Rect(0, 0, 100, 100));
         g.DrawTile(&s.t, 0, 0, small);
         g.DrawTile(&s.t, 0, 0, big);
       },
       {"FillRect [0 0 100 100] ff000000 0"}},
      {"a wild translation draws nothing", 100, 100,
       [nan](Graphics& g, Sources& s) {
         // A position that is not a number must be dropped before it is turned into an int, since
         // that conversion is undefined. Calls with whole-number and with float positions are both
         // tried.
         g.mTransX = nan;
         g.FillRect(0, 0, 5, 5);
         g.DrawRect(0, 0, 5, 5);
         g.DrawLine(0, 0, 5, 5);
         g.DrawImage(&s.a, 0, 0);
         g.DrawImage(&s.a, 0, 0, Rect(0, 0, 5, 5));
         g.DrawFlipped(&s.a, 0, 0, Rect(0, 0, 5, 5));
         g.DrawImage(&s.a, Rect(0, 0, 5, 5), Rect(0, 0, 5, 5));
         g.DrawImageMasked(&s.a, 0, 0, &s.m, 0, 0, 1, 1);
         g.DrawImageRectTex(&s.a, 0, 0, 5, 5, 0, 0, 1, 1);
         // A finite number, but still past the range of int.
         g.mTransX = 3e9f;
         g.DrawImage(&s.a, 0, 0);
       },
       {}},
  };
}

TEST(GraphicsMappingTest, EachCallReachesItsOperation) {
  for (const MapCase& c : MappingCases()) {
    SCOPED_TRACE(c.name);
    RecordingImage dest(c.destWidth, c.destHeight);
    Sources sources;
    // Starts with the clip set to the whole destination, which is where the clip [0 0 100 100] in
    // the expected lines comes from.
    Graphics g(&dest);
    c.draw(g, sources);
    EXPECT_EQ(dest.mCalls, c.expected);
  }
}

// Runs the same table with a scale set and expects the same text, so SetScale must remain a stored
// value that these drawing calls do not apply.
TEST(GraphicsMappingTest, ScaleChangesNoCall) {
  for (const MapCase& c : MappingCases()) {
    SCOPED_TRACE(c.name);
    RecordingImage dest(c.destWidth, c.destHeight);
    Sources sources;
    Graphics g(&dest);
    // Half size around (3, 4) would move nearly all the coordinates in the table, so applying it
    // would show up at once.
    g.SetScale(0.5f, 0.5f, 3, 4);
    c.draw(g, sources);
    EXPECT_EQ(dest.mCalls, c.expected);
  }
}

// A subpixel transform takes another route when the destination is the host's screen surface. The
// same two draws are made before and after the host is told that dest is that surface, so the only
// difference is the surface.
TEST(GraphicsMappingTest, SubpixelTransformOnTheScreenSurfaceGoesThroughTheMatrix) {
  RecordingImage dest(100, 100);
  NamedImage a(20, 20, "A");
  FakeImageHost host;
  ScopedImageHost scoped(&host);
  Graphics g(&dest);
  ImageTransform t;
  t.Translate(1, 1);

  // The corner is x = 50.5 + 1 - 10 + 0.5 = 42 and y = 50 + 1 - 10 + 0.5 = 41.5.
  g.DrawWithTransformSubpixel(&a, t, 50.5f, 50);
  g.DrawWithTransform(&a, t, 50, 50);  // integer placement keeps its plain paint
  host.mScreenSurface = &dest;
  // The position now arrives as the bare (50.5, 50), because the translation travels inside the
  // matrix.
  g.DrawWithTransformSubpixel(&a, t, 50.5f, 50);
  g.DrawWithTransform(&a, t, 50, 50);

  const Calls expected = {"PaintSubpixel A 42 41.5 [0 0 20 20] [0 0 100 100] ffffffff 0",
                          "Paint A 41 41 [0 0 20 20] ffffffff 0",
                          "PaintWithMatrix A 50.5 50 [0 0 100 100] ffffffff 0 [0 0 20 20] false",
                          "Paint A 41 41 [0 0 20 20] ffffffff 0"};
  EXPECT_EQ(dest.mCalls, expected);
  EXPECT_EQ(dest.mLastMatrix, t.GetMatrix());
}

TEST(GraphicsMappingTest, NineSliceTilesEdgesAndCentre) {
  RecordingImage dest(200, 200);
  // Cut in three on each axis, this gives slices of 10 x 10.
  NamedImage n(30, 30, "N");
  Graphics g(&dest);
  // Between the corners are left 95 - 20 = 75 columns, for 7 full tiles and one of 5, and 40 - 20
  // = 20 rows, for 2 tiles.
  g.DrawNineSlice(&n, Rect(0, 0, 95, 40));

  // Counts by the start of the line, so the test depends neither on the order of the tiles nor on
  // the colour and mode at the end.
  auto count = [&](const std::string& prefix) {
    int found = 0;
    for (const std::string& call : dest.mCalls)
      if (call.rfind(prefix, 0) == 0) ++found;
    return found;
  };
  // Corners.
  EXPECT_EQ(count("Paint N 0 0 [0 0 10 10]"), 1);
  EXPECT_EQ(count("Paint N 85 0 [20 0 10 10]"), 1);
  EXPECT_EQ(count("Paint N 0 30 [0 20 10 10]"), 1);
  EXPECT_EQ(count("Paint N 85 30 [20 20 10 10]"), 1);
  // Top and bottom: 8 tiles, the eighth cut by the edge clip to 5 columns.
  EXPECT_EQ(count("Paint N ") - 4, 8 + 8 + 2 + 2 + 16);
  // The full tiles of the top and bottom edges, at x = 10 to 70. The cut eighth one follows at 80.
  for (int i = 0; i < 7; ++i) {
    const std::string x = std::to_string(10 + 10 * i);
    EXPECT_EQ(count("Paint N " + x + " 0 [10 0 10 10]"), 1) << x;
    EXPECT_EQ(count("Paint N " + x + " 30 [10 20 10 10]"), 1) << x;
  }
  EXPECT_EQ(count("Paint N 80 0 [10 0 5 10]"), 1);
  EXPECT_EQ(count("Paint N 80 30 [10 20 5 10]"), 1);
  // Left and right: twice each.
  EXPECT_EQ(count("Paint N 0 10 [0 10 10 10]"), 1);
  EXPECT_EQ(count("Paint N 0 20 [0 10 10 10]"), 1);
  EXPECT_EQ(count("Paint N 85 10 [20 10 10 10]"), 1);
  EXPECT_EQ(count("Paint N 85 20 [20 10 10 10]"), 1);
  // Centre: 8 x 2, the last column cut.
  EXPECT_EQ(count("Paint N 80 10 [10 10 5 10]"), 1);
  EXPECT_EQ(count("Paint N 80 20 [10 10 5 10]"), 1);
  EXPECT_EQ(count("Paint N 70 20 [10 10 10 10]"), 1);

  // An empty source draws nothing; the state of g is untouched by the slices' copies.
  dest.mCalls.clear();
  g.DrawNineSlice(&n, Rect(0, 0, 0, 30), Rect(0, 0, 95, 40));
  EXPECT_TRUE(dest.mCalls.empty());
  // Cutting the edges sets tighter clips along the way, and these must not remain on g.
  EXPECT_EQ(g.mClipRect, Rect(0, 0, 200, 200));
}

// The slices are 1 x 1, so the visible part alone needs about 50 * 50 = 2500 calls. The limit of
// 51 * 51 + 200 = 2801 allows for edges and corners, but a loop over the whole destination would
// run to billions of tiles.
TEST(GraphicsMappingTest, NineSliceOfAHugeDestinationOnlyVisitsVisibleTiles) {
  RecordingImage dest(50, 50);
  NamedImage n(3, 3, "N");
  Graphics g(&dest);
  g.DrawNineSlice(&n, Rect(-2000000000, -2000000000, 2147483647, 2147483647));
  // Every call that reaches the image lies inside it.
  EXPECT_FALSE(dest.mCalls.empty());
  EXPECT_LE(dest.mCalls.size(), 51u * 51u + 200u);
}

TEST(GraphicsMappingTest, NullImagesDrawNothing) {
  RecordingImage dest(100, 100);
  NamedImage a(20, 20, "A");
  Graphics g(&dest);
  ImageTransform t;
  const TriangleVertex tri[3] = {};
  const std::vector<std::function<void()>> calls = {
      [&] { g.DrawImage(nullptr, 0, 0); },
      [&] { g.DrawImage(nullptr, 0, 0, Rect(0, 0, 1, 1)); },
      [&] { g.DrawImage(nullptr, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)); },
      [&] { g.DrawFlipped(nullptr, 0, 0, Rect(0, 0, 1, 1)); },
      [&] { g.DrawFlipped(nullptr, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), true); },
      [&] { g.DrawImageSubpixel(nullptr, 0, 0); },
      [&] { g.DrawImageSubpixel(nullptr, 0, 0, Rect(0, 0, 1, 1)); },
      [&] { g.DrawRotatedSubpixel(nullptr, 0, 0, 1, 0, 0); },
      [&] { g.DrawRotated(nullptr, 0, 0, 1, 0, 0); },
      [&] { g.DrawWithMatrix(nullptr, Matrix3x3(), 0, 0); },
      [&] { g.DrawWithMatrix(nullptr, Matrix3x3(), Rect(0, 0, 1, 1), 0, 0); },
      [&] { g.DrawWithTransform(nullptr, t, 0, 0); },
      [&] { g.DrawWithTransformSubpixel(nullptr, t, 0, 0); },
      [&] { g.DrawWithTransformSubpixel(nullptr, t, Rect(0, 0, 1, 1), 0, 0); },
      [&] { g.DrawTexturedTriangles(nullptr, tri, 1); },
      [&] { g.DrawTexturedTriangles(&a, nullptr, 1); },
      [&] { g.DrawImageMasked(nullptr, 0, 0, &a, 0, 0, 1, 1); },
      [&] { g.DrawImageMasked(&a, 0, 0, nullptr, 0, 0, 1, 1); },
      [&] { g.DrawImageRectTex(nullptr, 0, 0, 5, 5, 0, 0, 1, 1); },
      [&] { g.DrawNineSlice(nullptr, Rect(0, 0, 9, 9)); },
      [&] { g.DrawNineSlice(nullptr, Rect(0, 0, 3, 3), Rect(0, 0, 9, 9)); },
      [&] { g.DrawTile(nullptr, 0, 0, 0); },
      [&] { g.DrawTile(nullptr, 0, 0, 0, 0); },
      [&] { g.DrawTile(nullptr, Rect(0, 0, 1, 1), 0); },
      [&] { g.DrawTile(nullptr, Rect(0, 0, 1, 1), 0, 0); },
      [&] { g.DrawTileSubpixel(nullptr, 0, 0, 0); },
      [&] { g.DrawTileRotated(nullptr, 0, 0, 0, 1, 0, 0); },
      [&] { g.DrawTileWithTransform(nullptr, 0, t, 0, 0); },
      [&] { g.DrawString("text", 0, 0); },  // no font
  };
  // The list is not cleared between calls, so one that gets through also fails the checks after
  // it. The first number reported is the one to look at.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    calls[i]();
    EXPECT_TRUE(dest.mCalls.empty()) << "call " << i;
  }
}

TEST(GraphicsMappingTest, TileCountsBelowOneDrawNothing) {
  RecordingImage dest(100, 100);
  NamedImage img(40, 20, "I");
  Graphics g(&dest);
  ImageTransform t;
  // Zero would divide by zero and -3 would give a negative tile size. The setters keep both
  // values, while the tile size reads as 0 and tiles are not drawn.
  for (int divisor : {0, -3}) {
    img.SetColumns(divisor);
    img.SetRows(1);
    EXPECT_EQ(img.GetColumns(), divisor);
    EXPECT_EQ(img.GetTileWidth(), 0);
    g.DrawTile(&img, 0, 0, 0);
    g.DrawTile(&img, 0, 0, 0, 0);
    g.DrawTile(&img, Rect(0, 0, 9, 9), 0);
    g.DrawTileSubpixel(&img, 0, 0, 0);
    g.DrawTileRotated(&img, 0, 0, 0, 1, 0, 0);
    g.DrawTileWithTransform(&img, 0, t, 0, 0);
    // Makes the columns valid again, so that now the rows alone stop the drawing.
    img.SetColumns(1);
    img.SetRows(divisor);
    EXPECT_EQ(img.GetTileHeight(), 0);
    g.DrawTile(&img, 0, 0, 0);
    g.DrawTile(&img, 0, 0, 0, 0);
    g.DrawTileSubpixel(&img, 0, 0, 0);
  }
  EXPECT_TRUE(dest.mCalls.empty());
}

// These calls are static and take clip, colour, mode and offset from gLevelGraphics, so that
// pointer has to be set for them to draw.
TEST(GraphicsMappingTest, QuadCallsDrawThroughTheLevelGraphics) {
  RecordingImage dest(100, 100);
  NamedImage a(20, 20, "A");
  NamedImage m(8, 8, "M");
  QuadVertex quads[6] = {};
  QuadVertex2 quads2[6] = {};

  // Without a level graphics the next two calls must return without drawing. The expected list has
  // no lines for them.
  gLevelGraphics = nullptr;
  Graphics::DrawQuadTexColored(&a, quads);
  Graphics::DrawQuadTexColoredMasked(&a, quads2, &m, 7);

  Graphics g(&dest);
  // Set before the translation, which would otherwise move the clip corner. The values differ from
  // one another, so a mixed-up argument shows in the text.
  g.IntersectClip(5, 6, 50, 60);
  g.SetColor(Color(1, 2, 3, 4));
  g.SetTintImages(true);
  g.SetDrawMode(3);
  g.Translate(7, 8);
  g.SetBilinearFiltering(true);
  gLevelGraphics = &g;
  Graphics::DrawQuadTexColored(&a, quads);
  Graphics::DrawQuadTexColoredMasked(&a, quads2, &m, 7);
  Graphics::DrawQuadTexColored(nullptr, quads);
  // g is a local, so the global must not keep pointing at it after the test.
  gLevelGraphics = nullptr;

  const Calls expected = {
      "PaintColoredTriangles A 2 [5 6 50 60] 04010203 3 7 8 true",
      "PaintColoredTrianglesMasked A 2 [5 6 50 60] 04010203 3 7 8 true M 7"};
  EXPECT_EQ(dest.mCalls, expected);
  // The image is handed the caller's own array, not a copy. Its six vertices make the 2 triangles
  // in the text.
  EXPECT_EQ(dest.mLastQuads, quads);
  EXPECT_EQ(dest.mLastQuads2, quads2);
}

TEST(GraphicsStateTest, PushPopAndCopies) {
  RecordingImage first(100, 100);
  RecordingImage second(30, 30);
  Graphics g(&first);
  EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
  EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
  EXPECT_EQ(g.GetScaleX(), 1.0f);
  EXPECT_EQ(g.GetScaleY(), 1.0f);
  EXPECT_EQ(g.GetScaleOriginX(), 0.0f);
  EXPECT_EQ(g.GetScaleOriginY(), 0.0f);

  // An extra pop is harmless and must not reset the state or the destination.
  g.PopState();  // empty stack: nothing changes
  EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
  EXPECT_EQ(g.mDestImage, &first);

  // Set before the push, so it must come back after the pop.
  g.SetScale(2, 3, 4, 5);
  g.PushState();
  g.SetColor(Color(200, 100, 50, 25));
  g.Translate(5, 6);
  g.SetScale(1, 1, 0, 0);
  // The destination belongs to the saved state as well, even when assigned directly.
  g.mDestImage = &second;
  g.IntersectClip(1, 1, 10, 10);
  g.PopState();
  EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
  EXPECT_EQ(g.mTransX, 0.0f);
  EXPECT_EQ(g.mTransY, 0.0f);
  EXPECT_EQ(g.mDestImage, &first);
  EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
  EXPECT_EQ(g.GetScaleX(), 2.0f);
  EXPECT_EQ(g.GetScaleOriginY(), 5.0f);

  // A copy takes the current state but not the stack.
  g.PushState();
  g.SetColor(Color(1, 1, 1, 1));
  Graphics copy(g);
  EXPECT_EQ(copy.GetColor(), Color(1, 1, 1, 1));
  EXPECT_EQ(copy.GetScaleY(), 3.0f);
  // g holds a pushed state at this point, but the copy's stack is empty, so this pop leaves the
  // copy's colour alone.
  copy.PopState();
  EXPECT_EQ(copy.GetColor(), Color(1, 1, 1, 1));
  // Create hands over a new object that the caller has to delete.
  Graphics* created = g.Create();
  EXPECT_EQ(created->GetColor(), Color(1, 1, 1, 1));
  delete created;
  g.PopState();
  EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
}

TEST(GraphicsStateTest, ClipIntersectsTheTruncatedTranslatedCorner) {
  RecordingImage dest(100, 100);
  Graphics g(&dest);
  g.mTransX = 2.9f;
  g.mTransY = -1.5f;
  // 10 + 2.9 = 12.9 is cut to 12 and 10 - 1.5 = 8.5 to 8. The size is not affected by the
  // translation.
  g.IntersectClip(10, 10, 50, 50);
  EXPECT_EQ(g.mClipRect, Rect(12, 8, 50, 50));
  // The new corner is (52, 48) and the old clip ends at (62, 58), so 10 x 10 remains. Calls narrow
  // the clip and do not replace it.
  g.IntersectClip(50, 50, 100, 100);
  EXPECT_EQ(g.mClipRect, Rect(52, 48, 10, 10));
  g.ResetClip();
  EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
  g.mTransX = std::numeric_limits<float>::infinity();
  // An infinite corner cannot become an int, so the clip ends up empty and not unchanged.
  g.IntersectClip(0, 0, 10, 10);
  EXPECT_EQ(g.mClipRect, Rect());
}

// A null destination is replaced by the shared empty image. Its size of 0 x 0 makes the clip
// empty, so code that draws needs no null check of its own.
TEST(GraphicsStateTest, NullDestinationDrawsOnTheEmptyImage) {
  Graphics g(nullptr);
  EXPECT_EQ(g.mDestImage, GetEmptyImage());
  EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
  NamedImage a(5, 5, "A");
  g.DrawImage(&a, 0, 0);
  g.FillRect(0, 0, 5, 5);
  g.DrawRect(0, 0, 5, 5);
  Graphics* created = GetEmptyImage()->CreateGraphics();
  EXPECT_EQ(created->mDestImage, GetEmptyImage());
  delete created;
}

// ClipLine changes the end points in place. The last pixel, 99, is the limit on the right and at
// the bottom, not the size 100. The first line has slope 1, so it meets x = 0 at y = 60 and y = 99
// at x = 39. An accepted line comes back with the smaller x first.
TEST(GraphicsStateTest, ClipLineCases) {
  RecordingImage dest(100, 100);
  Graphics g(&dest);
  struct Case {
    const char* name;
    double in[4];
    bool accepted;
    double out[4];
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"crosses left and bottom", {-10, 50, 50, 110}, true, {0, 60, 39, 99}},
      {"crosses right", {50, 0, 150, 100}, true, {50, 0, 99, 49}},
      {"vertical from above", {5, -10, 5, 10}, true, {5, 0, 5, 10}},
      {"inside, comes back swapped", {50, 50, 10, 20}, true, {10, 20, 50, 50}},
      {"wholly left", {-20, 10, -5, 50}, false, {}},
      {"wholly right", {100, 10, 120, 50}, false, {}},
      {"wholly below", {0, 100, 50, 120}, false, {}},
      {"wholly above", {0, -5, 50, -1}, false, {}},
      {"not a number", {nan, 0, 5, 5}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    ASSERT_EQ(g.ClipLine(x1, y1, x2, y2), c.accepted);
    // The coordinates of a rejected line are not checked, so nothing should be built on them.
    if (!c.accepted) continue;
    EXPECT_DOUBLE_EQ(x1, c.out[0]);
    EXPECT_DOUBLE_EQ(y1, c.out[1]);
    EXPECT_DOUBLE_EQ(x2, c.out[2]);
    EXPECT_DOUBLE_EQ(y2, c.out[3]);
  }
  // DrawLine must obey the same answer: a line wholly to the left does not reach the image.
  g.DrawLine(-20, 10, -5, 50);
  EXPECT_TRUE(dest.mCalls.empty());
}

// A font that draws nothing and notes what it was asked to draw. Its width of 3 per character
// makes the results of the base class easy to predict.
class ProbeFont : public Font {
 public:
  std::vector<std::string> mDrawn;
  void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                  const Rect& clip) override {
    // The note ends in g or -, depending on whether a Graphics was passed along.
    mDrawn.push_back(text + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(color.ToInt()) + " " + std::to_string(clip.mWidth) +
                     (g != nullptr ? " g" : " -"));
  }
  int StringWidth(const std::string& text) override { return 3 * static_cast<int>(text.size()); }
  Font* Duplicate() override { return new ProbeFont(*this); }
};

TEST(GraphicsStateTest, StringsGoToTheFontUntranslated) {
  RecordingImage dest(100, 100);
  Graphics g(&dest);
  ProbeFont font;
  g.SetFont(&font);
  g.Translate(10, 20);
  g.SetColor(Color(0, 0, 2, 255));
  // The font gets (1, 2) and not (11, 22), together with the Graphics itself, so applying the
  // translation is left to the font.
  g.DrawString("hi", 1, 2);
  ASSERT_EQ(font.mDrawn.size(), 1u);
  EXPECT_EQ(font.mDrawn[0], "hi 1 2 " + std::to_string(Color(0, 0, 2, 255).ToInt()) + " 100 g");
  EXPECT_EQ(g.GetFont(), &font);
}

TEST(FontTest, BaseMetricsAndWidths) {
  ProbeFont font;
  font.ascent = 10;
  font.ascentPadding = 2;
  font.height = 14;
  // Negative, to show that it tightens the lines: 14 - 3 = 11. The descent below is 14 - 10 = 4,
  // and the padding of 2 has no part in either.
  font.lineSpacingOffset = -3;
  EXPECT_EQ(font.GetAscent(), 10);
  EXPECT_EQ(font.GetTopPadding(), 2);
  EXPECT_EQ(font.GetDescent(), 4);
  EXPECT_EQ(font.GetHeight(), 14);
  EXPECT_EQ(font.GetExtraLineSpacing(), -3);
  EXPECT_EQ(font.GetLineSpacing(), 11);
  EXPECT_EQ(font.CharWidth('x'), 3);          // through StringWidth of one character
  EXPECT_EQ(font.KernedCharWidth('x', 'y'), 3);  // no kerning in the base
  // The copy is made by the copy constructor, so the metrics set above come along. The caller owns
  // it.
  Font* copy = font.Duplicate();
  EXPECT_EQ(copy->GetLineSpacing(), 11);
  delete copy;
}

}  // namespace
}  // namespace Wexo
