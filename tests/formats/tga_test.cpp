// The TGA reader and its conversions, through the TGA decoder and directly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/ImageLib.h"
#include "formats/TGAImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::TgaFixture;
using Pixels = std::vector<std::uint32_t>;

// Builds small TGA files from field-by-field descriptions and compares the decoded 32-bit pixels,
// alpha in the top byte, with values worked out by hand. TgaTest goes the whole way through a file
// on the disk and DecodeTga, with null turned into an empty vector. TgaReaderTest attaches bytes
// to a cTGAImage directly and then runs its mask, conversion and dither operations, where a new
// attach replaces the previous picture.
class TgaTest : public testing::ResourceFolderTest {
 protected:
  // Decodes the file; an empty vector for null.
  Pixels Decode(const TgaFixture& fixture, const char* name = "t.tga") {
    Put(name, testing::EncodeTga(fixture));
    std::unique_ptr<ImageLib::Image> image(ImageLib::DecodeTga(name));
    // The good pictures in these tests have at least one pixel, so an empty vector can only mean a
    // refused file.
    if (image == nullptr) return {};
    EXPECT_EQ(image->mWidth, fixture.width);
    EXPECT_EQ(image->mHeight, fixture.height);
    // The pixels are copied out because the image is freed on return.
    return Pixels(image->mBits, image->mBits + image->mWidth * image->mHeight);
  }
};

TgaFixture TwoByTwo(int descriptor) {
  TgaFixture fixture;
  fixture.width = fixture.height = 2;
  fixture.descriptor = descriptor;
  // Stored rows: A (red, green), then B (blue, white); pixels blue, green, red.
  fixture.pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  return fixture;
}

