/*
 * Checks image animations and the base Image class through their public fields. The animation
 * tests set a type, delays and a frame map, call BuildFrameTable, then read back the frame count,
 * map, per-frame delays and total time. The image tests cover tile sizes, what a copy takes and
 * leaves behind, and how outlines and spans end up as FillRect calls, caught by a recording
 * subclass.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graphics/Image.h"
#include "graphics/ImageAnimation.h"
#include "graphics/ImageLimits.h"

namespace Wexo {
namespace {

TEST(ImageAnimationTest, BuildFrameTable) {
  struct Case {
    const char* name;
    int type;
    int frameDelay;
    std::vector<int> map;
    std::vector<int> delays;
    int tiles, begin, end;
    int frames;
    std::vector<int> expectedMap;
    // Stays empty when no begin, end or per-frame delay is given, since mFrameDelay then covers
    // the whole animation.
    std::vector<int> expectedDelays;
    // At least 1 even with no tiles and a zero delay, and held at INT_MAX when the sum would
    // overflow.
    int total;
  };
  // Ping-pong plays 2 * n - 2 frames so that neither end tile shows twice in a row: 4 tiles give
  // 6. In the per-frame row, {0, 7, -1, 9, 9} is cut to three entries, and 0 and -1 take the frame
  // delay 4, so the total is 4 + 7 + 4 = 15.
  const Case cases[] = {
      {"ping-pong over 4", ANIMTYPE_PINGPONG, 10, {}, {}, 4, 0, 0, 6, {0, 1, 2, 3, 2, 1}, {}, 60},
      {"ping-pong with a begin delay", ANIMTYPE_PINGPONG, 10, {}, {}, 4, 50, 0, 6,
       {0, 1, 2, 3, 2, 1}, {50, 10, 10, 10, 10, 10}, 100},
      {"ping-pong replaces a given map", ANIMTYPE_PINGPONG, 1, {7, 7}, {}, 3, 0, 0, 4,
       {0, 1, 2, 1}, {}, 4},
      {"ping-pong over 1", ANIMTYPE_PINGPONG, 10, {}, {}, 1, 0, 0, 1, {}, {}, 10},
      {"once with an end delay", ANIMTYPE_ONCE, 5, {}, {}, 3, 0, 30, 3, {}, {5, 5, 30}, 40},
      {"a map fixes the frame count", ANIMTYPE_LOOP, 2, {0, 2, 4, 2, 0}, {}, 9, 0, 0, 5,
       {0, 2, 4, 2, 0}, {}, 10},
      {"per-frame delays trimmed and filled", ANIMTYPE_LOOP, 4, {}, {0, 7, -1, 9, 9}, 3, 0, 0, 3,
       {}, {4, 7, 4}, 15},
      {"no tiles and no delay", ANIMTYPE_LOOP, 0, {}, {}, 0, 0, 0, 1, {}, {}, 1},
      {"totals saturate", ANIMTYPE_LOOP, INT_MAX, {}, {}, 4, 0, 0, 4, {}, {}, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageAnimation anim;
    anim.mType = c.type;
    anim.mFrameDelay = c.frameDelay;
    anim.mFrameMap = c.map;
    anim.mPerFrameDelay = c.delays;
    anim.BuildFrameTable(c.tiles, c.begin, c.end);
    EXPECT_EQ(anim.mFrameCount, c.frames);
    EXPECT_EQ(anim.mFrameMap, c.expectedMap);
    EXPECT_EQ(anim.mPerFrameDelay, c.expectedDelays);
    EXPECT_EQ(anim.mTotalTime, c.total);
  }
}

TEST(ImageAnimationTest, FrameDelaysGrowTheTableAndIgnoreImpossibleFrames) {
  ImageAnimation anim;
  anim.SetFrameDelay(7, 2);
  // The gap before frame 2 is padded with 0, which BuildFrameTable later replaces with the frame
  // delay.
  EXPECT_EQ(anim.mPerFrameDelay, (std::vector<int>{0, 0, 7}));
  anim.SetFrameDelay(3, 0);
  anim.SetFrameDelay(9, -1);
  // Index INT_MAX would need 2^31 entries, so it is dropped like the negative one and the table
  // keeps its three.
  anim.SetFrameDelay(9, INT_MAX);
  EXPECT_EQ(anim.mPerFrameDelay, (std::vector<int>{3, 0, 7}));
}

TEST(ImageAnimationTest, HugeTileCountsAreBounded) {
  ImageAnimation loop;
  loop.mType = ANIMTYPE_LOOP;
  // The end delay of 5 forces an explicit delay table, so its size can be checked against the
  // limit too.
  loop.BuildFrameTable(INT_MAX, 0, 5);
  EXPECT_EQ(loop.mFrameCount, kMaxAnimationTiles);
  EXPECT_EQ(loop.mPerFrameDelay.size(), static_cast<std::size_t>(kMaxAnimationTiles));
  EXPECT_EQ(loop.mPerFrameDelay.back(), 5);
  // Each frame but the last lasts 1, and the last lasts the end delay.
  EXPECT_EQ(loop.mTotalTime, kMaxAnimationTiles - 1 + 5);

  ImageAnimation pingPong;
  pingPong.mType = ANIMTYPE_PINGPONG;
  pingPong.BuildFrameTable(INT_MAX, 0, 0);
  EXPECT_EQ(pingPong.mFrameCount, 2 * kMaxAnimationTiles - 2);
  // The map climbs to the top tile, then falls back to 1, leaving tile 0 to the next cycle.
  EXPECT_EQ(pingPong.mFrameMap[kMaxAnimationTiles - 1], kMaxAnimationTiles - 1);
  EXPECT_EQ(pingPong.mFrameMap.back(), 1);
}

TEST(ImageTest, TilesCopiesAndLayout) {
  Image image;
  EXPECT_EQ(image.GetRows(), 1);
  EXPECT_EQ(image.GetColumns(), 1);
  EXPECT_FALSE(image.mDrawn);
  image.mWidth = 100;
  image.mHeight = 50;
  image.SetColumns(3);
  image.SetRows(4);
  // Integer division drops the remainder: 100 / 3 is 33 and 50 / 4 is 12.
  EXPECT_EQ(image.GetTileWidth(), 33);
  EXPECT_EQ(image.GetTileHeight(), 12);
  image.mFilePath = "images/hero.png";
  image.mDrawn = true;
  image.mAnimation = new ImageAnimation();
  image.mAnimation->mFrameDelay = 9;

  Image copy(image);
  EXPECT_TRUE(copy.mFilePath.empty());
  EXPECT_FALSE(copy.mDrawn);
  EXPECT_EQ(copy.GetWidth(), 100);
  EXPECT_EQ(copy.GetHeight(), 50);
  EXPECT_EQ(copy.GetColumns(), 3);
  EXPECT_EQ(copy.GetRows(), 4);
  ASSERT_NE(copy.mAnimation, nullptr);
  // The copy needs its own animation object, or a change made through one image would show in the
  // other.
  EXPECT_NE(copy.mAnimation, image.mAnimation);
  EXPECT_EQ(copy.mAnimation->mFrameDelay, 9);

  Image other;
  other.mWidth = 7;
  // Takes the grid and the animation but not the size, so the width of 7 stays.
  other.CopyLayoutFrom(image);
  EXPECT_EQ(other.GetWidth(), 7);
  EXPECT_EQ(other.GetColumns(), 3);
  ASSERT_NE(other.mAnimation, nullptr);
  EXPECT_EQ(other.mAnimation->mFrameDelay, 9);
  // A source without an animation clears the target's instead of leaving the old one in place.
  other.CopyLayoutFrom(Image());
  EXPECT_EQ(other.mAnimation, nullptr);
  EXPECT_EQ(other.GetColumns(), 1);
}

// Keeps the base behaviour of every operation but FillRect, which it records.
class FillRecorder : public Image {
 public:
  std::vector<Rect> mFills;
  void FillRect(const Rect& rect, const Color&, int) override { mFills.push_back(rect); }
};

TEST(ImageTest, BaseOutlinesAndSpansFallBackToFills) {
  FillRecorder image;
  image.DrawRect(Rect(1, 2, 3, 4), Color::White, 0);
  // The outline of a 3 x 4 rectangle spans 4 x 5 pixels: the bottom row is at y 2 + 4 and the
  // right column at x 1 + 3. The sides start one row down and are 3 high, so no corner is filled
  // twice, which would show with a translucent colour.
  EXPECT_EQ(image.mFills, (std::vector<Rect>{Rect(1, 2, 4, 1), Rect(1, 6, 4, 1),
                                               Rect(1, 3, 1, 3), Rect(4, 3, 1, 3)}));
  image.mFills.clear();
  // A span holds its row, start and length, so {5, 1, 7} becomes Rect(1, 5, 7, 1).
  const Span spans[2] = {{5, 1, 7}, {6, 2, 3}};
  image.FillSpans(spans, 2, Color::White, 0);
  // A null array adds no fills even though the count says 3.
  image.FillSpans(nullptr, 3, Color::White, 0);
  EXPECT_EQ(image.mFills, (std::vector<Rect>{Rect(1, 5, 7, 1), Rect(2, 6, 3, 1)}));
  EXPECT_FALSE(image.FillPoly(nullptr, 0, Rect(), Color::White, 0, 0, 0, false));
}

}  // namespace
}  // namespace Wexo
