// Pictures are decoded on the main and the loading thread at once: the alpha-image colour is
// per thread, the JPEG 2000 library is looked up once under its lock, and pack entries are read
// through separate handles.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "formats/ImageLib.h"
#include "formats/PakInterface.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

// Runs the same three loads over and over on two threads and counts wrong pictures. The files, the
// published pack and the JPEG 2000 library are prepared before the second thread starts and
// outlive it. Each thread sets its own alpha-image colour, so a colour leaking across shows up in
// the pixels.
class ImageThreadedTest : public testing::ResourceFolderTest {};

TEST_F(ImageThreadedTest, TwoThreadsDecodeTheSameFilesAtOnce) {
  const std::vector<std::uint8_t> planes(4 * 4 * 3, 0x55);
  Put("p.j2k", testing::EncodeJ2k(4, 4, 3, planes, false));
  testing::TgaFixture alpha;
  alpha.width = 2;
  // Two pixels, blue first: their alphas become 0x80 and 0x40.
  alpha.pixels = {0x80, 0, 0, 0x40, 0, 0};
  Put("_shape.tga", testing::EncodeTga(alpha));
  testing::GifFixture gif;
  gif.width = 8;
  gif.height = 8;
  gif.globalPaletteRgb = {1, 2, 3, 4, 5, 6};
  gif.indices.assign(64, 1);
  Put("pack.pak", testing::Scrambled(testing::PlainPak({testing::PakItem("g.gif", testing::EncodeGif(gif))})));
  PakInterface pak;
  ASSERT_TRUE(pak.MountPak("pack.pak"));
  ScopedPakPublication published(&pak);

  ImageLib::FreeJ2kCodec();
  // The lookup is cleared so that it happens anew inside the threads' first decodes.
  ImageLib::ResetJ2kCodecLookupForTesting();
  ImageLib::LoadJ2kCodec();
  // Both threads add to this count; the one expectation on it runs after the join.
  std::atomic<int> failures{0};
  auto work = [&failures](int colour) {
    // Must be set inside the thread, as it affects only the thread that sets it.
    ImageLib::gAlphaImageColor = colour;
    for (int i = 0; i < 20; ++i) {
      std::unique_ptr<ImageLib::Image> j2k(ImageLib::DecodeJ2k("p.j2k"));
      std::unique_ptr<ImageLib::Image> shape(ImageLib::LoadAnyImage("shape", true));
      std::unique_ptr<ImageLib::Image> packed(ImageLib::DecodeGif("G.GIF"));
      if (j2k == nullptr || j2k->mBits[0] != 0xFF555555u) ++failures;
      if (shape == nullptr || shape->mBits[0] != (0x80000000u | static_cast<std::uint32_t>(colour)) ||
          shape->mBits[1] != (0x40000000u | static_cast<std::uint32_t>(colour))) {
        ++failures;
      }
      if (packed == nullptr || packed->mBits[63] != 0xFF040506u) ++failures;
    }
  };
  std::thread other(work, 0x00FF00);
  work(0x0000FF);
  // The join comes before the count is read and the library freed.
  other.join();
  EXPECT_EQ(failures.load(), 0);
  ImageLib::FreeJ2kCodec();
}

}  // namespace
}  // namespace Wexo
