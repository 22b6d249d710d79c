// Image fonts made on one thread and drawn from two at once: the shared glyph queue is held for
// a whole string, so each thread gets exactly what it gets alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

// Draws each font once alone as the baseline, then from two threads for up to 200 rounds,
// comparing the recorded draw calls. Each thread has its own font, RecordingImage and Graphics, so
// what the threads have in common is the host, the strip image and whatever the fonts share
// underneath.
class ImageFontThreads : public testing::ResourceFolderTest {};

TEST_F(ImageFontThreads, StringsFromTwoThreadsDrawOneAfterTheOther) {
  Put("fonts/f.txt",
      "CreateLayer Fill;\nLayerSetImage Fill g.png;\n"
      "LayerSetImageMap Fill ('a', 'b') ((0, 0, 4, 8), (4, 0, 4, 8));\n"
      "LayerSetCharWidths Fill ('a', 'b') (5, 6);\nLayerSetAscent Fill 6;\n"
      "CreateLayerFrom Outline Fill;\nLayerSetBaseOrder Outline -1;\n"
      "LayerSetColorMult Outline (0, 0, 0, 1);\n");
  testing::FontTestHost host;
  auto* strip = testing::MakeGlyphStrip(&host, {4, 4}, 8, {0xFFFF0000, 0xFF00FF00});
  strip->mFilePath = "glyphs";
  host.AddImage("fonts/g.png", strip);

  std::unique_ptr<ImageFont> fonts[2];
  std::thread maker([&] {
    fonts[0] = std::make_unique<ImageFont>(&host, "fonts/f.txt");
    // Duplicate needs the finished first font, so both are built in sequence on the maker thread,
    // and neither drawing thread is the one that made them.
    fonts[1].reset(static_cast<ImageFont*>(fonts[0]->Duplicate()));
  });
  maker.join();
  ASSERT_TRUE(host.mPopups.empty());

  const std::string texts[2] = {"abababababababab", "bbbbaaaabbbbaaaa"};
  std::vector<std::string> alone[2];
  for (int t = 0; t < 2; ++t) {
    testing::RecordingImage dest(400, 40);
    Graphics g(&dest);
    fonts[t]->DrawString(&g, 3, 20, texts[t], Color::White, g.mClipRect);
    alone[t] = dest.mCalls;
    // Both texts have 16 characters and the font has two layers, Fill and Outline, so 16 * 2 = 32
    // recorded calls.
    ASSERT_EQ(alone[t].size(), 32u);
  }

  std::vector<std::string> together[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&, t] {
      testing::RecordingImage dest(400, 40);
      Graphics g(&dest);
      for (int round = 0; round < 200; ++round) {
        dest.mCalls.clear();
        fonts[t]->DrawString(&g, 3, 20, texts[t], Color::White, g.mClipRect);
        // Stopping at the first mismatch leaves the faulty call list in dest, where the comparison
        // after the joins can show it.
        if (dest.mCalls != alone[t]) break;
      }
      together[t] = dest.mCalls;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(together[0], alone[0]);
  EXPECT_EQ(together[1], alone[1]);
}

}  // namespace
}  // namespace Wexo