TEST_F(TgaTest, RowOrderDepthsAndChannels) {
  // Bit 0x20 of the descriptor means the top row is stored first. Without it the rows run from the
  // bottom up, so the next line expects the second stored row on top. 24-bit pixels get an alpha
  // of 0xFF.
  EXPECT_EQ(Decode(TwoByTwo(0x20)), (Pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  EXPECT_EQ(Decode(TwoByTwo(0x00)), (Pixels{0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}));

  TgaFixture sixteen;
  sixteen.width = 3;
  sixteen.bitsPerPixel = 16;
  sixteen.pixels = {0xFF, 0x7F, 0xFF, 0xFF, 0x1F, 0x00};  // 0x7FFF, 0xFFFF, blue 31
  // Each 5-bit channel is only shifted up by 3, so 31 becomes 0xF8 and not 0xFF. The top bit has
  // no effect: 0x7FFF and 0xFFFF give the same opaque pixel.
  EXPECT_EQ(Decode(sixteen), (Pixels{0xFFF8F8F8, 0xFFF8F8F8, 0xFF0000F8}));

  TgaFixture alpha;
  alpha.width = 2;
  alpha.bitsPerPixel = 32;
  alpha.pixels = {1, 2, 3, 0x80, 4, 5, 6, 0x00};
  // The bytes are stored as blue, green, red, alpha. A pixel with alpha 0 keeps its colour.
  EXPECT_EQ(Decode(alpha), (Pixels{0x80030201, 0x00060504}));

  TgaFixture grey;
  grey.width = 2;
  grey.bitsPerPixel = 8;
  grey.imageType = 3;
  grey.pixels = {0x40, 0xFF};
  EXPECT_EQ(Decode(grey), (Pixels{0xFF404040, 0xFFFFFFFF}));
}

TEST_F(TgaTest, IdFieldsColourMapsAndRunLengthData) {
  TgaFixture plain = TwoByTwo(0x20);
  const Pixels expected = Decode(plain);
  TgaFixture withId = plain;
  // The id lies between the header and the pixels. A reader that ignored its length would take all
  // pixels from five bytes too early.
  withId.id = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(Decode(withId), expected);

  // A colour map starting at index 10 with 3 entries; index 2 lies outside it (black).
  TgaFixture mapped;
  mapped.width = 3;
  mapped.bitsPerPixel = 8;
  mapped.imageType = 1;
  mapped.colorMapType = 1;
  mapped.mapFirst = 10;
  mapped.mapLength = 3;
  mapped.mapEntryBits = 24;
  mapped.colorMap = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  mapped.pixels = {10, 12, 2};
  // Index 12 is entry 12 - 10 = 2 of the map, the bytes 7, 8, 9, which gives 0xFF090807.
  EXPECT_EQ(Decode(mapped), (Pixels{0xFF030201, 0xFF090807, 0xFF000000}));
  TgaFixture map16 = mapped;
  map16.mapEntryBits = 16;
  // Three entries of two bytes, so the map is complete and its entry size is the only reason for
  // the refusal.
  map16.colorMap = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Decode(map16), Pixels{});
  // A deeper picture skips a map of any entry size.
  TgaFixture skipped = TwoByTwo(0x20);
  skipped.colorMapType = 1;
  skipped.mapLength = 3;
  skipped.mapEntryBits = 15;
  // A 15-bit entry takes two whole bytes, so six have to be skipped. Rounding down to one byte per
  // entry would start the pixels three bytes early.
  skipped.colorMap = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(Decode(skipped), expected);

  // Types 9, 10 and 11 decode to their raw twins; packets cross rows.
  struct Rle {
    int type, bpp;
    std::vector<std::uint8_t> pixels;
  } rles[] = {
      {10, 24, {1, 2, 3, 1, 2, 3, 1, 2, 3, 7, 8, 9, 5, 5, 5, 5, 5, 5}},
      {10, 32, {1, 2, 3, 4, 1, 2, 3, 4, 9, 9, 9, 9, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {11, 8, {7, 7, 7, 0x40, 0x41, 0x41}},
      {9, 8, {0, 1, 1, 2, 2, 2}},
  };
  for (const Rle& r : rles) {
    TgaFixture raw;
    raw.width = 3;
    raw.height = 2;
    raw.bitsPerPixel = r.bpp;
    // A run-length type is its raw type plus 8, so 9, 10 and 11 pair with 1, 2 and 3.
    raw.imageType = r.type - 8;
    raw.pixels = r.pixels;
    if (r.type == 9) {
      raw.colorMapType = 1;
      raw.mapLength = 3;
      raw.mapEntryBits = 24;
      raw.colorMap = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    }
    TgaFixture packed = raw;
    packed.imageType = r.type;
    packed.pixels = testing::RunLengthTgaPixels(r.pixels, r.bpp / 8);
    const Pixels rawPixels = Decode(raw, "raw.tga");
    // Without this check, two refused files would compare equal as empty vectors and the test
    // would pass.
    ASSERT_EQ(rawPixels.size(), 6u);
    EXPECT_EQ(Decode(packed, "rle.tga"), rawPixels) << "type " << r.type;
    // The last packet now ends one byte early. The whole picture must be refused, not returned
    // partly filled.
    packed.pixels.pop_back();
    EXPECT_EQ(Decode(packed, "short.tga"), Pixels{}) << "type " << r.type;
  }
}

TEST_F(TgaTest, BrokenFilesGiveNull) {
  TgaFixture oneShort = TwoByTwo(0x20);
  oneShort.pixels.pop_back();
  TgaFixture depth15 = TwoByTwo(0x20);
  depth15.bitsPerPixel = 15;
  TgaFixture depth64 = TwoByTwo(0x20);
  depth64.bitsPerPixel = 64;
  // 2 x 2 pixels of 8 bytes are 32, so the data are complete and the depth alone is at fault.
  depth64.pixels.resize(32);
  TgaFixture zeroWidth = TwoByTwo(0x20);
  zeroWidth.width = 0;
  TgaFixture huge;
  // The header claims 400 million pixels with no matching data behind it, so its size must not be
  // taken at its word.
  huge.width = huge.height = 20000;
  TgaFixture mapCut;
  mapCut.bitsPerPixel = 8;
  mapCut.colorMapType = 1;
  mapCut.mapLength = 256;
  mapCut.mapEntryBits = 24;
  // 256 entries of 3 bytes need 768, and only 300 are there.
  mapCut.colorMap.resize(300);
  for (const TgaFixture& fixture : {oneShort, depth15, depth64, zeroWidth, huge, mapCut}) {
    EXPECT_EQ(Decode(fixture), Pixels{}) << fixture.bitsPerPixel << " " << fixture.width;
  }
  // One byte less than the 18-byte TGA header.
  Put("header.tga", std::vector<std::uint8_t>(17, 0));
  EXPECT_EQ(ImageLib::DecodeTga("header.tga"), nullptr);
  Put("empty.tga", std::vector<std::uint8_t>());
  EXPECT_EQ(ImageLib::DecodeTga("empty.tga"), nullptr);
  EXPECT_EQ(ImageLib::DecodeTga("missing.tga"), nullptr);
  Put("t.png", testing::EncodeTga(TwoByTwo(0x20)));
  EXPECT_EQ(ImageLib::DecodeTga("t.png"), nullptr);  // not a TGA name
}

TEST(TgaReaderTest, NamesAndTheSmallerOperations) {
  // ".tga" is accepted in any letter case and anywhere in the name, as a.tga.bak shows, but the
  // dot is required.
  const std::pair<const char*, bool> names[] = {
      {"NAME.TGA", true}, {"a.tga.bak", true}, {"a.png", false}, {"tga", false}};
  for (const auto& [name, accepted] : names) {
    std::unique_ptr<cTGAImage> reader(cTGAImage::CreateForFile(name));
    EXPECT_EQ(reader != nullptr, accepted) << name;
  }
  auto attach = [](cTGAImage& reader, const testing::ImageBytes& bytes) {
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    return reader.AttachBuffer(block, bytes.size());
  };

  // 8-bit grey: index 0 is black, so the palette counts as transparent, and the colour-key mask
  // marks the non-black pixels.
  TgaFixture grey;
  grey.width = 3;
  grey.bitsPerPixel = 8;
  grey.pixels = {5, 0, 9};
  cTGAImage reader;
  ASSERT_EQ(attach(reader, testing::EncodeTga(grey)), 0);
  EXPECT_TRUE(reader.IsTransparentPalette());
  // The preset value shows which bits the mask writes: the top four become F or 0, and the lower
  // twelve keep 0x111.
  std::uint16_t mask[3] = {0x1111, 0x1111, 0x1111};
  reader.MakeColorKeyMask(0, 0, 3, 1, mask, 0, 0, -1, -1, 0, 2, 6, 4, 12);
  EXPECT_EQ(mask[0], 0xF111);
  EXPECT_EQ(mask[1], 0x0111);
  EXPECT_EQ(mask[2], 0xF111);
  // The same grey depth without any pixel of index 0 no longer counts as transparent, so the
  // answer depends on the pixels used.
  grey.pixels = {5, 1, 9};
  ASSERT_EQ(attach(reader, testing::EncodeTga(grey)), 0);
  EXPECT_FALSE(reader.IsTransparentPalette());

  // A 2:1 reduction averages each pair into a 16-bit 565 destination.
  TgaFixture wide;
  wide.width = 2;
  wide.bitsPerPixel = 24;
  wide.pixels = {0, 0, 200, 0, 0, 100};
  ASSERT_EQ(attach(reader, testing::EncodeTga(wide)), 0);
  std::uint16_t out565 = 0;
  reader.ConvertToRGBA(0, 0, 2, 1, &out565, 0, 0, 1, 1, 0, 2, 2, 5, 6, 5, 0, 11, 5, 0, 0);
  // The reds 200 and 100 average to 150. Five bits keep 150 >> 3 = 18, placed at bit 11.
  EXPECT_EQ(out565, (150 >> 3) << 11);

  // Error diffusion down to 1 bit per channel keeps the total brightness of a row.
  TgaFixture flat;
  flat.width = 4;
  flat.bitsPerPixel = 24;
  flat.pixels.assign(12, 100);
  ASSERT_EQ(attach(reader, testing::EncodeTga(flat)), 0);
  // The dithering changes the attached picture, so it has to run before the conversion that reads
  // it. Only the channel that ends up in the low byte is reduced.
  reader.DitherToBits(1, 8, 8);
  std::uint32_t words[4] = {};
  reader.ConvertToRGBA(0, 0, 4, 1, words, 0, 0, 4, 1, 0, 4, 16, 8, 8, 8, 8, 16, 8, 0, 24);
  int blueSum = 0;
  for (std::uint32_t w : words) {
    EXPECT_TRUE((w & 0xFF) == 0 || (w & 0xFF) == 0x80) << std::hex << w;
    EXPECT_EQ((w >> 8) & 0xFF, 100u);  // 8-bit channels stay
    blueSum += w & 0xFF;
  }
  // Four pixels of 100 add up to 400. With the levels 0 and 128 the nearest reachable sum is 3 x
  // 128 = 384, and the remaining 16 is lost at the end of the row.
  EXPECT_EQ(blueSum, 0x80 * 3);

  // Ten bytes cannot hold a header, and the failure is reported as 1, where the calls above return
  // 0.
  EXPECT_EQ(attach(reader, std::vector<std::uint8_t>(10, 0)), 1);
  cFileImage base;
  // The base class loads nothing itself: it reports -1 and claims no transparency.
  EXPECT_EQ(base.LoadFromFile("x"), -1);
  EXPECT_FALSE(base.IsTransparentPalette());
}

}  // namespace
}  // namespace Wexo
