// The widget base: digits, indexed colours, text helpers, hit rectangles and state changes.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/RecordingWidget.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::FixedFont;
using testing::NamedImage;
using testing::RecordingImage;
using testing::RecordingWidget;
using Log = std::vector<std::string>;

// Checks the Widget base class, on a bare widget where that is enough and through a WidgetManager
// for hits and state changes. Drawing is judged by records, not pixels: RecordingImage keeps each
// paint as a string and FixedFont logs each piece of text with its place and colour. The hit tests
// run tables of points on and just past each edge. Where a manager is used, its child list is
// cleared at the end because it points to local widgets.
TEST(DigitsTest, CountDigits) {
  // Both sides of a power of ten, plus negative numbers, which count as one digit whatever their
  // size.
  const struct {
    int n;
    int digits;
  } cases[] = {{0, 1},          {9, 1},           {10, 2},          {99, 2},
               {100, 3},        {999999999, 9},   {1000000000, 10}, {2147483647, 10},
               {-1, 1},         {INT_MIN, 1}};
  Widget w;
  for (const auto& tc : cases) EXPECT_EQ(w.CountDigits(tc.n), tc.digits) << tc.n;
}

TEST(DigitsTest, DrawDigitsFromStripShowsOneGlyphPerDigit) {
  // Ten glyphs of 10 by 10, so digit d starts at column 10 * d.
  NamedImage strip(100, 10, "strip");
  Widget w;
  struct Case {
    int n;
    Log paints;
  };
  const Case cases[] = {
      {0, {"Paint strip 5 7 [0 0 10 10] ffffffff 0"}},
      {407,
       {"Paint strip 5 7 [40 0 10 10] ffffffff 0", "Paint strip 17 7 [0 0 10 10] ffffffff 0",
        "Paint strip 29 7 [70 0 10 10] ffffffff 0"}},
      {-5, {}},
  };
  for (const Case& tc : cases) {
    RecordingImage dest(400, 50);
    Graphics g(&dest);
    w.DrawDigitsFromStrip(&g, tc.n, 5, 7, &strip, 2);
    EXPECT_EQ(dest.mCalls, tc.paints) << tc.n;
  }
  RecordingImage dest(400, 50);
  Graphics g(&dest);
  // INT_MAX is 2147483647: ten digits, the first a 2 from column 20 and the last a 7 at x 90.
  w.DrawDigitsFromStrip(&g, INT_MAX, 0, 0, &strip, 0);
  ASSERT_EQ(dest.mCalls.size(), 10u);
  EXPECT_EQ(dest.mCalls.front(), "Paint strip 0 0 [20 0 10 10] ffffffff 0");
  EXPECT_EQ(dest.mCalls.back(), "Paint strip 90 0 [70 0 10 10] ffffffff 0");
  // The caller's clip is untouched.
  EXPECT_EQ(g.mClipRect, Rect(0, 0, 400, 50));
}

TEST(ColorsTest, IndexedColoursGrowWithOpaqueBlack) {
  const Color c(10, 20, 30, 40);
  const Color black(0, 0, 0, 255);
  Widget w;
  const int rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  w.AssignColorsRGB(rgb, 3);
  EXPECT_EQ(w.GetColor(2), Color(7, 8, 9, 255));
  EXPECT_EQ(w.GetColor(7), black);
  // The caller's fallback replaces black for an index past the end as well as for a negative one.
  EXPECT_EQ(w.GetColorOr(7, c), c);
  EXPECT_EQ(w.GetColor(-1), black);
  EXPECT_EQ(w.GetColorOr(INT_MIN, c), c);

  const int rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
  w.AssignColorsRGBA(rgba, 2);
  // Assigning replaces the earlier three colours instead of adding to them.
  ASSERT_EQ(w.mColors.size(), 2u);
  EXPECT_EQ(w.GetColor(1), Color(5, 6, 7, 8));
  // Index 5 stretches the list from 2 entries to 6, and the gap at 2 to 4 is filled with opaque
  // black.
  w.SetColor(5, c);
  ASSERT_EQ(w.mColors.size(), 6u);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(w.GetColor(i), black) << i;
  EXPECT_EQ(w.GetColor(5), c);
  // Negative indices are ignored and must not change the size.
  w.SetColor(-1, c);
  w.SetColor(INT_MIN, c);
  EXPECT_EQ(w.mColors.size(), 6u);
}

