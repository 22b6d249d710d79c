// Drawing a string with a prepared image font allocates nothing: the glyph queue and its
// buckets are fixed arrays. This binary counts every allocation through operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/resources/PakFixtures.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (gCounting.load()) ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Blocks the run-time library allocated before these replacements were bound may come back
// through them; under the address sanitizer that pairing is expected here.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

namespace Wexo {
namespace {

// A destination that takes paints without keeping anything.
class CountingImage : public Image {
 public:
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
  testing::FontTestHost host;
  host.AddImage("g.png", testing::MakeGlyphStrip(&host, {4, 4}, 8, {0xFFFFFFFF}));
  ImageFont font(&host, "f.txt");
  font.Prepare();
  CountingImage dest;
  Graphics g(&dest);
  const std::string text = "abbaabab";
  int width = 0;
  gCounting = true;
  font.DrawTextLayered(&g, 0, 20, text, Color::White, g.mClipRect, nullptr, &width);
  font.DrawString(&g, 0, 40, text, Color(1, 2, 3, 4), g.mClipRect);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(dest.mPaints, 32);
  EXPECT_GT(width, 0);
}

}  // namespace
}  // namespace Wexo
