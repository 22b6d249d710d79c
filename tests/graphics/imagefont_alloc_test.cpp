// Drawing a string with a prepared image font allocates nothing: the glyph queue and its
// buckets are fixed arrays.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "tests/support/CountingNew.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

// A destination that takes paints without keeping anything.
class CountingImage : public Image {
 public:
  // Proves that glyphs really reached the destination, as a draw that did nothing would also
  // allocate nothing.
  int mPaints = 0;
  CountingImage() {
    mWidth = 300;
    mHeight = 50;
  }
  void Paint(Image*, int, int, const Rect&, const Color&, int) override { ++mPaints; }
};

class ImageFontAllocation : public testing::ResourceFolderTest {};

TEST_F(ImageFontAllocation, DrawingAPreparedFontAllocatesNothing) {
  Put("f.txt",
      "CreateLayer L;\nLayerSetImage L g.png;\n"
      "LayerSetImageMap L ('a', 'b') ((0, 0, 4, 8), (4, 0, 4, 8));\n"
      "LayerSetCharWidths L ('a', 'b') (5, 6);\nLayerSetKerningPairs L ('ab') (-1);\n"
      "CreateLayerFrom M L;\nLayerSetBaseOrder M -3;\nLayerSetDrawMode M 1;\n");
  // The host is declared before the font that is given its address, so it is destroyed after it.
  testing::FontTestHost host;
  host.AddImage("g.png", testing::MakeGlyphStrip(&host, {4, 4}, 8, {0xFFFFFFFF}));
  ImageFont font(&host, "f.txt");
  // Selects the layers ahead of the count, which keeps the cost of that setup out of the
  // measurement.
  font.Prepare();
  CountingImage dest;
  Graphics g(&dest);
  // Built before the count starts, because the string may itself use the heap.
  const std::string text = "abbaabab";
  int width = 0;
  const long before = wexo_test::HeapAllocations();
  // No rectangle vector is passed, since filling one would allocate.
  font.DrawTextLayered(&g, 0, 20, text, Color::White, g.mClipRect, nullptr, &width);
  font.DrawString(&g, 0, 40, text, Color(1, 2, 3, 4), g.mClipRect);
  EXPECT_EQ(wexo_test::HeapAllocations() - before, 0);
  // 8 characters in 2 layers, drawn by 2 calls, make 32 paints.
  EXPECT_EQ(dest.mPaints, 32);
  EXPECT_GT(width, 0);
}

}  // namespace
}  // namespace Wexo