// A graphics context over a recording image, drawing with the fixed font that logs each string.
class TextTest : public ::testing::Test {
 protected:
  TextTest() {
    font.mLog = &log;
    g.SetFont(&font);
  }

  FixedFont font;
  std::vector<testing::DrawnString> log;
  RecordingImage dest{200, 100};
  Graphics g{&dest};
};

TEST_F(TextTest, CenteredTextAndItsRectangles) {
  g.SetColor(Color(1, 2, 3));
  Widget w;
  w.Resize(0, 0, 100, 50);
  // Three glyphs of 6 make 18, so the text starts at (100 - 18) / 2 = 41. The 30 is the baseline,
  // and the rectangle's top is 12 above it.
  EXPECT_EQ(w.DrawCenteredText(&g, 30, "ABC"), Rect(41, 18, 18, 16));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].mX, 41);
  EXPECT_EQ(log[0].mColor, 0xFF010203u);

  log.clear();
  // The shadow is drawn first so that the text covers it. The result is the union of both
  // rectangles: the text's (41, 18, 18, 16) and the shadow's (43, 15, 18, 16) give (41, 15, 20,
  // 19).
  EXPECT_EQ(w.DrawCenteredTextShadowed(&g, 30, "ABC", Color(255, 0, 0), Color(0, 0, 255),
                                       Point{2, -3}),
            Rect(41, 15, 20, 19));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].mX, 43);
  EXPECT_EQ(log[0].mY, 27);
  EXPECT_EQ(log[0].mColor, 0xFF0000FFu);
  EXPECT_EQ(log[1].mX, 41);
  EXPECT_EQ(log[1].mColor, 0xFFFF0000u);
}

TEST_F(TextTest, MarkupIsOnDuringTextCallsOnly) {
  Widget w;
  w.Resize(0, 0, 200, 100);
  // Both starting values are tried, so a call that simply switched markup off at the end would
  // fail; it has to restore what it found.
  for (bool before : {false, true}) {
    g.mWriteColorCodes = before;
    log.clear();
    // The colour code takes no width: only A, B and C count, 6 each. It splits the text into two
    // drawn strings, the second in red.
    EXPECT_EQ(w.DrawMarkupText(&g, "A^FF0000^BC", 0, 20, 200, -1, true, 0, -1), 18);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].mText, "BC");
    EXPECT_EQ(log[1].mColor, 0xFFFF0000u);
    EXPECT_EQ(g.mWriteColorCodes, before);

    g.SetColor(Color(0, 0, 0));
    const std::string text = "one ^00FF00^two three four five";
    const int drawn = w.DrawFlowedText(&g, Rect(0, 0, 60, 0), text, -1, -1);
    EXPECT_EQ(g.mWriteColorCodes, before);
    EXPECT_EQ(drawn, w.MeasureFlowedText(&g, 60, text, -1));
    EXPECT_EQ(drawn, g.MeasureFlowedText(text, 60, -1));
  }
}

TEST(HitTest, InsetsAndRefusalsShapeTheHitArea) {
  FakeApp app;
  WidgetManager manager(&app);
  RecordingWidget back("B", nullptr), front("F", nullptr), child("C", nullptr);
  back.Resize(0, 0, 100, 100);
  front.Resize(0, 0, 100, 100);
  // Left, top, right and bottom: the hit area shrinks to columns 10 to 69 and rows 20 to 59. So
  // (69, 59) still hits front, while (70, 30) falls through to back.
  front.mMouseInsets = Insets{10, 20, 30, 40};
  child.Resize(50, 50, 10, 10);
  // The child covers (55, 55), yet the hit must go to front beneath it.
  child.mMouseVisible = false;
  front.AddWidget(&child);
  manager.AddWidget(&back);
  manager.AddWidget(&front);
  struct Case {
    int x, y;
    Widget* hit;
    int lx, ly;
  };
  const Case cases[] = {{5, 25, &back, 5, 25},  {10, 20, &front, 10, 20}, {69, 59, &front, 69, 59},
                        {70, 30, &back, 70, 30}, {20, 60, &back, 20, 60},  {55, 55, &front, 55, 55},
                        {-1, 0, nullptr, 0, 0},  {INT_MAX, INT_MIN, nullptr, 0, 0}};
  for (const Case& tc : cases) {
    int lx = 0;
    int ly = 0;
    EXPECT_EQ(manager.HitTest(tc.x, tc.y, &lx, &ly), tc.hit) << tc.x << "," << tc.y;
    EXPECT_EQ(lx, tc.lx);
    EXPECT_EQ(ly, tc.ly);
  }
  front.mRefuseHits = true;
  // The point is inside front's area, so only the refusal sends it on to back. Null is accepted
  // for both local coordinates.
  EXPECT_EQ(manager.HitTest(30, 30, nullptr, nullptr), &back);
  front.mChildren.clear();
  manager.mChildren.clear();
}

// The hit area is whatever GetInnerRect gives, also beyond the widget's own rectangle, and its
// far edges are compared without overflow.
TEST(HitTest, TheInnerRectangleDecidesUpToTheEdgesOfTheIntRange) {
  struct WideArea : RecordingWidget {
    using RecordingWidget::RecordingWidget;
    // With mX at 100 and a width of 20, the area spans columns 50 to 119. Local coordinates still
    // count from mX, so a hit at 50 reports -50.
    Rect GetInnerRect() override { return Rect(mX - 50, mY, mWidth + 50, mHeight); }
  };
  FakeApp app;
  WidgetManager manager(&app);
  WideArea wide("W", nullptr);
  RecordingWidget edge("E", nullptr);
  wide.Resize(100, 0, 20, 20);
  // The far edge, INT_MAX - 5 + 10, does not fit an int. A hit at INT_MAX is still 5 into the
  // widget, and INT_MAX - 6 is one column short of it.
  edge.Resize(INT_MAX - 5, INT_MAX - 5, 10, 10);
  manager.AddWidget(&wide);
  manager.AddWidget(&edge);
  struct Case {
    int x, y;
    Widget* hit;
    int lx, ly;
  };
  const Case cases[] = {{50, 0, &wide, -50, 0},          {49, 0, nullptr, 0, 0},
                        {119, 19, &wide, 19, 19},        {120, 0, nullptr, 0, 0},
                        {INT_MAX, INT_MAX, &edge, 5, 5}, {INT_MAX - 6, INT_MAX, nullptr, 0, 0}};
  for (const Case& tc : cases) {
    int lx = 0;
    int ly = 0;
    EXPECT_EQ(manager.HitTest(tc.x, tc.y, &lx, &ly), tc.hit) << tc.x << "," << tc.y;
    EXPECT_EQ(lx, tc.lx);
    EXPECT_EQ(ly, tc.ly);
  }
  manager.mChildren.clear();
}

TEST(StateTest, DisablingForgetsAndEnablingTracksAgain) {
  FakeApp app;
  WidgetManager manager(&app);
  Log log;
  RecordingWidget w("W", &log);
  w.Resize(0, 0, 50, 50);
  w.mHandCursorOnHover = true;
  manager.AddWidget(&w);
  // The move, the focus and the press set the three links that disabling has to drop.
  manager.MouseMove(10, 10);
  manager.SetFocus(&w);
  manager.MouseDown(10, 10, 1);
  log.clear();
  w.SetDisabled(true);
  // The order is part of the check: the widget hears the leave, then the release of the held
  // button in both forms, and the loss of focus last.
  EXPECT_EQ(log, (Log{"W leave", "W up 10 10", "W up 10 10 0 1", "W lostfocus"}));
  EXPECT_EQ(manager.mOverWidget, nullptr);
  EXPECT_EQ(manager.mLastDownWidget, nullptr);
  EXPECT_EQ(manager.mFocusWidget, nullptr);
  log.clear();
  w.SetDisabled(false);
  // No mouse event is sent in between; the manager uses the last position it was given, 10, 10.
  EXPECT_EQ(log, (Log{"W enter", "W move 10 10"}));
  EXPECT_EQ(manager.mOverWidget, &w);
  // The hand on entering, the plain cursor when disabled, and the hand again once enabled.
  EXPECT_EQ(app.mCursors, (std::vector<int>{1, 0, 1}));

  // Hiding re-checks what is under the mouse.
  w.SetVisible(false);
  EXPECT_EQ(manager.mOverWidget, nullptr);
  w.SetVisible(true);
  EXPECT_EQ(manager.mOverWidget, &w);
  manager.mChildren.clear();
}

}  // namespace
}  // namespace Wexo
